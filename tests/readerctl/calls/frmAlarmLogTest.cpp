// The alarm log window on the offscreen platform over alarm databases built from hand-written
// SQL: its grid of groups, the selection it hands on, deleting groups, rows arriving live, the
// system log, and the window's own life.
#include "DaoTestSupport.h"

#include "afx/AfxTestSupport.h"
#include "platform/afx/Clipboard.h"
#include "platform/afx/ScriptedPrompts.h"
#include "platform/vb/VbFlexGrid.h"
#include "platform/vb/VbListView.h"
#include "platform/vb/VbToolbar.h"
#include "platform/win/Clock.h"
#include "readerctl/SiteText.h"
#include "readerctl/calls/frmAlarmInfo.h"
#include "readerctl/calls/frmAlarmLog.h"
#include "readerctl/core/UnitTimeText.h"
#include "readerctl/database/clsAlmDBAccess.h"

namespace mor::readerctl {
namespace {

using daotest::CopyFixture;
using daotest::Sqlite3;

constexpr COLORREF kRed = RGB(255, 0, 0);

class AlarmLogTest : public ::testing::Test {
protected:
    void SetUp() override {
        afx::test::EnsureQtApp();
        file = CopyFixture(folder, "alarm-log", "log.mdb");
        database.SetPrompt([this](const std::string& text, unsigned, const std::string&) {
            classMessages.push_back(text);
        });
        ASSERT_TRUE(database.OpenDatabase(file.string()).ok());
        window.databaseName = "";
        window.events.setAlarmLogSelection = [this](std::vector<int32_t> indexes) {
            selections.push_back(indexes);
            // As the monitor does: a playback that cannot be prepared is told.
            if (auto prepared = database.SetAlarmLogSelection(indexes); !prepared.ok()) {
                classMessages.push_back("InitDBPlayback: " + prepared.error().message);
            }
        };
        window.events.alarmPlayMode = [this](bool start) {
            happened.push_back(start ? "play" : "no play");
        };
        window.events.alarmMonitorConnect = [this](int32_t group) {
            happened.push_back("connect " + std::to_string(group));
        };
        window.events.getUnitDescription = [this](std::string& text) {
            described.push_back(text);
            if (text == "10.0.0.5") {
                text = "North gate";
            }
        };
        window.events.saveFormInfo = [this](frmAlarmLog&) { happened.push_back("save"); };
        window.events.closeTheAlarmMachine = [this] { happened.push_back("close"); };
        window.events.openNewDatabase = [this](const std::string& name) {
            happened.push_back("open " + name);
        };
    }
    void TearDown() override {
        if (window.Loaded()) {
            window.Unload();
        }
        AlarmInfoWindow().Unload();
    }
    void Load() {
        ASSERT_TRUE(window.Load());
        window.UpdateTheGrid();
        happened.clear();
        described.clear();
    }
    vb::VbFlexGrid& Grid() { return *window.FlexGrid("Grid"); }
    vb::VbListView& List() { return *window.ListView("LV1"); }
    void Click(int row, int col, bool shift = false) {
        CRect cell = Grid().CellRect(row, col);
        CRect client;
        Grid().GetClientRect(&client);
        // A column scrolled out of sight is scrolled in first, as a person would.
        if (cell.left < 0 || cell.right > client.right) {
            Grid().SetLeftCol(col);
            cell = Grid().CellRect(row, col);
        }
        Grid().SendMessage(WM_LBUTTONDOWN, shift ? MK_SHIFT : 0,
                           MAKELPARAM(cell.CenterPoint().x, cell.CenterPoint().y));
    }
    std::vector<std::string> Row(int row) {
        std::vector<std::string> cells;
        for (int c = 0; c < frmAlarmLog::kGridCols; ++c) {
            cells.push_back(Grid().TextMatrix(row, c));
        }
        return cells;
    }
    bool Red(int row) {
        for (int c = 0; c < frmAlarmLog::kGridCols; ++c) {
            if (Grid().CellBackColor(row, c) != kRed) {
                return false;
            }
        }
        return true;
    }

