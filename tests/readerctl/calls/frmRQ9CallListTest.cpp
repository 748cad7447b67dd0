// The mobile units' call list offscreen: rows of calls as the handler adds and updates them,
// their colours, the operator's notes and actions, and what the buttons raise, in order.
#include "afx/AfxTestSupport.h"
#include "readerctl/DriveRootFixture.h"

#include "platform/afx/Button.h"
#include "platform/afx/DisplayInfo.h"
#include "platform/afx/ScriptedPrompts.h"
#include "platform/vb/VbComboBox.h"
#include "platform/vb/VbListView.h"
#include "readerctl/calls/ActionsFile.h"
#include "readerctl/calls/frmRQ9CallList.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <unistd.h>

namespace mor::readerctl::test {
namespace {

using Journal = std::vector<std::string>;

// Each test calls Make once to build and show a list whose clock, badge and actions file come from
// the fixture, then drives it by button clicks and UpdateCallerInList. What the window raises is
// written to the journal as text, so a single comparison covers the events, their arguments and
// their order. Message boxes go to the scripted prompts. A test that needs an actions file must
// set actionFile before Make, because the file is read while the window loads.
class frmRQ9CallListTest : public ::testing::Test {
protected:
    void SetUp() override {
        afx::test::EnsureQtApp();
        // The process id keeps test programs running side by side out of each other's folders.
        // Tests inside one process share the name, which works because TearDown removes the folder
        // after each of them.
        folder =
            std::filesystem::temp_directory_path() / ("rq9calllist-" + std::to_string(::getpid()));
        std::filesystem::create_directories(folder);
    }
    void TearDown() override {
        // The list goes first: its services and handlers hold a pointer to this fixture and use
        // its journal, clock and file name, so it must not outlive them.
        list.reset();
        std::filesystem::remove_all(folder);
    }

    // A list whose clock moves one second with each reading.
    void Make(std::pair<std::string, std::string> badge = {}) {
        // The badge is captured by value because the service can be called long after Make has
        // returned. The other services read the fixture's members at the time of the call.
        frmRQ9CallList::Services services;
        services.badgeTexts = [badge] { return badge; };
        services.actionFileName = [this] { return actionFile; };
        // The first reading gives 3:04:10, the second 3:04:11, and so on. Expected times in the
        // tests therefore count readings, and an extra or missing reading in the window shifts
        // every later one. The seconds stay valid for 50 readings, up to 59.
        services.nowText = [this] {
            return "1/2/2026 3:04:" + std::to_string(10 + clockReadings++) + " AM";
        };
        list = std::make_unique<frmRQ9CallList>(std::move(services));
        list->onGeneric = [this](int32_t& command, int32_t& data) {
            journal.push_back("Generic " + std::to_string(command) + " " + std::to_string(data));
        };
        // The two vectors are read by the same index, so there must be a time for each action. The
        // empty first element that every call carries appears in the text as "[@]".
        list->onAlarmSettings = [this](int32_t& slot, std::string& acknowledge,
                                       std::string& irNumber, std::string& comments,
                                       std::vector<std::string>& actions,
                                       std::vector<std::string>& actionTimes) {
            std::string text = "AlarmSettings " + std::to_string(slot) + " [" + acknowledge +
                               "] [" + irNumber + "] [" + comments + "]";
            for (size_t i = 0; i < actions.size(); ++i) {
                text += " [" + actions[i] + "@" + actionTimes[i] + "]";
            }
            journal.push_back(text);
        };
        // A failed assertion here returns from Make only, not from the test that called it, so the
        // test would go on with a list that was never shown.
        ASSERT_TRUE(list->Load());
        list->Show();
    }
    void Click(const char* button) { list->Button(button)->Click(); }
    // Rows are found by key, since a row's index is its place in the list and not its slot: a lone
    // call on slot 2 has the key "Rec2" but the index 0. The click runs the same handling as an
    // operator's, including the events it raises.
    void Select(int slot) {
        list->CallRows()->ClickItem(list->CallRows()->IndexOfKey("Rec" + std::to_string(slot)));
    }
    // The column headings come first, so the first call is at index 1 and a list with one call has
    // the size 2.
    std::vector<std::string> Rows() const { return list->CallRows()->RowTexts(); }

