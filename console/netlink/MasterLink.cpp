#include "console/netlink/MasterLink.h"

#include "platform/win/CriticalSection.h"

std::array<std::atomic<int>, kMaxSlaves> SlaveSilenceTicks{-1, -1, -1, -1, -1, -1, -1, -1, -1, -1,
                                                           -1, -1, -1, -1, -1, -1, -1, -1, -1, -1};

namespace {

std::atomic<bool> g_running{false};

mor::win::CCriticalSection& QueueLock() {
    static auto* lock = new mor::win::CCriticalSection;
    return *lock;
}

std::vector<uint32_t>& Queue() {
    static auto* queue = new std::vector<uint32_t>;
    return *queue;
}

} // namespace

mor::Result<void> MasterNetInit() {
    g_running.store(false);
    return mor::MakeError("network services not available");
}

mor::Result<void> StartMasterNetThreads() {
    return mor::MakeError("network services not available");
}

void MasterNetClose() {
    g_running.store(false);
}

bool MasterNetRunning() {
    return g_running.load();
}

void HangUpSlave(int slot) {
    if (slot >= 0 && slot < kMaxSlaves) {
        SlaveSilenceTicks[static_cast<size_t>(slot)].store(-1);
    }
}

void AppendToAlarmQueue(char letter, int number) {
    mor::win::CSingleLock lock(QueueLock());
    Queue().push_back((static_cast<uint32_t>(static_cast<unsigned char>(letter)) << 16) |
                      (static_cast<uint32_t>(number) & 0xFFFF));
}

std::vector<uint32_t> AlarmQueueEntries() {
    mor::win::CSingleLock lock(QueueLock());
    return Queue();
}
