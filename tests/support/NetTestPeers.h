#pragma once
// Scripted consoles for the network tests: a master that only listens and a slave that only
// calls. The test reads what the console under test sends and writes what it wants, as the
// 7 bytes of a message.

#include "platform/win/NetSessions.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <string>
#include <vector>

namespace nettest {

// A bound for waits that should end long before it; never a measure of speed.
inline constexpr unsigned kBoundMs = 10000;

inline std::string Msg(char sender, char code, int value) {
    return {'~', sender, code, static_cast<char>(value & 0xFF), static_cast<char>(value >> 8),
            'x', 'x'};
}

inline mor::win::NetPayload Payload(const std::string& text) {
    mor::win::NetPayload bytes{};
    std::copy(text.begin(), text.begin() + std::min<size_t>(7, text.size()), bytes.begin());
    return bytes;
}

// The next `count` messages that come to `sessions`.
inline std::vector<std::string> Received(mor::win::NetSessions& sessions, size_t count) {
    std::vector<std::string> messages;
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(kBoundMs);
    while (messages.size() < count && std::chrono::steady_clock::now() < end) {
        const auto event = sessions.Receive(100);
        if (event.kind == mor::win::NetEventKind::Message) {
            messages.emplace_back(event.payload.begin(), event.payload.end());
        }
    }
    return messages;
}

// A master listening on `port` (0: a free one) for the slaves of `ids`, all on loopback.
inline std::unique_ptr<mor::win::NetSessions> ScriptedMaster(int port = 0,
                                                             const std::string& ids = "1") {
    mor::win::NetSessionSettings settings;
    settings.ownName = mor::win::MakeNetName('/');
    std::vector<mor::win::NetPeer> peers;
    for (char id : ids) {
        peers.push_back({id, "127.0.0.1"});
    }
    int code = -1;
    auto master = mor::win::NetSessions::Listen(settings, port, peers, code);
    EXPECT_TRUE(master.ok()) << (master.ok() ? "" : master.error().message);
    return master.ok() ? std::move(master.value()) : nullptr;
}

// A slave calling the master on `port`; it calls again after a break.
struct ScriptedSlave {
    ScriptedSlave(char id, int port) {
        mor::win::NetSessionSettings settings;
        settings.ownName = mor::win::MakeNetName(id);
        settings.redialFirstMs = 20;
        settings.redialMaxMs = 200;
        sessions = mor::win::NetSessions::Call(settings, "127.0.0.1", port).value();
    }
    void Send(const std::string& text) { sessions->Send(1, Payload(text)); }
    std::vector<std::string> Received(size_t count) { return nettest::Received(*sessions, count); }

    std::unique_ptr<mor::win::NetSessions> sessions;
};

} // namespace nettest
