#pragma once
// The sockets of a simulated unit: its listening socket and addresses as "ADDR:PORT".

#include <netinet/in.h>

#include <string>

namespace unitsim {

// "ADDR:PORT" (no port: 0); false when the address is not one.
bool ParseAddress(const std::string& text, sockaddr_in& out);

// A non-blocking socket listening at address:port (port 0: a free one), "listening <port>"
// printed first; -1 with the reason on standard error when it cannot be had.
int ListenOn(const std::string& address, int port, const char* program);

} // namespace unitsim
