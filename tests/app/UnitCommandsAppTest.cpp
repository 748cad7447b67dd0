// The map view's device commands as the interface unit receives them: the console runs with the
// simulated unit (the program) at the other end of a pty, and each action's commands are those
// the unit records between two markers queued around it.

#include "app/AppTestSupport.h"
#include "app/MapViewKeys.h"
#include "app/SwitcherCommandCases.h"

#include "afx/AfxTestSupport.h"
#include "console/devices/CSerialLink.h"
#include "console/devices/SendQueue.h"
#include "console/devices/SerialCommand.h"
#include "console/dialogs/maps/CSiteNumberDlg.h"
#include "console/dialogs/sites/CFixedCameraSetupDlg.h"
#include "console/document/CLocatorDoc.h"
#include "console/mapview/CLocatorView.h"
#include "console/site/CFixedCmraSite.h"
#include "console/site/CMonitorSite.h"
#include "console/site/CPTZCmraSite.h"
#include "console/site/CPlan.h"
#include "console/site/CUserSetup.h"
#include "devices/InterfaceUnitProcess.h"
#include "platform/afx/ComboBox.h"
#include "platform/afx/qt/AfxQt.h"
#include "platform/base/Format.h"

#include <algorithm>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

namespace mor::app::test {
namespace {

using namespace std::chrono_literals;
using Strings = std::vector<std::string>;

constexpr uint16_t kFixedCameraIcon = 1;
constexpr int kPlainDome = 6; // the sample's "Archive PTZ"

class UnitCommands : public AppTest {
protected:
    void SetUp() override {
        AppTest::SetUp();
        // Each macro command is one entry of the queue, so it reaches the unit in its place.
        WriteProfile("Settings", "macrodelay", 0);
        ASSERT_NO_FATAL_FAILURE(StartAsOperatorOnUnit(m_unit, {"--record", RecordPath()}));
        doc = app->SiteDocument();
        view = app->MapView();
        ASSERT_NE(view, nullptr);
    }
    void TearDown() override {
        if (view) {
            view->m_pSelectedSite = nullptr;
            view->m_pRightClickedCamera = nullptr;
        }
        AppTest::TearDown();
        m_unit.CloseInput();
        m_unit.Wait(5000ms);
    }

    std::string RecordPath() const { return (folder() / "record.txt").string(); }

    // The commands the unit has received, in order, without their times.
    Strings Recorded() const { return RecordedCommands(RecordPath()); }

    // What reaches the unit of what `action` queues: a marker goes before it and one after,
    // and the queue keeps its order, so the unit has all of it once it has the second marker.
    // The link's own traffic is left out: the answer to the unit's test frame (every 3 s) and
    // the queries it sends when the link comes up may fall between the markers on a slow run.
    Strings SentBy(const std::function<void()>& action) {
        const std::string first = Marker();
        app->LinkSendQueue().QueueSerialCommand(first);
        action();
        const std::string last = Marker();
        app->LinkSendQueue().QueueSerialCommand(last);
        EXPECT_TRUE(mor::afx::test::PumpUntil([&] { return Contains(Recorded(), last); }))
            << ::testing::PrintToString(Recorded());
        const Strings all = Recorded();
        const auto begin = std::find(all.begin(), all.end(), first);
        const auto end = std::find(all.begin(), all.end(), last);
        if (begin == all.end() || end < begin) {
            ADD_FAILURE() << "the markers came out of order";
            return {};
        }
        Strings sent;
        std::copy_if(begin + 1, end, std::back_inserter(sent),
                     [](const std::string& command) { return !LinkOwnCommand(command); });
        return sent;
    }
    static bool LinkOwnCommand(const std::string& command) {
        using namespace mor::devices;
        for (const SerialCommand& own : {TestReply, EpromVersionQuery, DateTimeQuery}) {
            if (command == own.text()) {
                return true;
            }
        }
        return false;
    }
    std::string Marker() { return mor::Format("999z%02u~", unsigned(m_nextMarker++ % 100)); }

    void Command(UINT id) { view->SendMessage(WM_COMMAND, id, 0); }
    // A monitor, multiplexer or VCR site of our own, selected as the operator's click does.
    void Select(uint16_t icon, uint16_t number, uint16_t base = 0) {
        m_site.m_Byte = 1;
        m_site.m_Word1 = icon;
        m_site.m_Word2 = number;
        m_site.m_Word3 = base;
        view->m_pSelectedSite = &m_site;
    }

