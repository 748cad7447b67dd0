#pragma once
// The slave console's link to its master, as the rest of the console calls it. The session
// itself (NetBIOS over TCP, the receive thread, the 7-byte messages) comes with the slave link;
// until then every call answers honestly that there is no network: connecting fails, the
// receive thread cannot start, and messages to the master go nowhere.

#include "platform/base/Result.h"

#include <atomic>
#include <cstdint>

// 1 while the session to the master is established.
extern std::atomic<int> MasterLinkUp;

// Start-up: connects to the master; the console runs on when it fails. 1 when connected.
int SlaveNetConnect();
// Start-up: starts the receive thread; the console shows "Problems establishing Network
// communication" when it cannot.
mor::Result<void> StartSlaveNetThread();
// Exit, right after the serial link is deleted.
void SlaveNetClose();
// Queues one message to the master (sender -1: this station).
void SendToMaster(char code, int value, int sender);
// The fixed keep-alive message, when the link is up.
void SendKeepAliveToMaster();
