#pragma once
// The one queue of commands for the interface unit: filled from any thread, drained in order
// by the serial thread, under its own critical section. Entries are copies the queue owns; an
// empty string is never stored. Nothing else is locked while the queue's lock is held.

#include "console/devices/SerialCommand.h"
#include "platform/base/Result.h"
#include "platform/win/CriticalSection.h"

#include <cstddef>
#include <deque>
#include <string>
#include <vector>

namespace mor::devices {

class SendQueue {
public:
    SendQueue() = default;
    SendQueue(const SendQueue&) = delete;
    SendQueue& operator=(const SendQueue&) = delete;

    // Appends the command (AppendToSendQueue); 0 for an empty string, which is dropped.
    int QueueSerialCommand(std::string command);
    int QueueSerialCommand(const SerialCommand& command);
    // A command that could not be built (an address or parameter out of range, already
    // logged where it was refused) is not queued: 0.
    int QueueSerialCommand(const Result<SerialCommand>& command);
    // "000+63~": the unit reports the state of every input anew.
    int QueueInitialStateCommand();

    // The serial thread: moves the first command into `command` and returns 1; 0 when the
    // queue is empty.
    int TakeNextQueuedCommand(std::string& command);
    // The serial thread: a command whose write failed goes back to the head, so nothing
    // queued after it overtakes it.
    void ReturnToFront(std::string command);

    void Clear();
    // The link opens: commands queued while it was closed are stale and go, but a request
    // for the state of every input (a login or reset ran meanwhile) stays, once, at the head:
    // without it an alarm the unit holds would stay unseen.
    void ClearKeepingStateRequest();
    size_t Size() const;
    // A copy of the entries, first first (tests and diagnostics).
    std::vector<std::string> Entries() const;

private:
    mutable win::CCriticalSection m_lock;
    std::deque<std::string> m_commands;
};

// The process-wide queue, created with the application.
SendQueue& TheSendQueue();

// The same operations on the process-wide queue.
int QueueSerialCommand(std::string command);
int TakeNextQueuedCommand(std::string& command);
int QueueInitialStateCommand();

} // namespace mor::devices