    // Holds `entry` (F11 or F12) while the digits are typed on the numeric keypad.
    void Enter(Qt::Key entry, const std::string& digits) { TypeNumber(*view, entry, digits); }

    // A fixed camera of ours on the current map, filed as its setup dialog files one: its
    // words give its macro (+ 1) and its receiver (+ 2).
    CFixedCmraSite* AddCamera(uint16_t number, uint16_t macroWord, uint16_t receiverWord) {
        CPlan* map = doc->m_pCurrentMap;
        auto* camera =
            new CFixedCmraSite(CPoint(200, 200 + number), "Fixed Camera", kFixedCameraIcon, number,
                               map->m_String2, "Added", "ADDED", 0, 0, CFixedCmraSite::kTypeTag);
        camera->SetWord(macroWord, 0);
        camera->SetWord(receiverWord, 1);
        CLocatorDoc::CollectionChange change(*doc);
        doc->m_Cameras.SetAt(number, camera);
        map->m_SiteList.AddTail(camera);
        return camera;
    }

    // Site Select on monitor `monitor` with `camera` right-clicked.
    Strings SiteSelect(CSite* camera, uint16_t monitor) {
        return SentBy([&] {
            Select(kMonitorIcon, monitor);
            view->m_pRightClickedCamera = camera;
            Command(CLocatorView::ID_SITE_SELECT);
        });
    }

