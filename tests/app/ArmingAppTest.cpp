// Shunt, Arm and Stand By sent to the map view of the running console on the sample site: the
// selected contact's state bits, the shunted and acknowledged counters, the active list, the
// selection and the activity log, and the enabling of the menu items.

#include "app/AppTestSupport.h"

#include "console/devices/AlarmState.h"
#include "console/document/CLocatorDoc.h"
#include "console/mapview/AlarmCounters.h"
#include "console/mapview/CLocatorView.h"
#include "console/site/CAlarmSite.h"
#include "platform/afx/CmdUI.h"
#include "platform/win/CriticalSection.h"

#include <string>

namespace mor::app::test {
namespace {

namespace AlarmState = mor::devices::AlarmState;

// The sample's alarm 1, "Lobby door opened. Check camera 1.", shunt level 1 like "oper".
constexpr int kLobbyDoor = 1;
constexpr const char* kLobbyName = "Lobby door opened. Check camera 1.";

// Records what an update handler decided.
class RecordingCmdUI : public CCmdUI {
public:
    void Enable(BOOL bOn) override {
        enabled = bOn != FALSE;
        m_bEnableChanged = TRUE;
    }
    bool enabled = false;
};

class ArmingCommands : public AppTest {
protected:
    void SetUp() override {
        AppTest::SetUp();
        ASSERT_NO_FATAL_FAILURE(StartAsOperatorOnSampleSite());
        view = app->MapView();
        ASSERT_NE(view, nullptr);
        lobby = dynamic_cast<CAlarmSite*>(app->m_pDoc->m_AlarmSites.Get(kLobbyDoor));
        ASSERT_NE(lobby, nullptr);
        NoOfShuntedAlarms.store(0);
        NoOfAckedAlarms.store(0);
    }

    void SetState(uint32_t word) {
        app->AlarmStates().Update(kLobbyDoor, [word](uint32_t) { return word; });
    }
    uint32_t State() const { return app->AlarmStates().Get(kLobbyDoor).value(); }
    bool Listed() const {
        mor::win::CSingleLock lock(AlarmLock());
        return app->m_pDoc->IsActiveAlarm(static_cast<uint16_t>(kLobbyDoor)) == 1;
    }
    // The command sent to the view with the lobby door selected; the activity lines it wrote.
    std::vector<std::string> Send(UINT id) {
        view->Select(lobby);
        const size_t before = ActivityLines(*app->m_pDoc).size();
        view->SendMessage(WM_COMMAND, id, 0);
        const std::vector<std::string> all = ActivityLines(*app->m_pDoc);
        return {all.begin() + static_cast<std::ptrdiff_t>(std::min(before, all.size())), all.end()};
    }
    bool Enabled(UINT id) {
        RecordingCmdUI ui;
        ui.m_nID = id;
        ui.DoUpdate(view, FALSE);
        return ui.enabled;
    }

    CLocatorView* view = nullptr;
    CAlarmSite* lobby = nullptr;
};

TEST_F(ArmingCommands, ShuntTakesAPendingAlarmOffTheListAndArmPutsItBack) {
    SetState(AlarmState::Active);
    app->AddActiveAlarm(kLobbyDoor);
    ASSERT_TRUE(Listed());

    EXPECT_EQ(Send(CLocatorView::ID_ALARM_SHUNT),
              (std::vector<std::string>{std::string("ALARM 1 Shunted\t") + kLobbyName}));
    EXPECT_EQ(State(), AlarmState::Active | AlarmState::Shunted);
    EXPECT_EQ(NoOfShuntedAlarms.load(), 1);
    EXPECT_FALSE(Listed());
    EXPECT_EQ(view->m_pSelectedSite, nullptr);

    EXPECT_EQ(Send(CLocatorView::ID_ALARM_ARM),
              (std::vector<std::string>{std::string("ALARM 1 Armed\t") + kLobbyName}));
    EXPECT_EQ(State(), AlarmState::Active);
    EXPECT_EQ(NoOfShuntedAlarms.load(), 0);
    EXPECT_TRUE(Listed());
    EXPECT_EQ(view->m_pSelectedSite, nullptr);
}

TEST_F(ArmingCommands, StandByOfAShuntedAlarmLiftsTheShunt) {
    SetState(0);
    Send(CLocatorView::ID_ALARM_SHUNT);
    ASSERT_EQ(NoOfShuntedAlarms.load(), 1);
    EXPECT_EQ(Send(CLocatorView::ID_ALARM_STANDBY),
              (std::vector<std::string>{std::string("ALARM 1 Standbyed\t") + kLobbyName}));
    EXPECT_EQ(State(), AlarmState::Standby);
    EXPECT_EQ(NoOfShuntedAlarms.load(), 0);
}

TEST_F(ArmingCommands, NothingHappensWithoutASelectedContact) {
    SetState(AlarmState::Active);
    view->Deselect();
    const size_t before = ActivityLines(*app->m_pDoc).size();
    view->SendMessage(WM_COMMAND, CLocatorView::ID_ALARM_SHUNT, 0);
    EXPECT_EQ(State(), AlarmState::Active);
    EXPECT_EQ(NoOfShuntedAlarms.load(), 0);
    EXPECT_EQ(ActivityLines(*app->m_pDoc).size(), before);
}

TEST_F(ArmingCommands, TheMenuItemsFollowTheSelectedContactsState) {
    struct Case {
        const char* name;
        uint32_t word;
        bool shunt;
        bool arm;
        bool standBy;
    };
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
        view->Select(lobby);
        EXPECT_EQ(Enabled(CLocatorView::ID_ALARM_SHUNT), c.shunt);
        EXPECT_EQ(Enabled(CLocatorView::ID_ALARM_ARM), c.arm);
        EXPECT_EQ(Enabled(CLocatorView::ID_ALARM_STANDBY), c.standBy);
    }
    view->Deselect();
    EXPECT_FALSE(Enabled(CLocatorView::ID_ALARM_SHUNT));
    EXPECT_FALSE(Enabled(CLocatorView::ID_ALARM_ARM));
    EXPECT_FALSE(Enabled(CLocatorView::ID_ALARM_STANDBY));
}

} // namespace
} // namespace mor::app::test
