#pragma once
// The slave console's link to its master, as the rest of the console calls it. The link
// itself is CSlaveLink; these calls reach the one link of the program, made when the console
// attaches its host. Without a host there is no network: connecting fails, the receive
// thread cannot start and messages to the master go nowhere.

#include "platform/base/Result.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <string>

class NetLinkHost;

// 1 while the session to the master is established.
std::atomic<int>& MasterLinkUp();

// Start-up, before SlaveNetConnect: the console's side of the link (null: none). The host
// must outlive SlaveNetClose.
void AttachSlaveLinkHost(NetLinkHost* host);
// Start-up: connects to the master; the console runs on when it fails. 1 when connected.
int SlaveNetConnect();
// Start-up: starts the receive thread; the console shows "Problems establishing Network
// communication" when it cannot.
mor::Result<void> StartSlaveNetThread();
// Command 32784 "Reconnect Net/List Slaves".
void ReconnectToServer();
// Exit, right after the serial link is deleted.
void SlaveNetClose();
// Queues one message to the master (sender -1: this station). Never waits; while the master
// cannot be reached the message waits for the session to come back.
void SendToMaster(char code, int value, int sender);
// The fixed keep-alive message, when the link is up.
void SendKeepAliveToMaster();
// The serial frame dispatcher's answer to a test frame ("002>00~" for station '1' while
// connected); "000>00~" without a link.
std::string SerialTestReply();
// The display name of this station, for the acknowledge and shunt event lines.
std::string OwnDecoratedName();

// GUI thread: what shows the state of the link to the master (the dialog bar's indicator,
// "Connected To Master" / "Not Connected"); it is called on the GUI thread at every change.
using MasterLinkIndicator = std::function<void(bool up)>;
void SetMasterLinkIndicator(MasterLinkIndicator indicator);
// GUI thread: the link's change reaches the indicator.
void ShowMasterLinkState(bool up);
