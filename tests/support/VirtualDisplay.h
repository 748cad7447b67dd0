#pragma once
// A virtual X server (Xvfb) of a test's own, on a display number it picks itself, that lets in
// only the clients holding its cookie: a fresh one in an authority file of its own, as xvfb-run
// makes it, so that no other program of the machine reaches the windows under test.

#include "support/BackgroundProgram.h"

#include <signal.h>
#include <sys/stat.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace programrunner {

// The protocol of the cookie and its length in bytes.
inline constexpr char kCookieName[] = "MIT-MAGIC-COOKIE-1";
inline constexpr size_t kCookieBytes = 16;

// Writes an authority file only its owner reads, holding `cookie` for any display (the address
// and the display number left empty: xauth's "wild" entry), as the server and Xlib read it.
inline void WriteAuthority(const std::filesystem::path& file, const std::string& cookie) {
    std::string entry;
    const auto put = [&entry](const std::string& field) {
        entry += static_cast<char>(field.size() >> 8);
        entry += static_cast<char>(field.size() & 0xFF);
        entry += field;
    };
    entry += "\xFF\xFF";
    put("");
    put("");
    put(kCookieName);
    put(cookie);
    std::filesystem::remove(file);
    const mode_t before = ::umask(077);
    std::ofstream(file, std::ios::binary) << entry;
    ::umask(before);
}

inline std::string FreshCookie() {
    std::random_device source;
    std::string cookie;
    for (size_t i = 0; i < kCookieBytes; ++i) {
        cookie += static_cast<char>(source() & 0xFF);
    }
    return cookie;
}

class VirtualDisplay {
public:
    // The server's messages and its display number go to xvfb.txt in `folder`, its cookie to
    // xauthority there.
    VirtualDisplay(const std::filesystem::path& xvfb, const std::filesystem::path& folder,
                   const std::string& screen)
        : m_output(folder / "xvfb.txt"), m_authority(folder / "xauthority"),
          m_cookie(FreshCookie()),
          m_server(ServerWords(xvfb, m_authority, m_cookie, screen), m_output) {}
    // Ended as a user would end it, so that it removes its lock file and socket.
    ~VirtualDisplay() { m_server.Stop(SIGTERM); }
    VirtualDisplay(const VirtualDisplay&) = delete;
    VirtualDisplay& operator=(const VirtualDisplay&) = delete;

    // ":N" once the server said its number; empty when it ended or did not say it by `bound`.
    std::string Wait(std::chrono::seconds bound) {
        const auto deadline = std::chrono::steady_clock::now() + bound;
        while (m_display.empty() && m_server.Running() &&
               std::chrono::steady_clock::now() < deadline) {
            std::ifstream in(m_output, std::ios::binary);
            std::istringstream lines(std::string(std::istreambuf_iterator<char>(in), {}));
            // Its messages go to the same file; the number stands on a line of its own.
            for (std::string line; std::getline(lines, line);) {
                if (!line.empty() && line.find_first_not_of("0123456789") == std::string::npos) {
                    m_display = ":" + line;
                }
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return m_display;
    }
    // What a client needs in its environment to reach the display.
    std::vector<std::string> ClientEnvironment() const {
        return {"DISPLAY=" + m_display, "XAUTHORITY=" + m_authority.string()};
    }
    const std::string& Cookie() const { return m_cookie; }

private:
    // The authority file is written before the server starts and reads it.
    static std::vector<std::string> ServerWords(const std::filesystem::path& xvfb,
                                                const std::filesystem::path& authority,
                                                const std::string& cookie,
                                                const std::string& screen) {
        WriteAuthority(authority, cookie);
        return {xvfb.string(), "-displayfd", "1",    "-auth",     authority.string(),
                "-screen",     "0",          screen, "-nolisten", "tcp"};
    }

    std::filesystem::path m_output;
    std::filesystem::path m_authority;
    std::string m_cookie;
    BackgroundProgram m_server;
    std::string m_display;
};

} // namespace programrunner
