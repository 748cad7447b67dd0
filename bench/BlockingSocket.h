#pragma once
// Whole reads and writes on a blocking socket, for the peers the benchmarks run beside the
// code they measure.

#include <sys/socket.h>

#include <cstddef>
#include <cstdint>

namespace benchtool {

// False when the peer closed or the socket failed before `size` bytes came.
inline bool ReadAll(int fd, uint8_t* into, size_t size) {
    while (size > 0) {
        const ssize_t got = ::recv(fd, into, size, 0);
        if (got <= 0) {
            return false;
        }
        into += got;
        size -= size_t(got);
    }
    return true;
}

inline bool WriteAll(int fd, const uint8_t* data, size_t size) {
    while (size > 0) {
        const ssize_t put = ::send(fd, data, size, MSG_NOSIGNAL);
        if (put <= 0) {
            return false;
        }
        data += put;
        size -= size_t(put);
    }
    return true;
}

} // namespace benchtool
