#pragma once
// Puts a umask in force for one scope, so that a test sees the modes a user with that umask
// gets (022 on a default system: new files readable by everybody unless a program says no).

#include <sys/stat.h>

class ScopedUmask {
public:
    explicit ScopedUmask(mode_t mask) : m_previous(::umask(mask)) {}
    ~ScopedUmask() { ::umask(m_previous); }
    ScopedUmask(const ScopedUmask&) = delete;
    ScopedUmask& operator=(const ScopedUmask&) = delete;

private:
    mode_t m_previous;
};

// The permission bits of `path` (the file a link names), or -1 when it is missing.
inline int ModeOf(const char* path) {
    struct stat status {};
    return ::stat(path, &status) == 0 ? int(status.st_mode & 07777) : -1;
}
