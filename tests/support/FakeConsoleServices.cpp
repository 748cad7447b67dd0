/*
 * Records what a dialog reports, with one mutex guarding both lists.
 */
#include "support/FakeConsoleServices.h"

void FakeConsoleServices::LogOut() {
    ++logOuts;
    // Only the pointer is dropped; the user object is not deleted here.
    currentUser = nullptr;
}

void FakeConsoleServices::AddEvent(const std::string& text) {
    std::lock_guard guard(m_lock);
    m_events.push_back(text);
}

void FakeConsoleServices::AddActivity(const std::string& text, std::time_t when) {
    std::lock_guard guard(m_lock);
    m_activities.emplace_back(text, when);
}

std::vector<std::string> FakeConsoleServices::Events() const {
    // The copy is made before the lock is released.
    std::lock_guard guard(m_lock);
    return m_events;
}

std::vector<std::pair<std::string, std::time_t>> FakeConsoleServices::Activities() const {
    std::lock_guard guard(m_lock);
    return m_activities;
}
