/*
 * Passes the console's calls on to one shared CMasterLink. A call copies the shared pointer under
 * the lock and works on its copy after the lock is released, so the link stays alive until a call
 * in progress returns, even if MasterNetClose has already taken it out. When no link is in place
 * the calls give an error, false, 0 or an empty list, or do nothing; HangUpSlave still resets the
 * slot's counter.
 */
#include "console/netlink/MasterLink.h"

#include "console/netlink/CMasterLink.h"

#include <memory>
#include <mutex>

std::array<std::atomic<int>, kMaxSlaves>& SlaveSilenceTicks() {
    // One for the process: the link threads and the view timer share the counters.
    static std::array<std::atomic<int>, kMaxSlaves> ticks{-1, -1, -1, -1, -1, -1, -1, -1, -1, -1,
                                                          -1, -1, -1, -1, -1, -1, -1, -1, -1, -1};
    return ticks;
}

namespace {

// The link is made and deleted on the GUI thread; other threads (the serial thread queueing
// its reports) reach it under the lock.
std::mutex& LinkLock() {
    // Allocated once and never freed, so a thread still running while statics are destroyed at
    // exit can lock it.
    static auto* lock = new std::mutex;
    return *lock;
}

std::shared_ptr<CMasterLink>& Link() {
    static auto* link = new std::shared_ptr<CMasterLink>;
    return *link;
}

NetLinkHost*& Host() {
    static NetLinkHost* host = nullptr;
    return host;
}

std::shared_ptr<CMasterLink> CurrentLink() {
    std::lock_guard guard(LinkLock());
    return Link();
}

} // namespace

void AttachMasterLinkHost(NetLinkHost* host) {
    Host() = host;
}

mor::Result<void> MasterNetInit() {
    if (Host() == nullptr) {
        return mor::MakeError("network services not available");
    }
    auto link = std::make_shared<CMasterLink>(*Host(), SlaveSilenceTicks());
    // The link is published only once it has started. A failed start returns its error and leaves
    // Link() as it was.
    auto started = link->MasterNetInit();
    if (!started) {
        return started;
    }
    std::lock_guard guard(LinkLock());
    Link() = std::move(link);
    return mor::Ok();
}

mor::Result<void> StartMasterNetThreads() {
    const auto link = CurrentLink();
    if (!link) {
        return mor::MakeError("network services not available");
    }
    return link->StartMasterNetThreads();
}

void MasterNetClose() {
    std::shared_ptr<CMasterLink> link;
    {
        // The move leaves Link() empty, so later calls find no link and a second close does
        // nothing. The close itself runs after the lock is released, so a thread that calls in
        // here meanwhile is not held up by it.
        std::lock_guard guard(LinkLock());
        link = std::move(Link());
    }
    if (link) {
        link->MasterNetClose();
    }
}

bool MasterNetRunning() {
    const auto link = CurrentLink();
    return link && link->MasterRunning();
}

int MasterListenPort() {
    const auto link = CurrentLink();
    return link ? link->ListenPort() : 0;
}

void HangUpSlave(int slot) {
    if (const auto link = CurrentLink()) {
        link->HangUpSlave(slot);
    } else if (slot >= 0 && slot < kMaxSlaves) {
        // Slots 0 to 19 go back to -1, the mark for no connected slave; a slot outside that range
        // would index past the array.
        SlaveSilenceTicks()[static_cast<size_t>(slot)].store(-1);
    }
}

void SuperviseSlaveSilence() {
    if (const auto link = CurrentLink()) {
        link->SuperviseSilence();
    }
}

void ListConnectedSlaves() {
    if (const auto link = CurrentLink()) {
        link->ListConnectedSlaves();
    }
}

void QueueAlarmForSlaves(int number, char code) {
    if (const auto link = CurrentLink()) {
        link->QueueAlarmForSlaves(number, code);
    }
}

void AppendToAlarmQueue(char letter, int number) {
    // The parameters are in the opposite order here. A swapped call would still compile, because
    // char and int convert to each other.
    QueueAlarmForSlaves(number, letter);
}

std::vector<uint32_t> AlarmQueueEntries() {
    const auto link = CurrentLink();
    return link ? link->AlarmQueueEntries() : std::vector<uint32_t>{};
}