    afx::ScriptedPrompts prompts;
    std::filesystem::path folder;
    std::string actionFile;
    int clockReadings = 0;
    Journal journal;
    std::unique_ptr<frmRQ9CallList> list;
};

// The window opens where the system puts new windows: its frame, title bar included, inside the
// work area, never at the screen's corner where the title bar would stand above the screen.
TEST_F(frmRQ9CallListTest, OpensWithItsFrameInsideTheWorkArea) {
    CRect whole;
    ASSERT_TRUE(SystemParametersInfo(SPI_GETWORKAREA, 0, &whole, 0));
    // Moving the top of the work area down to 40 tells a window placed by the work area from one
    // placed by the screen: a frame at the screen's corner would have a top of 0 and fail.
    CRect belowBar(0, 40, whole.right, whole.bottom);
    ASSERT_TRUE(SystemParametersInfo(SPI_SETWORKAREA, 0, &belowBar, 0));
    Make();
    CRect frame;
    list->GetWindowRect(&frame);
    // The work area is not part of the window, so the narrowed one is dropped as soon as the frame
    // has been measured. Later tests would otherwise inherit it.
    CRect none;
    ASSERT_TRUE(SystemParametersInfo(SPI_SETWORKAREA, 0, &none, 0));
    EXPECT_GT(frame.left, belowBar.left);
    EXPECT_GT(frame.top, belowBar.top);
    EXPECT_LE(frame.bottom, belowBar.bottom);
    EXPECT_LE(frame.right, belowBar.right);
}

TEST_F(frmRQ9CallListTest, ANewCallIsListedPendingSelectedAndRed) {
    Make();
    EXPECT_EQ(list->GetWindowText(), "RQ9  Alarm Screen");
    // This caption stands until the first call is selected. Adding a call then replaces it with
    // the vehicle, "Unknown" until an update names it, and the description in brackets.
    EXPECT_EQ(list->Control("Frame2")->GetWindowText(), "Alarm Info for Vehicle ID 5004");
    list->AddCallerToList("IP: 10.0.0.7", 2);
    EXPECT_EQ(Rows(), (std::vector<std::string>{
                          "Receive Time\tVehicle\tDescription\tStatus",
                          "1/2/2026 3:04:10 AM\tUnknown\tIP: 10.0.0.7\tPending",
                      }));
    vb::VbListView* rows = list->CallRows();
    EXPECT_EQ(rows->ItemKey(0), "Rec2");
    EXPECT_EQ(rows->SelectedItem(), 0);
    for (int column = 0; column < 4; ++column) {
        EXPECT_EQ(rows->ItemForeColor(0, column), RGB(255, 100, 100)) << column;
    }
    EXPECT_EQ(list->BoxText("txtReceived"), "1/2/2026 3:04:10 AM");
    // The badge text is the first string, a space, and the second in brackets, so the empty pair
    // that Make passes by default leaves just " []".
    EXPECT_EQ(list->BoxText("txtBadge"), " []");
    EXPECT_EQ(list->Entry(2).Status, -1);
    EXPECT_TRUE(list->Control("cmdAccept")->IsWindowEnabled());
    EXPECT_FALSE(list->Control("cmdView")->IsWindowEnabled());
    EXPECT_EQ(list->Control("Frame2")->GetWindowText(), "Alarm Info for Unknown [IP: 10.0.0.7]");
    // Selecting the new row from code raises nothing, unlike a click on a row, which raises
    // Generic 5.
    EXPECT_TRUE(journal.empty());
}

TEST_F(frmRQ9CallListTest, TheHandlersUpdatesGoToTheirColumnsAndEntries) {
    Make({"B-17", "Sgt Moss"});
    list->AddCallerToList("IP: 10.0.0.7", 5);
    struct Case {
        int32_t command;
        const char* text;
        const char* row; // the row after it
    };
    // The cases build on one another: each expected row holds all the updates before it, so their
    // order matters. Commands 0 to 3 set the column of the same number, and 7 stands for a command
    // that has no column and must leave the row alone.
    const Case cases[] = {
        {1, "V12", "1/2/2026 3:04:10 AM\tV12\tIP: 10.0.0.7\tPending"},
        {3, "Connected", "1/2/2026 3:04:10 AM\tV12\tIP: 10.0.0.7\tConnected"},
        {0, "now", "now\tV12\tIP: 10.0.0.7\tConnected"},
        {2, "a van", "now\tV12\ta van\tConnected"},
        {7, "nothing", "now\tV12\ta van\tConnected"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.command);
        list->UpdateCallerInList(c.command, 5, c.text);
        EXPECT_EQ(Rows().at(1), c.row);
    }
    // Commands 101 and 100 have no column either. They go to the call's entry, and the boxes show
    // them at once because slot 5 is the selected call.
    list->UpdateCallerInList(101, 5, "1/2/2026 2:59:00 AM");
    list->UpdateCallerInList(100, 5, "V12_0001.rqb");
    EXPECT_EQ(list->BoxText("txtTriggered"), "1/2/2026 2:59:00 AM");
    EXPECT_EQ(list->BoxText("txtFilename"), "V12_0001.rqb");
    EXPECT_EQ(list->BoxText("txtBadge"), "B-17 [Sgt Moss]");
    // A slot out of range changes nothing.
    list->UpdateCallerInList(1, 8, "x");
    list->UpdateCallerInList(1, -1, "x");
    EXPECT_EQ(Rows().size(), 2u);
}

TEST_F(frmRQ9CallListTest, DisconnectingRaisesTheNotesOnlyForAnAcceptedCallAndBeforeTheEnd) {
    Make();
    list->AddCallerToList("IP: 10.0.0.7", 0);
    list->AddCallerToList("IP: 10.0.0.8", 1);

    // A pending call: no notes, and the details are cleared.
    Select(0);
    // Drops the Generic 5 raised by the click in Select, so that the journal holds only what
    // hanging up raises.
    journal.clear();
    list->SetBoxText("txtIRNumber", "IR-1");
    Click("cmdHangup");
    EXPECT_EQ(journal, Journal{"Generic 1 0"});
    EXPECT_EQ(list->Entry(0).IRNumber, "");

    // An accepted one: its notes as they were, then the end.
    Select(1);
    // The two calls took the readings :10 and :11 when they were added, so accepting takes :12,
    // and the action added below takes :13.
    Click("cmdAccept");
    EXPECT_EQ(list->CallRows()->ItemForeColor(list->CallRows()->SelectedItem(), 3),
              RGB(50, 200, 50));
    EXPECT_EQ(list->Entry(1).Acknowledge, "1/2/2026 3:04:12 AM");
    list->UpdateCallerInList(100, 1, "call.rqb");
    EXPECT_FALSE(list->Control("cmdAccept")->IsWindowEnabled());
    EXPECT_TRUE(list->Control("cmdView")->IsWindowEnabled());
    list->SetBoxText("txtIRNumber", "IR-2");
    list->SetBoxText("txtComments", "door forced");
    list->ActionBox()->SetText("Police called");
    Click("cmdAdd");
    journal.clear();
    Click("cmdView");
    Click("cmdHangup");
    // Generic carries the command and then the slot: 0 for the live view, 1 for the end of the
    // call. The notes must come between them, because hanging up also empties the entry, as the
    // checks below show.
    EXPECT_EQ(journal, (Journal{"Generic 0 1",
                                "AlarmSettings 1 [1/2/2026 3:04:12 AM] [IR-2] [door forced] [@] "
                                "[Police called@1/2/2026 3:04:13 AM]",
                                "Generic 1 1"}));
    EXPECT_EQ(list->Entry(1).IRNumber, "");
    EXPECT_EQ(list->Entry(1).Comments, "");
    EXPECT_EQ(list->BoxText("txtFilename"), "");
    // The row stays until the call has ended.
    EXPECT_EQ(list->CallRows()->ItemCount(), 2);
}

TEST_F(frmRQ9CallListTest, ActionsAreAddedAsShownAndClearedBackToTheEmptyElement) {
    actionFile = (folder / "actions.txt").string();
    // Four entries come from this text: the blank line counts as one, and "Tow" counts although
    // nothing ends its line. The first entry is chosen on loading, so the first Add for a call
    // stores "Police called".
    std::ofstream(actionFile, std::ios::binary) << "Police called\r\nSupervisor told\r\n\r\nTow";
    Make();
    vb::VbComboBox* box = list->ActionBox();
    ASSERT_EQ(box->ListCount(), 4);
    EXPECT_EQ(box->List(1), "Supervisor told");
    EXPECT_EQ(box->List(2), "");
    EXPECT_EQ(box->List(3), "Tow");
    EXPECT_EQ(box->ListIndex(), 0);

    // No call: Add does nothing.
    Click("cmdAdd");
    EXPECT_EQ(list->ActionRows()->ItemCount(), 0);

    list->AddCallerToList("IP: 10.0.0.7", 3);
    Click("cmdAdd");
    // Typed over the chosen entry: the list shows what the call keeps.
    box->SetText("Ambulance sent");
    Click("cmdAdd");
    const frmRQ9CallList::CallEntry& entry = list->Entry(3);
    // Element 0 stays empty in both vectors and the first real action sits at index 1; the rows on
    // screen leave element 0 out. The times start at :11 because only the call itself took a
    // reading before them: the Add without a call took none.
    EXPECT_EQ(entry.Actions, (std::vector<std::string>{"", "Police called", "Ambulance sent"}));
    EXPECT_EQ(entry.ActionTimes,
              (std::vector<std::string>{"", "1/2/2026 3:04:11 AM", "1/2/2026 3:04:12 AM"}));
    EXPECT_EQ(list->ActionRows()->RowTexts(),
              (std::vector<std::string>{"Action\tTime", "Police called\t1/2/2026 3:04:11 AM",
                                        "Ambulance sent\t1/2/2026 3:04:12 AM"}));
    Click("cmdClear");
    EXPECT_EQ(list->Entry(3).Actions, std::vector<std::string>{""});
    EXPECT_EQ(list->Entry(3).ActionTimes, std::vector<std::string>{""});
    EXPECT_EQ(list->ActionRows()->ItemCount(), 0);
    EXPECT_TRUE(prompts.Messages().empty());
}

TEST_F(frmRQ9CallListTest, RemovingARowSelectsTheLastAndTheLastRowLeavesTheBoxes) {
    Make();
    for (int slot : {0, 1, 2}) {
        list->AddCallerToList("IP: 10.0.0." + std::to_string(slot), slot);
    }
    Select(0);
    journal.clear();
    // Command 4 removes the row of a slot. The selected row was slot 0 and is still there, yet the
    // selection moves to the last row, slot 2, and raises Generic 5 as a click would.
    list->UpdateCallerInList(4, 1, "");
    EXPECT_EQ(list->CallRows()->ItemKey(list->CallRows()->SelectedItem()), "Rec2");
    EXPECT_EQ(list->BoxText("txtReceived"), list->Entry(2).Received);
    EXPECT_EQ(journal, Journal{"Generic 5 0"});
    list->UpdateCallerInList(4, 0, "");
    list->UpdateCallerInList(4, 2, "");
    EXPECT_EQ(list->CallRows()->ItemCount(), 0);
    EXPECT_EQ(list->Control("Frame2")->GetWindowText(), "No Active Alarms");
    // With no row left to select, nothing refills the boxes, so they keep the details of slot 2,
    // the last call shown.
    EXPECT_EQ(list->BoxText("txtReceived"), list->Entry(2).Received);
    // The entry stays until the next call on its slot.
    EXPECT_EQ(list->Entry(1).Received, "1/2/2026 3:04:11 AM");
}

TEST_F(frmRQ9CallListTest, EveryClickThatLeavesARowSelectedStopsLiveViews) {
    Make();
    list->AddCallerToList("IP: 10.0.0.7", 0);
    list->AddCallerToList("IP: 10.0.0.8", 6);
    journal.clear();
    Select(6); // selected already
    Select(0);
    Select(0);
    // The number after the 5 is 0 for slot 6 as well, so here it is not the slot. Clicking the row
    // that is already selected counts too, hence three events for three clicks.
    EXPECT_EQ(journal, (Journal{"Generic 5 0", "Generic 5 0", "Generic 5 0"}));
    EXPECT_EQ(list->Control("Frame2")->GetWindowText(), "Alarm Info for Unknown [IP: 10.0.0.7]");
    // View Live on a pending call only stops them.
    journal.clear();
    Click("cmdView");
    EXPECT_TRUE(journal.empty()); // disabled while pending
}

TEST_F(frmRQ9CallListTest, CommentsStopAt256CharactersAndBelongToTheSelectedCall) {
    Make();
    list->AddCallerToList("IP: 10.0.0.7", 0);
    list->AddCallerToList("IP: 10.0.0.8", 1);
    Select(0);
    list->SetBoxText("txtComments", std::string(300, 'c'));
    EXPECT_EQ(list->BoxText("txtComments").size(), 256u);
    // The entry follows the box as its text changes, with no button pressed, and receives the text
    // after the cut: 300 characters go in and 256 are kept.
    EXPECT_EQ(list->Entry(0).Comments, std::string(256, 'c'));
    Select(1);
    EXPECT_EQ(list->BoxText("txtComments"), "");
    list->SetBoxText("txtIRNumber", "IR-9");
    Select(0);
    EXPECT_EQ(list->BoxText("txtIRNumber"), "");
    // Filling the boxes for slot 0 empties txtIRNumber, and that change must not be written back
    // to slot 1, the call selected before it.
    EXPECT_EQ(list->Entry(1).IRNumber, "IR-9");
}

TEST_F(frmRQ9CallListTest, ClosingOnlyHidesAndTheRowsStay) {
    Make();
    list->AddCallerToList("IP: 10.0.0.7", 0);
    Click("cmdClose");
    EXPECT_FALSE(list->IsWindowVisible());
    EXPECT_TRUE(list->Loaded());
    list->SendMessage(WM_CLOSE);
    // Unload reports that it was refused. The rows live in the window, so unloading it would lose
    // the calls still listed; showing it again brings back the same row.
    EXPECT_FALSE(list->Unload());
    EXPECT_TRUE(list->Loaded());
    EXPECT_EQ(list->TryShow().number, 0);
    EXPECT_TRUE(list->IsWindowVisible());
    EXPECT_EQ(list->CallRows()->ItemCount(), 1);
}

// The settings name the file as a Windows path; the box offers what the settings window
// lists for the same bytes: lines end at a carriage return, a line feed alone stays inside.
TEST_F(frmRQ9CallListTest, TheActionsFileTheSettingsNameIsReadAsTheSettingsWindowReadsIt) {
    // Maps the drive letter "c:" to the folder "c" below this root. It has to be in place before
    // Make, where the Windows path is opened.
    const ScopedDriveRoot root(folder);
    std::filesystem::create_directories(folder / "c" / "data");
    const std::string bytes = "Police called\rSupervisor told\r\n\r\nTow\nor not";
    std::ofstream(folder / "c" / "data" / "actions.txt", std::ios::binary) << bytes;
    actionFile = "c:\\data\\actions.txt";
    Make();
    const std::vector<std::string> expected{"Police called", "Supervisor told", "", "Tow\nor not"};
    // The same bytes go through ParseActions as well, which ties the box to that parser and not
    // merely to a list written by hand. The lone carriage return after "Police called" ends a
    // line, while the line feed in "Tow\nor not" stays inside its entry.
    ASSERT_EQ(ParseActions(bytes), expected);
    vb::VbComboBox* box = list->ActionBox();
    std::vector<std::string> offered;
    for (int i = 0; i < box->ListCount(); ++i) {
        offered.push_back(box->List(i));
    }
    EXPECT_EQ(offered, expected);
    EXPECT_EQ(box->ListIndex(), 0);
    EXPECT_TRUE(prompts.Messages().empty());
}

TEST_F(frmRQ9CallListTest, AnUnreadableActionsFileIsToldAndTheWindowStillLoads) {
    // File permissions do not stop root, so the file would be read and no message would come.
    if (::geteuid() == 0) {
        GTEST_SKIP() << "root reads any file";
    }
    actionFile = (folder / "actions.txt").string();
    std::ofstream(actionFile) << "Police called\n";
    std::filesystem::permissions(actionFile, std::filesystem::perms::none);
    Make();
    ASSERT_EQ(prompts.Messages().size(), 1u);
    // rfind with position 0 matches only at the start, so this tests the prefix and leaves the
    // system's own wording of the error open.
    EXPECT_EQ(prompts.Messages()[0].text.rfind("Form Load: ", 0), 0u);
    EXPECT_EQ(list->ActionBox()->ListCount(), 0);
    EXPECT_TRUE(list->IsWindowVisible());
}

// Sets up a picture for someone to look at; the only check is that the image was saved. Slot 0 is
// selected last so that its notes fill the boxes, next to another accepted call and one still
// pending.
TEST_F(frmRQ9CallListTest, ThreeCallsForPeople) {
    actionFile = (folder / "actions.txt").string();
    std::ofstream(actionFile, std::ios::binary) << "Police called\r\nSupervisor told\r\n";
    Make({"B-17", "Sgt Moss"});
    list->AddCallerToList("IP: 10.20.1.14", 0);
    list->UpdateCallerInList(1, 0, "V12");
    list->UpdateCallerInList(3, 0, "Receiving images");
    list->AddCallerToList("IP: 10.20.1.31", 1);
    list->UpdateCallerInList(1, 1, "BUS-7");
    list->UpdateCallerInList(3, 1, "Call accepted");
    list->AddCallerToList("IP: 10.20.1.40", 2);
    Select(1);
    Click("cmdAccept");
    Select(0);
    Click("cmdAccept");
    list->UpdateCallerInList(100, 0, "V12_20260102_030410.rqb");
    list->UpdateCallerInList(101, 0, "1/2/2026 3:02:55 AM");
    list->SetBoxText("txtIRNumber", "IR-2026-0117");
    list->SetBoxText("txtComments", "Driver pressed the panic button at the depot gate.");
    Click("cmdAdd");
    EXPECT_TRUE(list->SaveScreenshot(
        (std::filesystem::path(MOR_TEST_OUTPUT_DIR) / "rq9-call-list.png").string()));
}

} // namespace
} // namespace mor::readerctl::test
