/*
 * Holds outgoing commands as strings in a deque, with each access under m_lock. The other queueing
 * overloads end in the string one, which drops empty entries, and the free functions forward to
 * the single shared queue.
 */
#include "console/devices/SendQueue.h"

#include <algorithm>

namespace mor::devices {

int SendQueue::QueueSerialCommand(std::string command) {
    if (command.empty()) {
        return 0;
    }
    win::CSingleLock guard(m_lock);
    m_commands.push_back(std::move(command));
    return 1;
}

int SendQueue::QueueSerialCommand(const SerialCommand& command) {
    return QueueSerialCommand(command.ToString());
}

int SendQueue::QueueSerialCommand(const Result<SerialCommand>& command) {
    if (!command.ok()) {
        return 0;
    }
    return QueueSerialCommand(command.value());
}

int SendQueue::QueueInitialStateCommand() {
    return QueueSerialCommand(InitialStateCommand);
}

int SendQueue::TakeNextQueuedCommand(std::string& command) {
    win::CSingleLock guard(m_lock);
    if (m_commands.empty()) {
        // Emptied so that the caller cannot send its previous command again.
        command.clear();
        return 0;
    }
    command = std::move(m_commands.front());
    m_commands.pop_front();
    return 1;
}

// For the command just taken: putting back several this way would reverse them unless the last
// taken is returned first.
void SendQueue::ReturnToFront(std::string command) {
    if (command.empty()) {
        return;
    }
    win::CSingleLock guard(m_lock);
    m_commands.push_front(std::move(command));
}

void SendQueue::Clear() {
    win::CSingleLock guard(m_lock);
    m_commands.clear();
}

void SendQueue::ClearKeepingStateRequest() {
    const std::string request = InitialStateCommand.ToString();
    win::CSingleLock guard(m_lock);
    // Search, clear and re-add share one lock, so no command queued by another thread can slip
    // between them and be lost. Whole entries are compared, so a request joined with other
    // commands in one entry does not count.
    const bool asked = std::find(m_commands.begin(), m_commands.end(), request) != m_commands.end();
    m_commands.clear();
    if (asked) {
        m_commands.push_back(request);
    }
}

// Other threads may change the queue as soon as this returns, so don't decide from it whether a
// take will succeed.
size_t SendQueue::Size() const {
    win::CSingleLock guard(m_lock);
    return m_commands.size();
}

std::vector<std::string> SendQueue::Entries() const {
    win::CSingleLock guard(m_lock);
    return {m_commands.begin(), m_commands.end()};
}

SendQueue& TheSendQueue() {
    static SendQueue queue;
    return queue;
}

int QueueSerialCommand(std::string command) {
    return TheSendQueue().QueueSerialCommand(std::move(command));
}

int TakeNextQueuedCommand(std::string& command) {
    return TheSendQueue().TakeNextQueuedCommand(command);
}

int QueueInitialStateCommand() {
    return TheSendQueue().QueueInitialStateCommand();
}

} // namespace mor::devices
