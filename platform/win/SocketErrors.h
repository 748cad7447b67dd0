#pragma once
// Socket helpers the sockets control stands on: IPv4 addresses as text, the local and peer ends
// of a socket, name look-up (blocking: call it off the GUI thread), and the error numbers and
// texts of the Windows Sockets control, which the control's callers act on.

#include "platform/base/Result.h"

#include <cstdint>
#include <optional>
#include <string>

namespace mor::win {

// The error numbers of the sockets control.
inline constexpr int kWsaInterrupted = 10004;
inline constexpr int kWsaAlready = 10037;      // an operation already in progress
inline constexpr int kWsaAddressInUse = 10048; // the port is taken
inline constexpr int kWsaAddressNotAvailable = 10049;
inline constexpr int kWsaNetworkUnreachable = 10051;
inline constexpr int kWsaConnectionAborted = 10053;
inline constexpr int kWsaConnectionReset = 10054;
inline constexpr int kWsaNotConnected = 10057;
inline constexpr int kWsaTimedOut = 10060;
inline constexpr int kWsaConnectionRefused = 10061;
inline constexpr int kWsaHostUnreachable = 10065;
inline constexpr int kWsaHostNotFound = 11001;
inline constexpr int kSckBadState = 40006; // wrong protocol or connection state

// The number of the sockets control for an errno value.
int WinsockErrorOf(int errnoValue);
// The description that goes with a number of the sockets control.
std::string WinsockErrorText(int number);

// "192.168.1.20" and back; addresses in host order.
std::optional<uint32_t> ParseIpv4(const std::string& text);
std::string Ipv4Text(uint32_t address);

// The port a socket is bound to; 0 when none.
uint16_t LocalPortOf(int fd);
// Whether a socket whose connect was started has a peer now.
bool HasPeer(int fd);
// The error a connecting socket ended with (SO_ERROR): 0 when none.
int PendingSocketError(int fd);

// The IPv4 address of a host name or dotted address; blocks while the name is looked up.
Result<uint32_t> ResolveIpv4(const std::string& host);

} // namespace mor::win
