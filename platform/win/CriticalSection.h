#pragma once
// A recursive lock in the shape Win32 code uses (enter and leave by the same thread, nested
// entries allowed), with a scoped lock that leaves on every path out.

#include <mutex>

namespace mor::win {

class CCriticalSection {
public:
    CCriticalSection() = default;
    CCriticalSection(const CCriticalSection&) = delete;
    CCriticalSection& operator=(const CCriticalSection&) = delete;

    void Lock() { m_mutex.lock(); }
    bool TryLock() { return m_mutex.try_lock(); }
    void Unlock() { m_mutex.unlock(); }

private:
    std::recursive_mutex m_mutex;
};

// Holds a critical section for one scope; Unlock and Lock may be called in between.
class CSingleLock {
public:
    explicit CSingleLock(CCriticalSection& section, bool initialLock = true) : m_section(section) {
        if (initialLock) {
            Lock();
        }
    }
    ~CSingleLock() { Unlock(); }
    CSingleLock(const CSingleLock&) = delete;
    CSingleLock& operator=(const CSingleLock&) = delete;

    void Lock() {
        if (!m_locked) {
            m_section.Lock();
            m_locked = true;
        }
    }
    void Unlock() {
        if (m_locked) {
            m_locked = false;
            m_section.Unlock();
        }
    }
    bool IsLocked() const { return m_locked; }

private:
    CCriticalSection& m_section;
    bool m_locked = false;
};

} // namespace mor::win