    ScopedTempDir folder;
    std::filesystem::path file;
    afx::ScriptedPrompts prompts;
    clsAlmDBAccess database;
    int32_t viewMode = 0;
    frmAlarmLog window{&database, viewMode};
    std::vector<std::vector<int32_t>> selections;
    std::vector<std::string> happened;
    std::vector<std::string> described;
    std::vector<std::string> classMessages;
};

TEST_F(AlarmLogTest, GroupsAreListedOneRowEachNewOnesRed) {
    Load();
    EXPECT_EQ(window.GetWindowText(), "Alarm Monitor[]");
    ASSERT_EQ(Grid().Rows(), 4);
    EXPECT_EQ(Row(0),
              (std::vector<std::string>{"Date/Time", "Site Description", "Site Serial Number",
                                        "Camera", "Type", "Pre", "Main", "Post", "Format"}));
    const int widths[] = {1900, 1500, 1600, 1500, 700, 500, 500, 500, 600};
    for (int c = 0; c < frmAlarmLog::kGridCols; ++c) {
        EXPECT_EQ(Grid().ColWidth(c), widths[c]) << c;
    }
    // Groups in the order they first appear: 5, 3, 7.
    EXPECT_EQ(Row(1),
              (std::vector<std::string>{UnitTimeText(1001), "North gate [10.0.0.5]", "SN-0001",
                                        "1-Gate", "Alarm", "2", "3", "1", "PAL"}));
    EXPECT_EQ(Row(2),
              (std::vector<std::string>{UnitTimeText(2001), "10.0.0.6 [10.0.0.6]", "SN-0002",
                                        "2-Yard", "Alarm", "1", "0", "", "PAL"}));
    EXPECT_EQ(window.GroupOfRow(3), 7);
    EXPECT_EQ(Grid().TextMatrix(3, 0), UnitTimeText(3000)); // not the post row's time
    for (int r = 1; r <= 3; ++r) {
        EXPECT_TRUE(Red(r)) << r;
    }
    EXPECT_EQ(List().ItemCount(), 2);
    EXPECT_EQ(List().ItemText(1, 2), "Download complete");

    // Reloaded, the OPEN and CLOSE notices frame the addresses.
    window.UpdateTheGrid();
    ASSERT_EQ(described.size(), 9u);
    EXPECT_EQ(described.front(), "OPEN");
    EXPECT_EQ(described.back(), "CLOSE");
    EXPECT_EQ(happened, std::vector<std::string>{"no play"});
    EXPECT_FALSE(window.SelectionCommandsEnabled());
}

TEST_F(AlarmLogTest, AnEmptyLogHasTheHeaderOnly) {
    ASSERT_EQ(Sqlite3(file, "DELETE FROM AlarmInfo; DELETE FROM AlarmLog", true), "");
    Load();
    window.UpdateTheGrid();
    EXPECT_EQ(Grid().Rows(), 1);
    EXPECT_TRUE(described.empty());
    EXPECT_EQ(window.HourglassShown(), 0);
    EXPECT_EQ(List().ItemCount(), 0);
    // The system log: only the heading, and no question on a right click.
    win::FakeClock clock(win::MakeLocalTime(2026, 3, 4, 13, 5, 9));
    win::ScopedClock scoped(clock);
    EXPECT_EQ(window.SystemLogText(), "System Log - Printed at 3/4/2026 1:05:09 PM\r\n\r\n");
    window.CopySystemLog();
    EXPECT_EQ(GetClipboardText(), "System Log - Printed at 3/4/2026 1:05:09 PM\r\n\r\n");
    List().ClickRight();
    EXPECT_TRUE(prompts.Texts().empty());
}

TEST_F(AlarmLogTest, SelectionsPickGroupsOrKindsOfImages) {
    Load();
    // Columns 5 and 6 of group 5: its pre-alarm and main records, not its post-alarm one.
    Click(1, 5);
    Click(1, 6, true);
    ASSERT_FALSE(selections.empty());
    EXPECT_EQ(selections.back(), (std::vector<int32_t>{1, 2}));
    EXPECT_TRUE(window.SelectionCommandsEnabled());
    EXPECT_EQ(AlarmInfoWindow().InfoText(),
              "North gate [10.0.0.5]\r\n\r\n" + test::SiteText(SITE_TEXTS, "status-1.txt"));
    // An empty count cell: the whole row, every record of group 3.
    Click(2, 7);
    EXPECT_EQ(selections.back(), (std::vector<int32_t>{4, 5}));
    EXPECT_EQ(Grid().Col(), 0);
    EXPECT_EQ(Grid().ColSel(), 8);
    // Two rows from the date column.
    Click(1, 0);
    Click(3, 0, true);
    EXPECT_EQ(selections.back(), (std::vector<int32_t>{1, 2, 3, 4, 5, 6, 7}));
    // The commands on the selection.
    window.ToolbarClick("Play");
    window.ToolbarClick("Connect");
    EXPECT_EQ(happened, (std::vector<std::string>{"play", "connect 5"}));
    EXPECT_TRUE(classMessages.empty());
}

TEST_F(AlarmLogTest, ASelectionWithoutRecordsShowsTwoDashes) {
    Load();
    ASSERT_EQ(Sqlite3(file, "DELETE FROM AlarmInfo WHERE AlarmGroup = 3", true), "");
    Click(2, 0);
    EXPECT_TRUE(selections.empty());
    EXPECT_EQ(AlarmInfoWindow().InfoText(), "--");
}

TEST_F(AlarmLogTest, MarkingAndTheViewOfNewAlarms) {
    Load();
    Click(3, 0);
    window.ViewMenuClick(5); // Unmark as New: group 7 seen
    EXPECT_EQ(Sqlite3(file, "SELECT UserFlags FROM AlarmInfo WHERE AlarmGroup = 7"), "1\n1\n");
    EXPECT_FALSE(Red(3));
    EXPECT_TRUE(Red(1));
    // Only new alarms: group 7 goes, group 5 shows its new post-alarm record alone.
    window.ToolbarClick("View");
    EXPECT_EQ(viewMode, 1);
    EXPECT_EQ(window.ViewCaption(), "New");
    ASSERT_EQ(Grid().Rows(), 3);
    EXPECT_EQ(window.GroupOfRow(1), 5);
    EXPECT_EQ(window.GroupOfRow(2), 3);
    EXPECT_EQ(Row(1)[0], "");
    EXPECT_EQ(Row(1)[5] + Row(1)[6] + Row(1)[7], "1");
    window.ViewMenuClick(2); // "New" again: stays so, reloads
    EXPECT_EQ(viewMode, 1);
    window.ToolbarClick("View");
    EXPECT_EQ(window.ViewCaption(), "All");
    EXPECT_EQ(Grid().Rows(), 4);
}

// Marking acts on the selection: without one the View menu's entries 4 and 5 are greyed, and
// a pick of one changes nothing.
TEST_F(AlarmLogTest, TheMarkingEntriesWaitForASelection) {
    Load();
    vb::VbMenuItem& view = *window.Toolbar("tlbTool")->ButtonMenu("View");
    const auto enabled = [&] {
        std::vector<bool> states;
        for (const auto& item : view.items) {
            states.push_back(item->enabled);
        }
        return states;
    };
    EXPECT_EQ(enabled(), (std::vector<bool>{true, true, true, false, false}));
    const std::string flags = Sqlite3(file, "SELECT group_concat(UserFlags) FROM AlarmInfo");
    prompts.AnswerMenu(5);
    (void)window.Toolbar("tlbTool")->ClickArrow("View");
    EXPECT_EQ(Sqlite3(file, "SELECT group_concat(UserFlags) FROM AlarmInfo"), flags);
    Click(3, 0);
    EXPECT_EQ(enabled(), (std::vector<bool>{true, true, true, true, true}));
    window.ViewMenuClick(5); // the grid reloads: the selection goes, and with it the entries
    EXPECT_EQ(enabled(), (std::vector<bool>{true, true, true, false, false}));
}

// The tool bar and the menu bar as the operator meets them: buttons with their captions, tool
// tips and pictures, the commands on the selection enabled by one, the View button's own
// menu, and File and Setup dropping their menus down.
TEST_F(AlarmLogTest, TheToolBarAndTheMenusCarryTheirTextsAndCommands) {
    Load();
    vb::VbToolbar& tools = *window.Toolbar("tlbTool");
    EXPECT_EQ(tools.Keys(), (std::vector<std::string>{"Connect", "SiteInfo", "View", "Play"}));
    struct Expected {
        const char* key;
        const char* caption;
        const char* toolTip;
    };
    const Expected buttons[] = {
        {"Connect", "Connect", "Connect To Site"},
        {"SiteInfo", "Site Info", "View Site Info"},
        {"View", "All", "View All Alarms Or Only New Alarms"},
        {"Play", "Play", "Play Alarm Images"},
    };
    for (const Expected& b : buttons) {
        SCOPED_TRACE(b.key);
        EXPECT_EQ(tools.Caption(b.key), b.caption);
        EXPECT_EQ(tools.ToolTipText(b.key), b.toolTip);
        EXPECT_NE(tools.imageList.Picture(tools.Image(b.key)), nullptr);
        EXPECT_EQ(tools.ButtonWindow(b.key)->GetWindowText(), b.caption);
    }
    EXPECT_NE(tools.ArrowWindow("View"), nullptr);
    EXPECT_EQ(tools.ArrowWindow("Play"), nullptr);
    // Nothing selected: the commands on the selection wait, a click does nothing.
    for (const char* key : {"Connect", "SiteInfo", "Play"}) {
        EXPECT_FALSE(tools.ButtonEnabled(key)) << key;
    }
    EXPECT_TRUE(tools.ButtonEnabled("View"));
    EXPECT_FALSE(tools.ClickButton("Play"));
    Click(1, 0);
    EXPECT_TRUE(tools.ButtonWindow("Play")->IsWindowEnabled());
    // A press of the window's own button reaches the window's command.
    tools.ButtonWindow("Play")->Click();
    EXPECT_EQ(happened, (std::vector<std::string>{"play"}));

    // The View button's menu: "New" from it, then Mark as New on group 5.
    const auto captions = [](vb::VbMenuItem& menu) {
        std::vector<std::string> texts;
        for (const auto& item : menu.items) {
            texts.push_back(item->caption);
        }
        return texts;
    };
    EXPECT_EQ(captions(*tools.ButtonMenu("View")),
              (std::vector<std::string>{"All", "New", "-", "Mark as New", "Unmark as New"}));
    prompts.AnswerMenu(2);
    EXPECT_TRUE(tools.ClickArrow("View"));
    EXPECT_EQ(prompts.Menus().size(), 1u);
    EXPECT_EQ(viewMode, 1);
    EXPECT_EQ(tools.Caption("View"), "New");
    // The arrow without a choice changes nothing; a click on the button itself toggles.
    EXPECT_FALSE(tools.ClickArrow("View"));
    tools.ButtonWindow("View")->Click();
    EXPECT_EQ(viewMode, 0);
    EXPECT_EQ(tools.Caption("View"), "All");

    // The menu bar: File (Open, Copy System Log) and Setup, shown once the window loaded.
    vb::VbToolbar& menus = *window.Toolbar("mnuBar");
    EXPECT_EQ(menus.Caption("File"), "File");
    EXPECT_EQ(menus.Caption("Setup"), "Setup");
    EXPECT_TRUE(menus.ButtonVisible("Setup"));
    win::FakeClock clock(win::MakeLocalTime(2026, 3, 4, 13, 5, 9));
    win::ScopedClock scoped(clock);
    EXPECT_EQ(captions(*menus.ButtonMenu("File")),
              (std::vector<std::string>{"Open", "Copy System Log"}));
    EXPECT_EQ(captions(*menus.ButtonMenu("Setup")),
              (std::vector<std::string>{"Alarm Monitor Settings"}));
    prompts.AnswerMenu(2);
    menus.ButtonWindow("File")->Click();
    EXPECT_EQ(GetClipboardText().rfind("System Log - Printed at 3/4/2026 1:05:09 PM\r\n\r\n", 0),
              0u);
    int settingsShown = 0;
    window.events.showSettings = [&] { ++settingsShown; };
    prompts.AnswerMenu(1);
    EXPECT_TRUE(menus.ClickButton("Setup"));
    EXPECT_EQ(settingsShown, 1);
}

TEST_F(AlarmLogTest, DeletingGroupsKeepsSharedStatusRows) {
    Load();
    const auto counts = [this] {
        return Sqlite3(file, "SELECT (SELECT count(*) FROM AlarmInfo), (SELECT count(*) FROM "
                             "AlarmData), (SELECT group_concat(\"Index\") FROM UnitStatus)");
    };
    EXPECT_EQ(counts(), "7|10|1,2\n");
    // Group 7 shares status row 1 with group 5: the row stays.
    Click(3, 0);
    prompts.AnswerMessageBox(IDCANCEL);
    window.Grid_KeyUp(46);
    EXPECT_EQ(counts(), "7|10|1,2\n");
    prompts.AnswerMessageBox(IDOK);
    window.Grid_KeyUp(46);
    EXPECT_EQ(prompts.Texts().back(), "Are you sure you want to delete the selected alarm?");
    EXPECT_EQ(counts(), "5|7|1,2\n");
    EXPECT_EQ(Grid().Rows(), 3);
    // Group 3 alone names status row 2: it goes with the group.
    Click(2, 0);
    prompts.AnswerMessageBox(IDOK);
    window.Grid_KeyUp(46);
    EXPECT_EQ(counts(), "3|6|1\n");
    // Two rows at once.
    ASSERT_EQ(Sqlite3(file,
                      "INSERT INTO AlarmInfo(AlarmGroup, AlarmType, UnitStatusIndex) VALUES "
                      "(8, 0, 1)",
                      true),
              "");
    window.UpdateTheGrid();
    Click(1, 0);
    Click(2, 0, true);
    prompts.AnswerMessageBox(IDOK);
    window.Grid_KeyUp(46);
    EXPECT_EQ(prompts.Texts().back(),
              "2 alarms are selected. Are you sure you want to delete them?");
    EXPECT_EQ(counts(), "0|0|\n");
    EXPECT_EQ(Grid().Rows(), 1);
}

TEST_F(AlarmLogTest, NewAlarmsArriveLiveAndScrollIntoView) {
    Load();
    const int before = Grid().Rows();
    for (int i = 0; i < 40; ++i) {
        AlarmInfoEntry entry;
        entry.timeDate = 5000 + uint32_t(i);
        entry.phoneIP = "10.0.0.9";
        ASSERT_TRUE(database.AddAlarmInfoToDatabase(entry, database.NewGroup(), 1).ok());
    }
    EXPECT_EQ(Grid().Rows(), before + 40);
    const int last = Grid().Rows() - 1;
    EXPECT_TRUE(Red(last));
    EXPECT_EQ(window.GroupOfRow(last), 48);
    EXPECT_GT(Grid().TopRow(), 1);
    EXPECT_TRUE(Grid().RowIsVisible(last));
    // Images counted on their row as they come.
    const std::vector<uint8_t> image{1};
    ASSERT_TRUE(database.AddAlarmDataToDatabase({.image = image, .alarmInfoIndex = 47}).ok());
    EXPECT_EQ(Grid().TextMatrix(last, 6), "1");
    // A system log line arrives too.
    ASSERT_TRUE(database.AddLogDataToDatabase("10.0.0.9", "Call received", 5000).ok());
    EXPECT_EQ(List().ItemCount(), 3);
    EXPECT_EQ(List().ItemText(2, 1), UnitTimeText(5000));
}

TEST_F(AlarmLogTest, TheSystemLogSortsByTimeCopiesAndClears) {
    ASSERT_EQ(Sqlite3(file,
                      "INSERT INTO AlarmLog(UnitID, DateTime, Log) VALUES ('10.0.0.7', "
                      "1000000000, 'late'), ('10.0.0.8', 999999999, 'early')",
                      true),
              "");
    Load();
    ASSERT_EQ(List().ItemCount(), 4);
    // 12/30/1991 comes before 9/9/1991 as text; by time it comes after.
    window.LV1_ColumnClick(1); // descending
    window.LV1_ColumnClick(1); // ascending
    std::vector<std::string> order;
    for (int i = 0; i < List().ItemCount(); ++i) {
        order.push_back(List().ItemText(i, 2));
    }
    EXPECT_EQ(order,
              (std::vector<std::string>{"Call received", "Download complete", "early", "late"}));
    win::FakeClock clock(win::MakeLocalTime(2026, 12, 15, 9, 0, 0));
    win::ScopedClock scoped(clock);
    window.CopySystemLog();
    EXPECT_EQ(GetClipboardText(), "System Log - Printed at 12/15/2026 9:00:00 AM\r\n\r\n"
                                  "10.0.0.5\t" +
                                      UnitTimeText(1000) +
                                      "\tCall received\r\n"
                                      "10.0.0.6\t" +
                                      UnitTimeText(2000) +
                                      "\tDownload complete\r\n"
                                      "10.0.0.8\t" +
                                      UnitTimeText(999999999) +
                                      "\tearly\r\n"
                                      "10.0.0.7\t" +
                                      UnitTimeText(1000000000) + "\tlate\r\n");
    // Copying while another holds the clipboard says so.
    ASSERT_TRUE(OpenClipboard(nullptr));
    window.CopySystemLog();
    CloseClipboard();
    EXPECT_EQ(prompts.Texts().back(),
              "The system log could not be copied: the clipboard is in use.");

    prompts.AnswerMessageBox(IDNO);
    List().ClickRight();
    EXPECT_EQ(List().ItemCount(), 4);
    prompts.AnswerMessageBox(IDYES);
    List().ClickRight();
    EXPECT_EQ(prompts.Texts().back(), "Do you want to clear the System Log?");
    EXPECT_EQ(List().ItemCount(), 0);
    EXPECT_EQ(Sqlite3(file, "SELECT count(*) FROM AlarmLog"), "0\n");
}

TEST_F(AlarmLogTest, OpeningAnotherFileAndUnloading) {
    window.databaseName = (folder / "log.mdb").string();
    Load();
    const std::string caption = window.GetWindowText();
    EXPECT_EQ(caption.rfind("Alarm Monitor[", 0), 0u) << caption;
    EXPECT_EQ(caption.back(), ']');
    EXPECT_NE(caption.find("log.mdb"), std::string::npos) << caption;
    const std::string other = (folder / "fresh.mdb").string();
    prompts.AnswerFileDialog(other);
    window.FileOpen();
    prompts.AnswerFileDialog("");
    window.FileOpen(); // cancelled: nothing
    EXPECT_EQ(happened, std::vector<std::string>{"open " + other});
    happened.clear();
    ASSERT_TRUE(window.UnloadLog());
    EXPECT_EQ(happened, (std::vector<std::string>{"save", "close"}));
    // No log loaded: the writers store all the same.
    AlarmInfoEntry entry;
    EXPECT_TRUE(database.AddAlarmInfoToDatabase(entry, database.NewGroup(), 1).ok());
}

// A long log: groups 100 to 3099 after the fixture's three, three records each (pre-alarm,
// main, post-alarm with 1, 2 and 3 images), rows 101 to 9100.
class LongAlarmLogTest : public AlarmLogTest {
protected:
    static constexpr int kGroups = 3000;
    void SetUp() override {
        AlarmLogTest::SetUp();
        ASSERT_EQ(
            Sqlite3(file,
                    "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < "
                    "9000) INSERT INTO AlarmInfo(\"Index\", TimeDate, CameraNumber, "
                    "CameraTitle, VideoFormat, AlarmGroup, AlarmType, ImageCount, "
                    "UnitSerialNumber, PhoneIP, UnitStatusIndex, UserFlags) SELECT 100 + i, "
                    "10000 + i, 3, 'Lane', 1, 100 + (i - 1) / 3, CASE (i - 1) % 3 WHEN 0 "
                    "THEN 1 WHEN 1 THEN 0 ELSE 2 END, (i - 1) % 3 + 1, 'SN-9', '10.0.1.1', "
                    "2, 0 FROM n",
                    true),
            "");
    }
    // The row of group g and its records' Index values.
    static int RowOf(int group) { return 4 + (group - 100); }
    static std::vector<int32_t> Records(int group) {
        const int32_t first = 100 + (group - 100) * 3 + 1;
        return {first, first + 1, first + 2};
    }
    static std::vector<std::string> Shown(int group) {
        const int32_t main = Records(group)[1];
        return {UnitTimeText(uint32_t(10000 + main - 100)),
                "10.0.1.1 [10.0.1.1]",
                "SN-9",
                "4-Lane",
                "Alarm",
                "1",
                "2",
                "3",
                "NTSC"};
    }
};

TEST_F(LongAlarmLogTest, OnlyTheRowsInSightAreRead) {
    Load();
    ASSERT_EQ(Grid().Rows(), 4 + kGroups);
    EXPECT_EQ(window.GroupOfRow(RowOf(3099)), 3099);
    // A reload describes the units of the rows on screen only, between OPEN and CLOSE.
    window.UpdateTheGrid();
    ASSERT_GE(described.size(), 9u);
    EXPECT_LT(described.size(), 200u);
    EXPECT_EQ(described.front(), "OPEN");
    EXPECT_EQ(described.back(), "CLOSE");
    EXPECT_TRUE(Grid().RowPending(RowOf(2000)));

    // Scrolled to the end, the last row is read and drawn.
    const int last = Grid().Rows() - 1;
    ASSERT_TRUE(Grid().SetTopRow(last));
    described.clear();
    Grid().UpdateWindow();
    EXPECT_TRUE(Grid().RowIsVisible(last));
    EXPECT_FALSE(Grid().RowPending(last));
    EXPECT_EQ(described.front(), "OPEN");
    EXPECT_EQ(described.back(), "CLOSE");
    EXPECT_EQ(Row(last), Shown(3099));
    EXPECT_TRUE(Red(last));
    EXPECT_TRUE(Grid().RowPending(RowOf(2000)));

    // An image stored for a row not yet read shows when the row comes into sight.
    ASSERT_TRUE(database
                    .AddAlarmDataToDatabase(
                        {.image = std::vector<uint8_t>{1}, .alarmInfoIndex = Records(2000)[1]})
                    .ok());
    EXPECT_TRUE(Grid().RowPending(RowOf(2000)));
    EXPECT_EQ(Grid().TextMatrix(RowOf(2000), 6), "3");
    EXPECT_EQ(Row(RowOf(1999)), Shown(1999));
}

TEST_F(LongAlarmLogTest, GroupsFarDownAreSelectedAndDeleted) {
    Load();
    const int last = Grid().Rows() - 1;
    ASSERT_TRUE(Grid().SetTopRow(last - 5));
    Grid().UpdateWindow();
    Click(last, 0);
    ASSERT_FALSE(selections.empty());
    EXPECT_EQ(selections.back(), Records(3099));
    // A block of rows never shown: its groups' records in order, the site of its first row.
    Grid().SetRow(RowOf(2000));
    Grid().SetCol(0);
    Grid().SetRowSel(RowOf(2002));
    Grid().SetColSel(8);
    window.RefreshSelection();
    std::vector<int32_t> expected;
    for (int group = 2000; group <= 2002; ++group) {
        for (const int32_t index : Records(group)) {
            expected.push_back(index);
        }
    }
    EXPECT_EQ(selections.back(), expected);
    EXPECT_EQ(AlarmInfoWindow().InfoText().rfind("10.0.1.1 [10.0.1.1]\r\n\r\n", 0), 0u);

    // The last two groups deleted: their records and images go, the rows before them stay.
    ASSERT_EQ(Sqlite3(file,
                      "INSERT INTO AlarmData(AlarmInfoIndex, ImageNumber) VALUES (9098, 0), "
                      "(9100, 0), (9096, 0), (9094, 0)",
                      true),
              "");
    Click(last - 1, 0);
    Click(last, 0, true);
    prompts.AnswerMessageBox(IDOK);
    window.Grid_KeyUp(46);
    EXPECT_EQ(prompts.Texts().back(),
              "2 alarms are selected. Are you sure you want to delete them?");
    EXPECT_EQ(Sqlite3(file, "SELECT count(*), max(AlarmGroup) FROM AlarmInfo WHERE \"Index\" > "
                            "100; SELECT group_concat(AlarmInfoIndex) FROM AlarmData WHERE "
                            "AlarmInfoIndex > 100; SELECT group_concat(\"Index\") FROM UnitStatus"),
              "8994|3097\n9094\n1,2\n");
    ASSERT_EQ(Grid().Rows(), last - 1);
    EXPECT_EQ(Row(Grid().Rows() - 1), Shown(3097));
}

TEST_F(LongAlarmLogTest, AWholeLogSelectedKeepsTheGridsOrder) {
    Load();
    const int last = Grid().Rows() - 1;
    const auto select = [&](int fromRow, int fromCol, int toCol) {
        Grid().SetRow(fromRow);
        Grid().SetCol(fromCol);
        Grid().SetRowSel(last);
        Grid().SetColSel(toCol);
        window.RefreshSelection();
    };
    // Every row: the fixture's groups 5, 3 and 7 in the order they first appear, then the
    // long log's, each group's records in the order they were stored.
    select(1, 0, 8);
    std::vector<int32_t> expected{1, 2, 3, 4, 5, 6, 7};
    for (int group = 100; group < 100 + kGroups; ++group) {
        for (const int32_t index : Records(group)) {
            expected.push_back(index);
        }
    }
    ASSERT_FALSE(selections.empty());
    EXPECT_EQ(selections.back(), expected);
    // The pre-alarm column of the long log's rows: one record a group.
    select(RowOf(100), 5, 5);
    expected.clear();
    for (int group = 100; group < 100 + kGroups; ++group) {
        expected.push_back(Records(group)[0]);
    }
    EXPECT_EQ(selections.back(), expected);

    // A record that cannot be read, far down: said once, and nothing is handed on.
    ASSERT_EQ(Sqlite3(file, "UPDATE AlarmInfo SET AlarmType = 'x' WHERE \"Index\" = 9000", true),
              "");
    const size_t handedOn = selections.size();
    select(1, 0, 8);
    EXPECT_EQ(selections.size(), handedOn);
    ASSERT_FALSE(prompts.Texts().empty());
    EXPECT_EQ(prompts.Texts().back(), "Cannot convert the value of 'AlarmType' to its type.");
}

TEST_F(LongAlarmLogTest, ThousandsOfGroupsAreDeletedWholeOrNotAtAll) {
    ASSERT_EQ(Sqlite3(file,
                      "INSERT INTO AlarmData(AlarmInfoIndex, ImageNumber) SELECT \"Index\", 0 "
                      "FROM AlarmInfo WHERE \"Index\" > 100",
                      true),
              "");
    const auto counts = [this] {
        return Sqlite3(file, "SELECT (SELECT count(*) FROM AlarmInfo), (SELECT count(*) FROM "
                             "AlarmData), (SELECT group_concat(\"Index\") FROM UnitStatus)");
    };
    ASSERT_EQ(counts(), "9007|9010|1,2\n");
    Load();
    const auto deleteRows = [&](int from, int to) {
        Grid().SetRow(from);
        Grid().SetCol(0);
        Grid().SetRowSel(to);
        Grid().SetColSel(8);
        prompts.AnswerMessageBox(IDOK);
        window.Grid_KeyUp(46);
    };
    // A record that cannot be read in the last group: nothing goes.
    ASSERT_EQ(
        Sqlite3(file, "UPDATE AlarmInfo SET UnitStatusIndex = 'x' WHERE \"Index\" = 9100", true),
        "");
    deleteRows(RowOf(100), Grid().Rows() - 1);
    EXPECT_EQ(prompts.Texts().back(),
              "The alarms could not be deleted, none was: Cannot convert the value of "
              "'UnitStatusIndex' to its type.");
    EXPECT_EQ(counts(), "9007|9010|1,2\n");
    EXPECT_EQ(Grid().Rows(), 4 + kGroups);

    // Every group of the long log: its records and images go; status row 2 stays, as group 3
    // still names it.
    ASSERT_EQ(
        Sqlite3(file, "UPDATE AlarmInfo SET UnitStatusIndex = 2 WHERE \"Index\" = 9100", true), "");
    deleteRows(RowOf(100), Grid().Rows() - 1);
    EXPECT_EQ(prompts.Texts().back(),
              std::to_string(kGroups) +
                  " alarms are selected. Are you sure you want to delete them?");
    EXPECT_EQ(counts(), "7|10|1,2\n");
    ASSERT_EQ(Grid().Rows(), 4);
    // Group 3 was the last to name it.
    deleteRows(2, 2);
    EXPECT_EQ(counts(), "5|9|1\n");
}

TEST_F(AlarmLogTest, ALowWindowKeepsTheGridAtNoHeight) {
    Load();
    // The grid's top, below the menu bar and the tool bar.
    int topTwips = 0;
    for (const vb::VbControlLine& line : frmAlarmLog::kTemplate.controls) {
        if (line.name == "Grid") {
            topTwips = line.rect.top;
        }
    }
    ASSERT_EQ(topTwips, 750);
    const int top = vb::TwipsToPixels(topTwips);
    window.SendMessage(WM_SIZE, 0, MAKELPARAM(640, top + 5));
    CRect grid;
    Grid().GetWindowRect(&grid);
    EXPECT_EQ(grid.Height(), 0);
    window.SendMessage(WM_SIZE, 0, MAKELPARAM(640, 400));
    Grid().GetWindowRect(&grid);
    EXPECT_EQ(grid.Height(), 300 - top);
}

} // namespace
} // namespace mor::readerctl