    InterfaceUnitProcess m_unit;
    CLocatorDoc* doc = nullptr;
    CLocatorView* view = nullptr;
    CMonitorSite m_site;
    unsigned m_nextMarker = 0;
};

TEST_F(UnitCommands, SwitcherMonitorMultiplexerAndVcrCommandsReachTheUnit) {
    for (const SwitcherCommandCase& c : SwitcherCommandCases()) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(SentBy([&] {
                      Select(c.icon, c.number, c.base);
                      Command(c.id);
                  }),
                  c.sent);
    }
}

TEST_F(UnitCommands, SiteSelectCallsThroughTheCameraTableWithTheMacro) {
    // Camera 2 through receiver 20 (address 19) with macro 1, "Lobby to Mon 1".
    auto* camera = dynamic_cast<CFixedCmraSite*>(doc->m_Cameras.Get(2));
    ASSERT_NE(camera, nullptr);
    {
        CLocatorDoc::CollectionChange change(*doc);
        camera->SetWord(2, 0);
        camera->SetWord(22, 1);
    }
    EXPECT_EQ(SiteSelect(camera, 2), (Strings{"019#01~", "001R01~", "001M02~"}));
    // Camera 4 has neither: its own number is the address.
    EXPECT_EQ(SiteSelect(dynamic_cast<CSite*>(doc->m_Cameras.Get(4)), 3), Strings{"004#02~"});
}

TEST_F(UnitCommands, NumbersTheUserMayNotUseSendAndSelectNothing) {
    AddCamera(42, 1, 2);
    ASSERT_FALSE(app->CurrentUser()->m_Cameras.Contains("42"));
    struct Case {
        const char* name;
        Qt::Key entry;
        const char* digits;
        Strings sent;
        int selected; // the camera selected, -1 none
    };
    const Case cases[] = {
        {"camera 3, which the user may see", Qt::Key_F11, "3", {"003#00~"}, 3},
        {"camera 42, which the user may not see", Qt::Key_F11, "42", {}, -1},
        {"alarm 9999, beyond the state table", Qt::Key_F12, "9999", {}, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        view->Deselect();
        EXPECT_EQ(SentBy([&] { Enter(c.entry, c.digits); }), c.sent);
        EXPECT_EQ(view->m_pSelectedSite ? int(view->m_pSelectedSite->m_Word2) : -1, c.selected);
    }
}

TEST_F(UnitCommands, ClearSetupResetsAPlainDomeOnlyWhenConfirmed) {
    auto* dome = dynamic_cast<CPTZCmraSite*>(doc->m_Cameras.Get(kPlainDome));
    ASSERT_NE(dome, nullptr);
    ASSERT_NE(dome->m_Word1, CPTZCmraSite::kHelixDomeIcon);
    // The operator calls the dome up by its number.
    EXPECT_EQ(SentBy([&] { Enter(Qt::Key_F11, "6"); }), Strings{"006#00~"});
    ASSERT_EQ(doc->m_pLiveCamera, dome);
    // A factory reset is programming mode's.
    EnterProgrammingMode();

    prompts->AnswerMessageBox(IDCANCEL);
    EXPECT_EQ(SentBy([&] { Command(CLocatorView::ID_CLEAR_SETUP); }), Strings{});
    prompts->AnswerMessageBox(IDOK);
    EXPECT_EQ(SentBy([&] { Command(CLocatorView::ID_CLEAR_SETUP); }), Strings{"006M00~"});
    EXPECT_EQ(dome->m_Word4, 1);
}

TEST_F(UnitCommands, ARenumberedCameraTakesItsRouteAndMacroAlongAndLeavesNoneBehind) {
    // Camera 12 through receiver 30 (address 29) with macro 2, "Night mode".
    CFixedCmraSite* camera = AddCamera(12, 3, 32);
    ASSERT_TRUE(doc->SaveIconicFile());
    EXPECT_EQ(SiteSelect(camera, 2), (Strings{"029#01~", "A01U00~"}));

    app->SetProgrammingMode(1);
    view->m_pSelectedSite = camera;
    prompts->AnswerModal([](CDialog& dialog) {
        ASSERT_EQ(dialog.GetTemplateId(), CSiteNumberDlg::IDD);
        auto* numbers = dialog.GetDlgItem<CComboBox>(CSiteNumberDlg::IDC_NUMBERS);
        ASSERT_NE(numbers, nullptr);
        EXPECT_LT(numbers->FindStringExact(-1, "12"), 0) << "its own number is taken";
        numbers->SetCurSel(numbers->FindStringExact(-1, "40"));
        dialog.SendMessage(WM_COMMAND, IDOK);
    });
    Command(CLocatorView::ID_SITE_RENUMBER);
    app->SetProgrammingMode(0);
    EXPECT_EQ(camera->m_Word2, 40);
    EXPECT_EQ(doc->m_Cameras.Get(40), camera);
    EXPECT_EQ(doc->m_Cameras.Get(12), nullptr);

    // Saved: the file read again holds it under 40 only, with its words.
    {
        CLocatorDoc reread;
        reread.m_strUserFile = doc->m_strUserFile;
        reread.m_strDataFile = doc->m_strDataFile;
        reread.m_str3rdFile = doc->m_str3rdFile;
        ASSERT_TRUE(reread.OnOpenDocument(doc->m_strDataFile));
        EXPECT_EQ(reread.m_Cameras.Get(12), nullptr);
        auto* saved = dynamic_cast<CFixedCmraSite*>(reread.m_Cameras.Get(40));
        ASSERT_NE(saved, nullptr);
        EXPECT_EQ(saved->GetWord(0), 3);
        EXPECT_EQ(saved->GetWord(1), 32);
    }

    // Called up under 40 it goes its own way with its own macro.
    EXPECT_EQ(SiteSelect(camera, 2), (Strings{"029#01~", "A01U00~"}));
    // A new camera placed at 12 through its setup dialog has neither: its own number, no
    // macro.
    prompts->AnswerModal([&](CDialog& dialog) {
        ASSERT_EQ(dialog.GetTemplateId(), CFixedCameraSetupDlg::IDD);
        auto* numbers = dialog.GetDlgItem<CComboBox>(CFixedCameraSetupDlg::IDC_CAMERA);
        numbers->SetCurSel(12);
        dialog.SendMessage(WM_COMMAND, MAKEWPARAM(CFixedCameraSetupDlg::IDC_CAMERA, CBN_SELCHANGE),
                           0);
        dialog.SendMessage(WM_COMMAND, MAKEWPARAM(CFixedCameraSetupDlg::IDC_CAMERA, CBN_SELENDOK),
                           0);
        dialog.SetDlgItemText(CFixedCameraSetupDlg::IDC_DESCRIPTION, "Back door");
        // OK pressed on the button itself: Enter in the text boxes only moves on.
        dialog.GetDlgItem(IDOK)->SetFocus();
        prompts->AnswerMessageBox(IDYES);
        dialog.SendMessage(WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
    });
    app->SetProgrammingMode(1);
    ASSERT_EQ(doc->PlaceIconOnMap(nullptr, 300, 420, kFixedCameraIcon, 1), 1)
        << ::testing::PrintToString(prompts->Texts());
    app->SetProgrammingMode(0);
    auto* newcomer = dynamic_cast<CFixedCmraSite*>(doc->m_Cameras.Get(12));
    ASSERT_NE(newcomer, nullptr);
    ASSERT_NE(newcomer, camera);
    EXPECT_EQ(SiteSelect(newcomer, 2), Strings{"012#01~"});
    EXPECT_EQ(SiteSelect(camera, 3), (Strings{"029#02~", "A01U00~"}));
}

} // namespace
} // namespace mor::app::test
