#pragma once
// The master console's side of the network, as the rest of the console calls it. The link
// itself is CMasterLink; these calls reach the one link of the program, made when the console
// attaches its host. Without a host the network cannot be brought up and no slave is ever
// connected.

#include "platform/base/Result.h"

#include <array>
#include <atomic>
#include <cstdint>
#include <string>
#include <vector>

class NetLinkHost;

inline constexpr int kMaxSlaves = 20;

// One silence counter per slave slot; -1 for a slot without a connected slave. The view
// timer counts them up; a message from the slave sets its counter back to 0.
std::array<std::atomic<int>, kMaxSlaves>& SlaveSilenceTicks();

// Start-up, before MasterNetInit: the console's side of the link (null: none). The host must
// outlive MasterNetClose.
void AttachMasterLinkHost(NetLinkHost* host);
mor::Result<void> MasterNetInit();
mor::Result<void> StartMasterNetThreads();
// Exit, after "Serial Deleted".
void MasterNetClose();
// Whether MasterNetInit succeeded and MasterNetClose has not run.
bool MasterNetRunning();
// The port the master listens on (0 while off line).
int MasterListenPort();
void HangUpSlave(int slot);
// The idle pass: slaves silent too long are marked "not responding", then hung up.
void SuperviseSlaveSilence();
// Command 32784 "Reconnect Net/List Slaves": the "Network Users" list.
void ListConnectedSlaves();

// The master's queue of reports for its slaves: a letter in the upper 16 bits, a number in
// the lower 16 bits. The serial link queues its P, Q, S, U, V and W reports; the console its
// acknowledges ('A', alarm or access number) and never its shunts. Nothing is queued while
// the master is off line.
void QueueAlarmForSlaves(int number, char code);
void AppendToAlarmQueue(char letter, int number);
std::vector<uint32_t> AlarmQueueEntries();
