#pragma once
// A test of the control made by its class factory and driven by control-host's script runner in
// the test's process, under a drive root and a registry store of the test's own: every line the
// host prints is kept, and "v" is destroyed at the end.

#include "afx/AfxTestSupport.h"
#include "readerctl/DriveRootFixture.h"
#include "readerctl/control/ScriptedHost.h"
#include "support/ProgramRunner.h"

#include "platform/afx/ControlContainer.h"
#include "platform/afx/qt/Controls.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace readerctltest {

// Bytes as a unit logs them: "43 61 66 E9".
inline std::string Hex(std::string_view bytes) {
    std::string text;
    char two[4];
    for (unsigned char byte : bytes) {
        std::snprintf(two, sizeof two, "%02X", byte);
        text += (text.empty() ? "" : " ") + std::string(two);
    }
    return text;
}

// The raw recording of sample-recording with seed 1 in `folder` (made): three blocks of cameras
// 1-4, four seconds each, a minute apart.
inline std::filesystem::path WriteSampleRecording(const std::filesystem::path& folder) {
    std::filesystem::create_directories(folder);
    EXPECT_EQ(programrunner::RunProgram(SAMPLE_RECORDING_PATH,
                                        {"--folder", folder.string(), "--seed", "1"},
                                        folder / "sample.txt"),
              0)
        << ReadBytes(folder / "sample.txt");
    return folder / "sample.raw";
}

// The script lines that register the control and make it as "v".
inline constexpr const char* kCreateControl =
    "register {6C2ADAE4-205D-4C79-A9EC-7A0B02F042A7} Trevicon.Vidmora Trevicon.dll\n"
    "create v Trevicon.Vidmora at 0 0 720 600\n";

class ScriptedControlTest : public DriveRootTest {
protected:
    void SetUp() override {
        DriveRootTest::SetUp();
        mor::afx::test::EnsureQtApp();
        AfxEnableControlContainer();
        m_host = OpenScriptedHost(m_lines);
        ASSERT_NE(m_host.runner, nullptr);
        m_runner = m_host.runner.get();
    }
    void TearDown() override {
        if (m_runner != nullptr) {
            m_runner->Run("destroy v\n");
        }
        m_host.runner.reset();
        if (m_host.host) {
            m_host.host->DestroyWindow();
        }
        m_host = {};
        mor::afx::SetActiveXHost(nullptr);
        DriveRootTest::TearDown();
    }

    int Run(const std::string& script) { return m_runner->Run(script); }
    // Processes messages (timers tick) until `done`, at most `bound`.
    bool WaitFor(const std::function<bool()>& done,
                 std::chrono::seconds bound = std::chrono::seconds(60)) {
        const auto deadline = std::chrono::steady_clock::now() + bound;
        while (!done()) {
            if (std::chrono::steady_clock::now() > deadline) {
                return false;
            }
            m_runner->RunLine("wait 50");
        }
        return true;
    }
    bool Heard(const std::string& line) const {
        return std::find(m_lines.begin(), m_lines.end(), line) != m_lines.end();
    }
    // A line the host printed starts so.
    bool HeardStart(const std::string& start) const {
        return std::any_of(m_lines.begin(), m_lines.end(),
                           [&](const std::string& line) { return line.starts_with(start); });
    }
    std::string Joined() const {
        std::string all;
        for (const std::string& line : m_lines) {
            all += line + "\n";
        }
        return all;
    }

    std::vector<std::string> m_lines;
    ScriptedHost m_host;
    ControlHostScript* m_runner = nullptr;
};

} // namespace readerctltest
