/*
 * Passes the console's calls on to one shared CSlaveLink, and holds the process-wide link flag and
 * the indicator callback. A call copies the shared pointer under the lock and then works without
 * it, so the link outlives a close that happens meanwhile. SlaveNetConnect has to come before
 * StartSlaveNetThread, which returns an error when there is no link.
 */
#include "console/netlink/SlaveLink.h"

#include "console/netlink/CSlaveLink.h"

#include <memory>
#include <mutex>

std::atomic<int>& MasterLinkUp() {
    // One for the process: one session to the master, read by the view timer and the link thread.
    static std::atomic<int> value{0};
    return value;
}

namespace {

// The link is made and deleted on the GUI thread; other threads reach it only between
// SlaveNetConnect and SlaveNetClose, under the lock.
std::mutex& LinkLock() {
    // Never freed, so threads still running during static destruction can lock it.
    static auto* lock = new std::mutex;
    return *lock;
}

std::shared_ptr<CSlaveLink>& Link() {
    static auto* link = new std::shared_ptr<CSlaveLink>;
    return *link;
}

NetLinkHost*& Host() {
    static NetLinkHost* host = nullptr;
    return host;
}

std::shared_ptr<CSlaveLink> CurrentLink() {
    std::lock_guard guard(LinkLock());
    return Link();
}

} // namespace

void AttachSlaveLinkHost(NetLinkHost* host) {
    Host() = host;
}

int SlaveNetConnect() {
    MasterLinkUp().store(0);
    if (Host() == nullptr) {
        return 0;
    }
    auto link = std::make_shared<CSlaveLink>(*Host(), MasterLinkUp());
    // The first call to the master is made before the link is published. Until then other threads
    // find no link, and what they pass to SendToMaster is not queued.
    link->SlaveNetConnect();
    {
        std::lock_guard guard(LinkLock());
        Link() = link;
    }
    // The link was given this flag by reference and its own SlaveNetConnect returns nothing, so
    // the flag is the result.
    return MasterLinkUp().load();
}

mor::Result<void> StartSlaveNetThread() {
    const auto link = CurrentLink();
    if (!link) {
        return mor::MakeError("network services not available");
    }
    return link->StartSlaveNetThread();
}

void ReconnectToServer() {
    if (const auto link = CurrentLink()) {
        link->ReconnectToServer();
    }
}

void SlaveNetClose() {
    std::shared_ptr<CSlaveLink> link;
    {
        std::lock_guard guard(LinkLock());
        // Emptying Link() first makes later calls find no link; the close then runs outside the
        // lock and does not block them.
        link = std::move(Link());
    }
    if (link) {
        link->SlaveNetClose();
    }
    // Cleared after the close, so the flag ends at 0 whatever the link stored in it while shutting
    // down.
    MasterLinkUp().store(0);
}

void SendToMaster(char code, int value, int sender) {
    if (const auto link = CurrentLink()) {
        link->SendToMaster(code, value, sender);
    }
}

void SendKeepAliveToMaster() {
    if (const auto link = CurrentLink()) {
        link->SendKeepAliveToMaster();
    }
}

std::string SerialTestReply() {
    const auto link = CurrentLink();
    return link ? link->SerialTestReply() : "000>00~";
}

namespace {
MasterLinkIndicator& Indicator() {
    static auto* indicator = new MasterLinkIndicator;
    return *indicator;
}
} // namespace

void SetMasterLinkIndicator(MasterLinkIndicator indicator) {
    Indicator() = std::move(indicator);
}

void ShowMasterLinkState(bool up) {
    // Calling an empty std::function throws, so a change reported before an indicator is set is
    // passed over.
    if (Indicator()) {
        Indicator()(up);
    }
}

std::string OwnDecoratedName() {
    const auto link = CurrentLink();
    return link ? link->OwnDecoratedName() : std::string();
}
