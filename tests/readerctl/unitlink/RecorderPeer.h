#pragma once
// tools/recorder-unit as a test peer: started with its options on virtual time, it listens on
// this test's own loopback address. Before the test's virtual time moves on, Catch up lets it
// take every byte the control sent, has it send what falls due by then, and waits until the
// control has read all of it: so a reply arrives before the timers after it, on any machine.

#include "support/LoopbackAddress.h"
#include "support/UnitProcess.h"

#include "platform/afx/WinApp.h"
#include "platform/vb/VbWinsock.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace recorderpeer {

// 127.1.x.y from the process id: tests running side by side never share an address.
inline std::string OwnLoopbackAddress() {
    return ProcessLoopbackAddress(1);
}

// The waits pump the control's messages: its sockets are served on the test's thread.
class RecorderPeer : public unitprocess::UnitProcess {
public:
    // `program`: another simulated unit with the same standard input and output (mobile-unit).
    RecorderPeer(const std::string& address, std::vector<std::string> options,
                 const std::string& program = RECORDER_UNIT_PATH)
        : UnitProcess(Words(program, address, options), [] { AfxPumpPendingMessages(); }) {
        if (!Started()) {
            return;
        }
        m_baseSent = mor::vb::VbWinsock::BytesSentOnThread();
        m_baseReceived = mor::vb::VbWinsock::BytesReceivedOnThread();
        EXPECT_TRUE(WaitForListening()) << "the recorder unit did not start listening";
    }

    // Lets the unit's time reach `ms` and waits until the control has what it sent by then.
    void MoveTime(uint64_t ms) {
        Command("time " + std::to_string(ms));
        const std::string ok = "ok " + std::to_string(ms);
        EXPECT_TRUE(WaitFor([&] { return LastOk() == ok; })) << "the unit did not take " << ok;
        CatchUp();
    }

    // Waits until the unit has taken every byte the control sent and the control has read
    // every byte the unit sent, and no connect of the control is under way.
    void CatchUp() {
        EXPECT_TRUE(WaitFor([&] {
            using mor::vb::VbWinsock;
            return UnitReceived() == VbWinsock::BytesSentOnThread() - m_baseSent &&
                   UnitSent() == VbWinsock::BytesReceivedOnThread() - m_baseReceived &&
                   VbWinsock::ConnectsPendingOnThread() == 0;
        })) << "the unit and the control did not catch up: unit took "
            << UnitReceived() << " and sent " << UnitSent();
    }

private:
    static std::vector<std::string> Words(const std::string& program, const std::string& address,
                                          const std::vector<std::string>& options) {
        std::vector<std::string> words{program, "--listen", address + ":0", "--virtual-time"};
        // A recorder answers no discovery question unless its test asks for it (--discovery
        // PORT among the options, which come after and win).
        if (program == RECORDER_UNIT_PATH) {
            words.push_back("--no-discovery");
        }
        words.insert(words.end(), options.begin(), options.end());
        return words;
    }

    uint64_t m_baseSent = 0;
    uint64_t m_baseReceived = 0;
};

} // namespace recorderpeer
