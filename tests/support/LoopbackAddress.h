#pragma once
// A loopback address of this test process's own: the units' port is fixed (1024), so tests
// that run side by side each take 127.<network>.x.y with x.y from the process id. Neighbouring
// ids give different addresses, and no part is 0 or 255.

#include <unistd.h>

#include <string>

inline std::string ProcessLoopbackAddress(int network) {
    const unsigned pid = unsigned(::getpid());
    const unsigned host = pid % 254 + 1;
    const unsigned subnet = (pid / 254) % 254 + 1;
    return "127." + std::to_string(network) + "." + std::to_string(subnet) + "." +
           std::to_string(host);
}
