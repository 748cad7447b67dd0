/*
 * Delivers a control's events and property changes to the sinks connected to it. Connecting hands
 * out a cookie, which is what later disconnects the sink; event sinks and property sinks are kept
 * in separate lists but draw from one cookie counter. Raising an event looks it up in the table
 * given at construction, checks the argument count and calls the sinks in the order they
 * connected. Sinks may change the lists during a call, so delivery walks a copy and checks each
 * cookie against the live list. No method here takes a lock, so callers must not overlap calls
 * from several threads.
 */
#include "platform/com/ConnectionPoints.h"

#include "platform/base/Check.h"
#include "platform/base/Format.h"

#include <algorithm>

namespace mor::com {

ConnectionPoints::ConnectionPoints(std::vector<EventInfo> events) : m_events(std::move(events)) {}

// The result points into m_events, so it is valid only while that table is unchanged. Null means
// an unknown event.
const EventInfo* ConnectionPoints::FindEvent(DISPID id) const {
    for (const EventInfo& event : m_events) {
        if (event.id == id) {
            return &event;
        }
    }
    return nullptr;
}

// Names match without regard to case, and the first match wins.
const EventInfo* ConnectionPoints::FindEvent(std::string_view name) const {
    for (const EventInfo& event : m_events) {
        if (EqualsNoCase(event.name, name)) {
            return &event;
        }
    }
    return nullptr;
}

namespace {

// Works for both sink lists, as it needs nothing but a cookie member. False means that no entry
// had the cookie.
template <class List>
bool RemoveCookie(List& list, std::uint32_t cookie) {
    auto it = std::find_if(list.begin(), list.end(),
                           [cookie](const auto& c) { return c.cookie == cookie; });
    if (it == list.end()) {
        return false;
    }
    list.erase(it);
    return true;
}

template <class List>
bool HasCookie(const List& list, std::uint32_t cookie) {
    return std::any_of(list.begin(), list.end(),
                       [cookie](const auto& c) { return c.cookie == cookie; });
}

} // namespace

// A null sink is refused with 0. Otherwise the cookie stored with the sink is returned, and the
// counter moves on.
std::uint32_t ConnectionPoints::Advise(std::shared_ptr<IEventSink> sink) {
    MOR_CHECK(sink != nullptr, return 0);
    m_sinks.push_back({m_nextCookie, std::move(sink)});
    return m_nextCookie++;
}

// A cookie from AdvisePropertyNotify is not found here: the shared counter gives the two lists
// different numbers.
bool ConnectionPoints::Unadvise(std::uint32_t cookie) {
    return RemoveCookie(m_sinks, cookie);
}

std::uint32_t ConnectionPoints::AdvisePropertyNotify(std::shared_ptr<IPropertyNotifySink> sink) {
    MOR_CHECK(sink != nullptr, return 0);
    m_notifySinks.push_back({m_nextCookie, std::move(sink)});
    return m_nextCookie++;
}

bool ConnectionPoints::UnadvisePropertyNotify(std::uint32_t cookie) {
    return RemoveCookie(m_notifySinks, cookie);
}

// Called from within a sink, this also ends the delivery in progress, since the remaining cookies
// are no longer found.
void ConnectionPoints::DisconnectAll() {
    m_sinks.clear();
    m_notifySinks.clear();
}

// An unknown event or a wrong number of arguments ends the call before any sink hears of it.
void ConnectionPoints::Raise(DISPID id, std::span<Variant> args) {
    const EventInfo* event = FindEvent(id);
    MOR_CHECK(event != nullptr, return );
    MOR_CHECK(args.size() == event->params.size(), return );
    // A sink may connect or disconnect sinks while it runs: go by a copy, skip the ones gone.
    const auto sinks = m_sinks;
    std::vector<Variant> refs(args.size());
    for (const auto& connection : sinks) {
        // A sink removed by an earlier one is skipped, though the copy still keeps it alive. One
        // connected during the call is not in the copy and first hears the next event.
        if (!HasCookie(m_sinks, connection.cookie)) {
            continue;
        }
        // Fresh references for each sink: one that replaced its argument variants leaves the
        // next sink's untouched.
        for (std::size_t i = 0; i < args.size(); ++i) {
            refs[i] = Variant::Ref(args[i], event->params[i].type);
        }
        connection.sink->OnEvent(EventCall{event->id, event->name, refs});
    }
}

// Resolves the name to an identifier and leaves the argument check and delivery to the other
// overload.
void ConnectionPoints::Raise(std::string_view name, std::span<Variant> args) {
    const EventInfo* event = FindEvent(name);
    MOR_CHECK(event != nullptr, return );
    Raise(event->id, args);
}

// Follows the same copy-and-check pattern as Raise, but does not look the property up: any
// identifier and name are passed on as given.
void ConnectionPoints::NotifyChanged(DISPID id, std::string_view name) {
    const auto sinks = m_notifySinks;
    for (const auto& connection : sinks) {
        if (HasCookie(m_notifySinks, connection.cookie)) {
            connection.sink->OnChanged(id, name);
        }
    }
}

} // namespace mor::com
