// Shunt, Arm and Stand By sent to the map view of the running console on the sample site: the
// selected contact's state bits, the shunted and acknowledged counters, the active list, the
// selection and the activity log, and the enabling of the menu items.

#include "app/AppTestSupport.h"

#include "console/devices/AlarmState.h"
#include "console/dialogs/alarms/CAlarmGroupsDlg.h"
#include "console/dialogs/memo/CMemoDlg.h"
#include "console/document/CLocatorDoc.h"
#include "console/mapview/AlarmCounters.h"
#include "console/mapview/CLocatorView.h"
#include "console/netlink/MasterLink.h"
#include "console/services/AppFlags.h"
#include "console/site/CAlarmSite.h"
#include "console/site/CAuxSite.h"
#include "platform/afx/CmdUI.h"
#include "platform/afx/ListBox.h"
#include "platform/win/CriticalSection.h"

#include <string>

namespace mor::app::test {
namespace {

namespace AlarmState = mor::devices::AlarmState;

// The sample's alarm 1, "Lobby door opened. Check camera 1.", shunt level 1 like "oper".
constexpr int kLobbyDoor = 1;
// The activity log puts this text after a tab, as in "ALARM 1 Shunted" followed by the name, and
// the instructions memo shows the same text. The expected strings are compared whole, so it must
// match the sample site to the letter.
constexpr const char* kLobbyName = "Lobby door opened. Check camera 1.";

// Records what an update handler decided.
class RecordingCmdUI : public CCmdUI {
public:
    // The base class's Enable is not called, so the flag that tells DoUpdate a handler has decided
    // must be set here. `enabled` starts false, so a command whose handler never calls Enable
    // reads as disabled too.
    void Enable(BOOL bOn) override {
        enabled = bOn != FALSE;
        m_bEnableChanged = TRUE;
    }
    bool enabled = false;
};

// Commands go through the view's own message handling, not through direct calls. Each test puts a
// state word in place, sends the command, then compares the word, the counters, the active list
// and the new log lines.
class ArmingCommands : public AppTest {
protected:
    void SetUp() override {
        AppTest::SetUp();
        // A fatal failure inside a helper only returns from that helper. The wrapper also ends
        // SetUp, so the view and site pointers are not fetched from a console that never came up.
        ASSERT_NO_FATAL_FAILURE(StartAsOperatorOnSampleSite());
        view = app->MapView();
        ASSERT_NE(view, nullptr);
        lobby = dynamic_cast<CAlarmSite*>(app->SiteDocument()->m_AlarmSites.Get(kLobbyDoor));
        ASSERT_NE(lobby, nullptr);
        // Its map in sight from the start, as the operator sees the contact he commands.
        SelectOnItsMap(lobby);
        // The map stays up but nothing is selected, so a test starts without a target until it
        // selects one itself or through Send.
        view->Deselect();
        // Both counters start from zero so that the tests can compare exact values: one shunt must
        // read 1, and the arm after it 0 again.
        NoOfShuntedAlarms().store(0);
        NoOfAckedAlarms().store(0);
    }

    // Replaces the whole word; the old value passed to the lambda is ignored. Tests that need a
    // matching shunted count or an entry in the active list set those separately, because a word
    // stored this way has not gone through a command.
    void SetState(uint32_t word) {
        app->AlarmStates().Update(kLobbyDoor, [word](uint32_t) { return word; });
    }
    uint32_t State() const { return app->AlarmStates().Get(kLobbyDoor).value(); }
    // The lock is held until the answer has been computed, as the active list is shared data
    // guarded by AlarmLock.
    bool Listed() const {
        mor::win::CSingleLock lock(AlarmLock());
        return app->SiteDocument()->IsActiveAlarm(static_cast<uint16_t>(kLobbyDoor)) == 1;
    }
    // The command sent to the view with the lobby door selected; the activity lines it wrote.
    std::vector<std::string> Send(UINT id) {
        // Selected anew for every command, since shunt and arm drop the selection; a second Send
        // would otherwise have no target.
        SelectOnItsMap(lobby);
        const size_t before = ActivityLines(*app->SiteDocument()).size();
        // SendMessage returns only after the handler has run, so the log can be read straight
        // afterwards without waiting.
        view->SendMessage(WM_COMMAND, id, 0);
        const std::vector<std::string> all = ActivityLines(*app->SiteDocument());
        // Only the lines added by this command are returned: with 5 lines before and 7 after, the
        // last two. If the log became shorter, say 3 lines, min picks 3 and the result is empty
        // instead of starting past the end.
        return {all.begin() + static_cast<std::ptrdiff_t>(std::min(before, all.size())), all.end()};
    }
    // Asks the view's update handler about the current selection and does not select anything
    // itself, unlike Send. FALSE tells DoUpdate not to disable the item on its own when no handler
    // exists.
    bool Enabled(UINT id) {
        RecordingCmdUI ui;
        ui.m_nID = id;
        ui.DoUpdate(view, FALSE);
        return ui.enabled;
    }

