#pragma once
// The 7-byte message between slave and master consoles: '~', the sender's id character, a
// code character, a 16-bit little-endian value and 2 filler bytes. Helpers shared by both
// links: the profile values they read and the acknowledge made on another console.

#include "console/netlink/NetLinkHost.h"
#include "platform/win/NetFrame.h"
#include "platform/win/NetSessions.h"

#include <array>
#include <cstdint>
#include <optional>
#include <string>

inline constexpr char kNetMessageMark = '~';
inline constexpr char kMasterId = '/';
inline constexpr int kMaxNetClients = 20;

struct NetMessage {
    char sender = 0;
    char code = 0;
    uint16_t value = 0;
    std::array<char, 2> filler{'x', 'x'};
};

mor::win::NetPayload EncodeNetMessage(const NetMessage& message);
// nullopt for bytes that do not begin with '~' (they are ignored).
std::optional<NetMessage> DecodeNetMessage(const mor::win::NetPayload& bytes);

// "NumberOfClients" of "Settings": read, written back as read, and used as 4 above 20.
int ReadNumberOfClients(NetLinkHost& host);
// The display names of the consoles 0 to clients - 1 ("Machine Decorated Name"), with
// `empty` for a console without one.
std::array<std::string, kMaxNetClients> ReadUnitNames(NetLinkHost& host, int clients,
                                                      const std::string& empty);
// What the sessions tell beyond messages: messages not delivered to a peer that could not keep
// up and messages a peer dropped, as events "<peer>\t%u messages not delivered" and
// "<peer>\t%u messages lost"; refused and broken connections as log lines. False for the
// other kinds of event, which the link handles itself.
bool RecordSessionTrouble(NetLinkHost& host, const mor::win::NetEvent& event,
                          const std::string& peerName);

// The text before the first carriage return.
std::string FirstLineOf(const std::string& text);

// Whose console an acknowledge came from, for the event line.
enum class AckForm {
    None = 0,
    Slave,  // only a point in an unacknowledged alarm state records anything
    Master, // the line is always recorded; only the state change is conditional
};

// An acknowledge made on another console, as the console's own acknowledge changes the point:
// the event "ALARM %u" (or "Access %u") " Ackn.\t", the site's name and `consoleName`; the
// point leaves the active alarms, its state word changes and its site is drawn again.
// Numbers outside the alarm state table are ignored.
void ApplyRemoteAcknowledge(NetLinkHost& host, AckForm form, int number,
                            const std::string& consoleName);
