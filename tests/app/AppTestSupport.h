#pragma once
// What the application tests share: a temporary folder that holds the drive root, the
// registry store, the log file and (on request) the sample site; the display the console sees;
// the simulated capture card; a pty standing for the interface unit's port; and one start-up
// and shutdown of an application object, as the program's entry runs it.

#include "console/app/CMor3App.h"
#include "console/builds/BuildVariants.h"
#include "platform/afx/CmdUI.h"
#include "platform/afx/DisplayInfo.h"
#include "platform/afx/ScriptedPrompts.h"
#include "platform/win/SerialPty.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class CLocatorDoc;
class CSite;
class InterfaceUnitProcess;

namespace mor::app::test {

// The display of the start-up checks: 800 x 600, 32 bits, small fonts.
mor::afx::DisplayInfo NormalDisplay();

enum class Build {
    None = 0,
    Standalone3D,
    Standalone128,
    StandaloneDX,
    Slave3D,
    SlaveDX,
    Master,
};
const char* BuildName(Build build);
std::unique_ptr<CMor3App> MakeApp(Build build);

class AppTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    const std::filesystem::path& folder() const { return m_folder; }
    std::filesystem::path LogPath() const { return m_folder / "logfile.txt"; }

    // The simulated card setting: "3D card", "VGA card", "both" or "none".
    void SetCard(const char* present);
    // A value of the console's profile (this build's registry key).
    void WriteProfile(const char* section, const char* entry, const std::string& value);
    void WriteProfile(const char* section, const char* entry, int value);
    // Writes the sample site under the drive root; `change` may alter the document before it
    // is saved again (the non-iconic file). Its time schedules only with m_siteTimeSchedules.
    void WriteSite(const std::function<void(CLocatorDoc&)>& change = {});
    // Changes the users of the site written before and saves its user file.
    void ChangeUsers(const std::function<void(CLocatorDoc&)>& change);
    // COM1 to COM4 lead to a pty; without it they lead to a path that does not exist.
    void UsePortPty();
    // The unit's end of that pty.
    mor::win::SerialPort& UnitPort() { return m_pty->master(); }
    // What the unit reads until `text` has come (or the bound has passed).
    std::string UnitReadsUntil(const std::string& text);

    // The login at start-up answers with this user and password; without it the login box is
    // cancelled.
    void LogInAs(std::string user, std::string password);
    // The site's first camera becomes the live one, as a click on its icon makes it; false when
    // the site has none.
    bool MakeFirstCameraLive();

    // The standalone 3D build started on the sample site with its port on the pty and
    // "oper" logged in.
    void StartAsOperatorOnSampleSite();
    // The same with the interface-unit program, started with "--pty" and `args`, at the other
    // end of the port; the link runs. `beforeStart` runs once the unit runs, with the path
    // of the console's end.
    void StartAsOperatorOnUnit(InterfaceUnitProcess& unit, const std::vector<std::string>& args,
                               const std::function<void(const std::string&)>& beforeStart = {});
    // The same without a port: the send queue keeps what is queued.
    void StartAsOperatorWithoutPort();

    // InitInstance; the application stays up when it returned TRUE.
    BOOL Start(Build build);
    // Closes the main frame as the operator would and runs the event loop to its end (or
    // ExitInstance after a refused start); the exit code.
    int Stop();
    // Runs the event loop, as the program's entry does, until the main frame closes (someone
    // must close it); the exit code.
    int RunToEnd();
    // Start and stop in one.
    BOOL StartAndStop(Build build);

    // The log file's lines without their stamps.
    std::vector<std::string> LogLines() const;
    // The next login box (the start-up one or the login button's) answers with this name
    // and password.
    void AnswerLogin(const std::string& user, const std::string& password);
    // The site's map comes up and the site is selected there, as a click on it selects it.
    void SelectOnItsMap(CSite* site);
    // The logged-in user holds the right of programming mode and is in it.
    void EnterProgrammingMode();

    std::unique_ptr<CMor3App> app;
    std::optional<mor::afx::ScriptedPrompts> prompts;
    std::optional<mor::afx::ScopedDisplayInfo> display;
    // The sample site keeps its time schedules: a login catches up on the day's at once, so a
    // test that does not put a fixed clock in force would see the dome's macro sent or not by
    // the time of day.
    bool m_siteTimeSchedules = false;

private:
    void ChangeSite(const std::function<void(CLocatorDoc&)>& change, int saveMode,
                    const char* file);

    std::filesystem::path m_folder;
    std::optional<mor::win::SerialPty> m_pty;
    std::string m_user;
    std::string m_password;
    bool m_started = false;
};

// What an update handler made of a command.
class RecordedCmdUI : public CCmdUI {
public:
    void Enable(BOOL bOn) override {
        enabled = bOn != FALSE;
        CCmdUI::Enable(bOn);
    }
    void SetCheck(int nCheck) override { checked = nCheck != 0; }
    bool enabled = false;
    bool checked = false;
};

// `expected` appears in `lines` in this order (other lines may stand between).
::testing::AssertionResult InOrder(const std::vector<std::string>& lines,
                                   const std::vector<std::string>& expected);
bool Contains(const std::vector<std::string>& lines, const std::string& line);
// The commands the interface-unit program recorded ("--record"), without their times.
std::vector<std::string> RecordedCommands(const std::filesystem::path& record);
// The same with the unit's time of each (ms since the unit started; -1 when the line has none).
struct TimedCommand {
    long long ms = -1;
    std::string command;
};
std::vector<TimedCommand> TimedRecordedCommands(const std::filesystem::path& record);
// The lines of the logged-in user's activity log without their stamps.
std::vector<std::string> ActivityLines(const CLocatorDoc& doc);

} // namespace mor::app::test