    // Both pointers are borrowed from the running application and its document; the fixture never
    // deletes them.
    CLocatorView* view = nullptr;
    CAlarmSite* lobby = nullptr;
};

// Follows one contact through a full round. The active bit survives the shunt, and that is what
// lets the arm put the alarm back on the list instead of merely quieting the contact.
TEST_F(ArmingCommands, ShuntTakesAPendingAlarmOffTheListAndArmPutsItBack) {
    SetState(AlarmState::Active);
    app->AddActiveAlarm(kLobbyDoor);
    ASSERT_TRUE(Listed());

    EXPECT_EQ(Send(CLocatorView::ID_ALARM_SHUNT),
              (std::vector<std::string>{std::string("ALARM 1 Shunted\t") + kLobbyName}));
    // The shunt bit is added to the active bit and does not replace it.
    EXPECT_EQ(State(), AlarmState::Active | AlarmState::Shunted);
    EXPECT_EQ(NoOfShuntedAlarms().load(), 1);
    EXPECT_FALSE(Listed());
    EXPECT_EQ(view->m_pSelectedSite, nullptr);

    EXPECT_EQ(Send(CLocatorView::ID_ALARM_ARM),
              (std::vector<std::string>{std::string("ALARM 1 Armed\t") + kLobbyName}));
    EXPECT_EQ(State(), AlarmState::Active);
    EXPECT_EQ(NoOfShuntedAlarms().load(), 0);
    EXPECT_TRUE(Listed());
    EXPECT_EQ(view->m_pSelectedSite, nullptr);
}

// Starts from a quiet contact. The final word is exactly the standby bit, so the shunt bit must be
// gone and the count must fall from 1 to 0, without an arm in between.
TEST_F(ArmingCommands, StandByOfAShuntedAlarmLiftsTheShunt) {
    SetState(0);
    Send(CLocatorView::ID_ALARM_SHUNT);
    ASSERT_EQ(NoOfShuntedAlarms().load(), 1);
    EXPECT_EQ(Send(CLocatorView::ID_ALARM_STANDBY),
              (std::vector<std::string>{std::string("ALARM 1 Standbyed\t") + kLobbyName}));
    EXPECT_EQ(State(), AlarmState::Standby);
    EXPECT_EQ(NoOfShuntedAlarms().load(), 0);
}

// The message is sent directly because Send would select the lobby door first and defeat the test.
TEST_F(ArmingCommands, NothingHappensWithoutASelectedContact) {
    SetState(AlarmState::Active);
    view->Deselect();
    const size_t before = ActivityLines(*app->SiteDocument()).size();
    view->SendMessage(WM_COMMAND, CLocatorView::ID_ALARM_SHUNT, 0);
    EXPECT_EQ(State(), AlarmState::Active);
    EXPECT_EQ(NoOfShuntedAlarms().load(), 0);
    EXPECT_EQ(ActivityLines(*app->SiteDocument()).size(), before);
}

TEST_F(ArmingCommands, TheMenuItemsFollowTheSelectedContactsState) {
    struct Case {
        const char* name;
        uint32_t word;
        bool shunt;
        bool arm;
        bool standBy;
    };
    // Each row gives a word and the three expected answers. A shunted contact, for example, cannot
    // be shunted again but can be armed or put on stand by, while a quiet one has nothing for Arm
    // to lift. A status contact takes none of the three commands.
    const Case cases[] = {
        {"quiet", 0, true, false, true},
        {"active", AlarmState::Active, true, false, false},
        {"shunted", AlarmState::Shunted, false, true, true},
        {"standby", AlarmState::Standby, true, true, false},
        {"trouble", AlarmState::Trouble, false, false, true},
        {"status contact", AlarmState::StatusContact, false, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SetState(c.word);
        // Enabled looks at the view's selection, so the contact has to be selected before the
        // three questions are asked.
        SelectOnItsMap(lobby);
        EXPECT_EQ(Enabled(CLocatorView::ID_ALARM_SHUNT), c.shunt);
        EXPECT_EQ(Enabled(CLocatorView::ID_ALARM_ARM), c.arm);
        EXPECT_EQ(Enabled(CLocatorView::ID_ALARM_STANDBY), c.standBy);
    }
    view->Deselect();
    EXPECT_FALSE(Enabled(CLocatorView::ID_ALARM_SHUNT));
    EXPECT_FALSE(Enabled(CLocatorView::ID_ALARM_ARM));
    EXPECT_FALSE(Enabled(CLocatorView::ID_ALARM_STANDBY));
}

// The sample's group 2, "Offices", holds alarm 1 and alarm 3, "Meeting room window.".
constexpr int kMeetingRoom = 3;
constexpr const char* kMeetingName = "Meeting room window.";
// The spaces, the tab and the line break belong to the text, which is compared character by
// character.
constexpr const char* kGroupShuntQuestion =
    "Warning! This Command Will Shunt   \t\nThe Entire Group Of Alarms! Proceed?";

// The lobby door is the selected contact and the meeting room the other member of its group. Only
// the other member's word varies, which shows how the group command treats each kind of member.
TEST_F(ArmingCommands, GroupShuntAsksFirstAndPassesOverAPendingMember) {
    struct Case {
        const char* name;
        int answer;
        uint32_t meeting; // the other member's word before
        uint32_t meetingAfter;
        std::vector<std::string> lines;
        int shunted;
        int acked;
    };
    const uint32_t active = AlarmState::Active;
    const uint32_t acked = AlarmState::Active | AlarmState::Acknowledged;
    // In the second row the meeting room loses its acknowledged bit and gains the shunt bit, so
    // the acknowledged count goes from 1 to 0 and the shunted count, with the lobby door, reaches
    // 2. In the third it is active but not acknowledged, so it keeps its word and only the lobby
    // door counts.
    const Case cases[] = {
        {"answered no", IDNO, acked, acked, {}, 0, 1},
        {"an acknowledged member is shunted",
         IDYES,
         acked,
         AlarmState::Active | AlarmState::Shunted,
         {std::string("ALARM 1 Shunted\t") + kLobbyName,
          std::string("ALARM 3 Shunted\t") + kMeetingName},
         2,
         0},
        {"a pending member stays as it is",
         IDYES,
         active,
         active,
         {std::string("ALARM 1 Shunted\t") + kLobbyName},
         1,
         0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // An earlier row may have left the lobby door shunted, so its word and both counters are
        // set again on each pass.
        SetState(0);
        app->AlarmStates().Store(kMeetingRoom, c.meeting);
        NoOfShuntedAlarms().store(0);
        // The count has to agree with the word just stored, or the expected decrease to 0 could
        // not be seen.
        NoOfAckedAlarms().store((c.meeting & AlarmState::Acknowledged) ? 1 : 0);
        // The answer must be queued before Send, because the question comes up while the command
        // is still being handled.
        prompts->AnswerMessageBox(c.answer);
        EXPECT_EQ(Send(CLocatorView::ID_ALARM_GROUP_SHUNT), c.lines);
        EXPECT_EQ(prompts->Texts().back(), kGroupShuntQuestion);
        EXPECT_EQ(app->AlarmStates().Get(kMeetingRoom).value(), c.meetingAfter);
        EXPECT_EQ(State(), c.answer == IDYES ? AlarmState::Shunted : 0u);
        EXPECT_EQ(NoOfShuntedAlarms().load(), c.shunted);
        EXPECT_EQ(NoOfAckedAlarms().load(), c.acked);
    }
}

// Arming the group also ends the meeting room's stand by, bringing its word to 0, yet no line is
// logged for it because it was not shunted.
TEST_F(ArmingCommands, GroupArmRecordsTheShuntedMembersOnlyAndListsTheStillActiveOnesAgain) {
    SetState(AlarmState::Active | AlarmState::Shunted);
    app->AlarmStates().Store(kMeetingRoom, AlarmState::Standby);
    NoOfShuntedAlarms().store(1);
    EXPECT_EQ(Send(CLocatorView::ID_ALARM_GROUP_ARM),
              (std::vector<std::string>{std::string("ALARM 1 Armed\t") + kLobbyName}));
    EXPECT_EQ(State(), AlarmState::Active);
    EXPECT_TRUE(Listed());
    EXPECT_EQ(app->AlarmStates().Get(kMeetingRoom).value(), 0u);
    EXPECT_EQ(NoOfShuntedAlarms().load(), 0);
}

TEST_F(ArmingCommands, ListGroupAndInstructionsShowTheContactsTexts) {
    std::vector<std::string> lines;
    // The callback runs while Send is still inside the modal dialog. It copies the lines out
    // first, as the list box belongs to the dialog, and then ends it so that the command can
    // return.
    prompts->AnswerModal([&](CDialog& dialog) {
        auto* list = dialog.GetDlgItem<CListBox>(CAlarmGroupsDlg::IDC_LIST);
        ASSERT_NE(list, nullptr);
        for (int i = 0; i < list->GetCount(); ++i) {
            lines.push_back(list->GetText(i));
        }
        dialog.EndDialog(IDOK);
    });
    EXPECT_TRUE(Send(CLocatorView::ID_ALARM_LIST_GROUP).empty());
    // A heading for the group comes first, then one line for each member, then an empty line that
    // closes the group.
    EXPECT_EQ(lines,
              (std::vector<std::string>{"Group # 2 Offices", std::string("Alarm 1\t") + kLobbyName,
                                        std::string("Alarm 3\t") + kMeetingName, ""}));

    std::string subject;
    std::string text;
    prompts->AnswerModal([&](CDialog& dialog) {
        // The cast to a reference throws if some other dialog comes up, so a wrong dialog cannot
        // pass unnoticed.
        subject = dynamic_cast<CMemoDlg&>(dialog).m_strSubject;
        text = dialog.GetDlgItemText(CMemoDlg::IDC_TEXT);
        dialog.EndDialog(IDOK);
    });
    Send(CLocatorView::ID_ALARM_INSTRUCTIONS);
    EXPECT_EQ(subject, "Instructions");
    EXPECT_EQ(text, kLobbyName);
    EXPECT_EQ(view->m_pSelectedSite, lobby) << "the selection stays";
}

// The picture number sits in the high byte of the site's second word. For icon 61 the word goes
// from 0x0401 to 0x0101, for icon 68 from 0x0201 to 0x0301; the low byte must stay 0x01.
TEST_F(ArmingCommands, ClearAllAlarmsRestsTheAccessImagesAndStartsTheAlarmsOver) {
    struct Image {
        uint16_t site;
        uint16_t icon;
        int before;
        int after;
    };
    // The sample's two auxiliary sites, given icons whose picture follows a status contact,
    // then one that does not.
    const Image images[] = {{0, 61, 4, 1}, {1, 68, 2, 3}};
    for (const Image& image : images) {
        auto* site = dynamic_cast<CAuxSite*>(app->SiteDocument()->m_AuxSites.Get(image.site));
        ASSERT_NE(site, nullptr);
        site->m_Word1 = image.icon;
        site->m_Words[1] = static_cast<uint16_t>((image.before << 8) | 0x01);
    }
    SetState(AlarmState::Active);
    app->AddActiveAlarm(kLobbyDoor);
    // Cleared beforehand so that the flag found set afterwards was set after this point.
    ClearAppFlags(AppFlag::RepaintView);
    view->SendMessage(WM_COMMAND, CLocatorView::ID_CLEAR_ALL_ALARMS, 0);
    for (const Image& image : images) {
        SCOPED_TRACE(image.icon);
        const auto* site = dynamic_cast<CAuxSite*>(app->SiteDocument()->m_AuxSites.Get(image.site));
        EXPECT_EQ(site->m_Words[1], (image.after << 8) | 0x01);
    }
    EXPECT_FALSE(Listed());
    EXPECT_TRUE(TestAppFlags(AppFlag::RepaintView));
    EXPECT_EQ(ActivityLines(*app->SiteDocument()).back(), "Clear all alarms");
}

// Derives from AppTest directly, since the other fixture's SetUp would already have started the
// standalone build.
class ArmingOnTheMaster : public AppTest {};

// The master relays acknowledges only: a relayed shunt would reach its slaves as trouble.
TEST_F(ArmingOnTheMaster, NeitherAShuntNorAnArmIsRelayedToTheSlaves) {
    WriteSite();
    WriteProfile("Network", "ListenPort", 0);
    WriteProfile("Network", "0", "127.0.0.1");
    LogInAs("oper", "watch");
    ASSERT_TRUE(Start(Build::Master));
    ASSERT_TRUE(MasterNetRunning());
    CLocatorView* view = app->MapView();
    ASSERT_NE(view, nullptr);
    auto* lobby = dynamic_cast<CAlarmSite*>(app->SiteDocument()->m_AlarmSites.Get(kLobbyDoor));
    ASSERT_NE(lobby, nullptr);
    // The queue length is compared with this starting value, so entries queued during start-up do
    // not matter.
    const size_t before = AlarmQueueEntries().size();
    for (UINT id : {CLocatorView::ID_ALARM_SHUNT, CLocatorView::ID_ALARM_ARM}) {
        // The shunt drops the selection, so the arm in the second pass needs the contact selected
        // again.
        SelectOnItsMap(lobby);
        view->SendMessage(WM_COMMAND, id, 0);
    }
    EXPECT_EQ(app->AlarmStates().Get(kLobbyDoor).value() & AlarmState::Shunted, 0u);
    EXPECT_EQ(AlarmQueueEntries().size(), before);
    EXPECT_EQ(Stop(), 0);
}

} // namespace
} // namespace mor::app::test
