#pragma once
// The sockets and the standard input of a simulated unit: its listening socket, addresses as
// "ADDR:PORT", and the command lines a test writes to it.

#include <netinet/in.h>

#include <functional>
#include <sstream>
#include <string>

namespace unitsim {

// "ADDR:PORT" (no port: 0); false when the address is not one.
bool ParseAddress(const std::string& text, sockaddr_in& out);

// A non-blocking socket listening at address:port (port 0: a free one), "listening <port>"
// printed first; -1 with the reason on standard error when it cannot be had.
int ListenOn(const std::string& address, int port, const char* program);

// Reads what standard input holds and hands each whole line, as its first word and the rest,
// to `onLine`; false when the input ended or `onLine` said to stop ("quit").
bool ReadCommandLines(
    std::string& pending,
    const std::function<bool(const std::string& verb, std::istream& rest)>& onLine);

} // namespace unitsim
