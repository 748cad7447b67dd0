#pragma once
// The master console's side of the network, as the rest of the console calls it. The server,
// its listen and read threads and the decoding of the slaves' reports come with the master
// link; until then the network cannot be brought up, no slave is ever connected, and the
// alarm queue only collects what is appended to it.

#include "platform/base/Result.h"

#include <array>
#include <atomic>
#include <cstdint>
#include <vector>

inline constexpr int kMaxSlaves = 20;

// One silence counter per slave slot; -1 for a slot without a connected slave.
extern std::array<std::atomic<int>, kMaxSlaves> SlaveSilenceTicks;

mor::Result<void> MasterNetInit();
mor::Result<void> StartMasterNetThreads();
// Exit, after "Serial Deleted".
void MasterNetClose();
// Whether MasterNetInit succeeded and MasterNetClose has not run.
bool MasterNetRunning();
void HangUpSlave(int slot);

// The master's queue of reports for its slaves: a letter in the upper 16 bits, a number in
// the lower 16 bits, appended under the queue's own lock.
void AppendToAlarmQueue(char letter, int number);
std::vector<uint32_t> AlarmQueueEntries();
