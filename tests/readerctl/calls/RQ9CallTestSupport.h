#pragma once
// What the mobile-unit call tests share: the drive root under the test's own folder, where
// DataFolder "c:\calls" lies, and a call handler that keeps what a call tells it.

#include "readerctl/calls/RQ9CallSession.h"

#include <cstdlib>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

namespace rq9calltest {

// MOR_DRIVE_ROOT set to `root` for one scope; "c:\calls" is `root`/c/calls, made empty.
class ScopedDriveRoot {
public:
    explicit ScopedDriveRoot(const std::filesystem::path& root) : callFolder(root / "c" / "calls") {
        if (const char* old = std::getenv("MOR_DRIVE_ROOT")) {
            m_old = old;
        }
        ::setenv("MOR_DRIVE_ROOT", root.c_str(), 1);
        std::filesystem::create_directories(callFolder);
    }
    ~ScopedDriveRoot() {
        if (m_old.empty()) {
            ::unsetenv("MOR_DRIVE_ROOT");
        } else {
            ::setenv("MOR_DRIVE_ROOT", m_old.c_str(), 1);
        }
    }
    ScopedDriveRoot(const ScopedDriveRoot&) = delete;
    ScopedDriveRoot& operator=(const ScopedDriveRoot&) = delete;

    const std::filesystem::path callFolder;

private:
    std::string m_old;
};

// The call handler's side: every report as "code [slot] text", and the messages shown.
struct FakeHandler : mor::readerctl::RQ9CallHandlerEvents {
    std::vector<std::string> calls;
    std::vector<std::pair<int32_t, std::vector<uint8_t>>> shown;
    bool ended = false;
    void CallbackFunction(int32_t code, int32_t slot, const std::string& text) override {
        calls.push_back(std::to_string(code) + " [" + std::to_string(slot) + "] " + text);
        ended = ended || code == 0;
    }
    void RQ9Callback(int32_t code, int32_t, const std::vector<uint8_t>& data) override {
        shown.emplace_back(code, data);
    }
    // The handler's part: the call list's notes of the slot (none here).
    void CallEndingUnnoted(int32_t slot) override { unnoted.push_back(slot); }
    std::vector<int32_t> unnoted;
};

} // namespace rq9calltest
