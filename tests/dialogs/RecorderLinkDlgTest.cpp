// The recorder-link window with a stand-in control served under the reader control's class
// identifier: what each Connect result leaves, the screen-mode buttons, the timed plays from
// the console's clock, the camera index, closing while connected and while connecting, a call
// the control refuses, a window without its control, and the control's link ending.

#include "FakeVidmoraControl.h"
#include "afx/AfxTestSupport.h"
#include "support/FakeConsoleServices.h"
#include "win/ScopedTempDir.h"

#include "console/dialogs/recorders/CRecorderLinkDlg.h"
#include "console/dialogs/recorders/RecorderButtonBitmaps.h"
#include "console/services/LogFile.h"
#include "console/site/CFixedCmraSite.h"
#include "console/site/CSiteList.h"
#include "console/site/CVorn.h"
#include "platform/afx/ControlContainer.h"
#include "platform/afx/Resources.h"
#include "platform/afx/ScriptedPrompts.h"
#include "platform/afx/qt/AfxQt.h"
#include "platform/afx/qt/Controls.h"
#include "platform/base/Format.h"

#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace {

using Dlg = CRecorderLinkDlg;

// Stands in for the map view: it keeps the close requests it gets.
class ViewStandIn : public CDialog {
public:
    // The close request carries the window's pointer in WPARAM. It is kept for comparison and the
    // window is not closed here, so the tests can go on looking at it.
    ViewStandIn() : CDialog(Template()) {
        MapMessageFn(Dlg::WM_RECORDER_WND_CLOSED, [this](WPARAM w, LPARAM) {
            m_closeRequests.push_back(reinterpret_cast<Dlg*>(w));
            return LRESULT(0);
        });
        MapMessageFn(kMarker, [this](WPARAM, LPARAM) {
            ++m_markers;
            return LRESULT(0);
        });
    }
    static const DialogTemplate& Template() {
        static const DialogTemplate kTemplate{.id = 1, .caption = "View", .cx = 50, .cy = 50};
        return kTemplate;
    }
    // Every message posted before it has arrived once it has.
    void Settle() {
        const int before = m_markers;
        PostMessage(kMarker, 0, 0);
        mor::afx::test::PumpUntil([&] { return m_markers > before; });
    }
    static constexpr UINT kMarker = WM_APP + 9;
    int m_markers = 0;
    std::vector<Dlg*> m_closeRequests;
};

// The tests open the recorder window over a fake control and judge it by three traces: the calls
// the control recorded, the messages in prompts, and the log file in a temporary folder. Events
// and re-entrant calls are played through the fake's hooks.
class RecorderLinkDlgTest : public ::testing::Test {
protected:
    // The control class is registered before a window is opened, since Open expects the control
    // right after Create. The camera sits at index 5 of the linked cameras, the same as its
    // recorder input, with null in the five places before it.
    void SetUp() override {
        mor::afx::test::EnsureQtApp();
        AfxEnableControlContainer();
        FakeVidmoraControl::Register();
        LogFile::SetPath(logFolder.path() / "logfile.txt");
        ASSERT_TRUE(view.Create());
        recorder.m_String3 = "10.0.0.7";
        recorder.m_String4 = "Main Vorn";
        camera.m_nRecorderInput = 5;
        camera.m_String3 = "Gate";
        camera.m_String2 = "Ground Floor";
        recorder.m_LinkedCameras = {nullptr, nullptr, nullptr, nullptr, nullptr, &camera};
    }
    // Runs before the fixture's members are destroyed, so the log is turned away from the
    // temporary folder before logFolder goes.
    void TearDown() override {
        FakeVidmoraControl::Revoke();
        mor::afx::SetActiveXHost(nullptr);
        LogFile::SetPath({});
    }
    // The log file's lines, without their stamps ("%b %d %H:%M:%S ").
    std::vector<std::string> LogLines() const {
        std::ifstream in(LogFile::Path(), std::ios::binary);
        std::vector<std::string> lines;
        for (std::string line; std::getline(in, line);) {
            if (!line.empty() && line.back() == '\r') {
                line.pop_back();
            }
            // A stamp such as "Mar 01 00:05:00 " is 3+1+2+1+8+1 = 16 characters, the blank at its
            // end included. A line of 16 characters or fewer is kept whole.
            lines.push_back(line.size() > 16 ? line.substr(16) : line);
        }
        return lines;
    }
    static std::string NoteText(Dlg& window) {
        CWnd* note = window.GetDlgItem(Dlg::IDC_NO_CONTROL);
        return note && note->IsWindowVisible() ? note->GetWindowText() : std::string();
    }

    // Creates the window without connecting it. The host is filled in after Create, and control is
    // the fake made last, so a test that wants a certain Connect result must set it between Open
    // and ConnectToRecorder.
    std::unique_ptr<Dlg> Open() {
        auto window = std::make_unique<Dlg>(services, &view, &recorder);
        EXPECT_TRUE(window->Create());
        window->m_strHost = recorder.GetAddress();
        control = FakeVidmoraControl::Last();
        return window;
    }
    std::vector<std::string> Calls() const {
        return control ? control->m_calls : std::vector<std::string>{};
    }
    // The calls made since `from`.
    std::vector<std::string> CallsSince(std::size_t from) const {
        const auto all = Calls();
        return {all.begin() + static_cast<std::ptrdiff_t>(std::min(from, all.size())), all.end()};
    }

    ScopedTempDir logFolder;
    FakeConsoleServices services;
    mor::afx::ScriptedPrompts prompts;
    ViewStandIn view;
    CVorn recorder{CPoint(5, 5), "Vorn", CSiteList::kRecorderIconCode, 0};
    CFixedCmraSite camera{CPoint(1, 1), "Fixed Camera", 5, 12};
    std::shared_ptr<FakeVidmoraControl> control;
};

TEST_F(RecorderLinkDlgTest, OnlyResultsOneAndTwoConnectAndTheOthersSayWhy) {
    struct Case {
        short result;
        bool connected;
        const char* told; // "" for nothing
    };
    const Case cases[] = {
        {0, false, "Could not connect to Vorn"},
        {1, true, ""},
        {2, true, ""},
        {3, false, "Could not connect to Vorn: it is busy with another connection."},
        {4, false, "Could not connect to Vorn: the connection was cancelled."},
        {5, false, "Could not connect to Vorn: the password was refused."},
    };
    // Every result gets a new window, and own takes that window's messages, so an earlier case
    // cannot add to the list compared below.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.result);
        mor::afx::ScriptedPrompts own;
        std::unique_ptr<Dlg> window = Open();
        ASSERT_NE(control, nullptr);
        EXPECT_EQ(window->GetWindowText(), "Vorn Main Vorn, IP Address 10.0.0.7");
        // Nothing plays before a connection.
        EXPECT_FALSE(window->Button(1040).IsWindowEnabled());
        control->m_connectResult = c.result;
        window->ConnectToRecorder();
        EXPECT_EQ(Calls().front(), "Connect(10.0.0.7, 1024)");
        // 0x21 is bits 0 and 5, set together by a connection that succeeds; a refused one leaves
        // no bit set.
        EXPECT_EQ(window->m_nLinkFlags, c.connected ? 0x21u : 0u);
        EXPECT_EQ(own.Texts(),
                  *c.told ? std::vector<std::string>{c.told} : std::vector<std::string>{});
        EXPECT_EQ(window->Button(1040).IsWindowEnabled() != FALSE, c.connected);
        EXPECT_EQ(window->Button(1053).IsPressed() != FALSE, c.connected);
    }
}

// The console's text is 1252 and a container's UTF-8: the host name crosses to the control and
// back through the one conversion, arriving as the console wrote it.
TEST_F(RecorderLinkDlgTest, AHostNameBeyondAsciiReachesTheControlAsTheConsoleHasIt) {
    std::unique_ptr<Dlg> window = Open();
    ASSERT_NE(control, nullptr);
    window->m_strHost = "V\xF6rn-pc";
    control->m_connectResult = 1;
    window->ConnectToRecorder();
    EXPECT_EQ(Calls().front(), "Connect(V\xF6rn-pc, 1024)");
    EXPECT_EQ(window->m_strHost, "V\xF6rn-pc");
    EXPECT_EQ(window->m_nLinkFlags, 0x21u);
}

TEST_F(RecorderLinkDlgTest, TheScreenModeButtonsShowTheModeInForce) {
    std::unique_ptr<Dlg> window = Open();
    window->ConnectToRecorder();
    const std::size_t from = Calls().size();
    // One mode is set by the method and the next by the button's command, so both ways in are
    // covered. A newly pressed button must release the one before it.
    window->SetScreenMode(Dlg::ID_SCREEN_LARGE);
    EXPECT_TRUE(window->Button(1055).IsPressed());
    EXPECT_FALSE(window->Button(1054).IsPressed());
    EXPECT_FALSE(window->Button(1056).IsPressed());
    window->SendMessage(WM_COMMAND, MAKEWPARAM(1056, BN_CLICKED), 0);
    EXPECT_TRUE(window->Button(1056).IsPressed());
    EXPECT_FALSE(window->Button(1055).IsPressed());
    EXPECT_EQ(CallsSince(from),
              (std::vector<std::string>{"Full_Screen_Mode(1)", "Full_Screen_Mode(1)",
                                        "Multi_Screen_Mode(30)"}));
    // The mask 0x0E takes the three bits 0x02, 0x04 and 0x08; exactly 0x08 remains for button
    // 1056, so no other mode's bit is left standing beside it.
    EXPECT_EQ(window->m_nLinkFlags & 0x0E, 0x08u);
    window->SetScreenMode(Dlg::ID_SCREEN_SMALL);
    EXPECT_TRUE(window->Button(1054).IsPressed());
    EXPECT_FALSE(window->m_Grid.IsWindowVisible());
}

TEST_F(RecorderLinkDlgTest, TheLastFifteenMinutesAtFivePastMidnightStartTheDayBefore) {
    // std::tm counts years from 1900 and months from 0. A tm_isdst of -1 leaves it to the
    // conversion to find out whether summer time is in force.
    std::tm now{};
    now.tm_year = 2026 - 1900;
    now.tm_mon = 2; // March
    now.tm_mday = 1;
    now.tm_hour = 0;
    now.tm_min = 5;
    now.tm_isdst = -1;
    services.clock.SetLocal(now);
    std::unique_ptr<Dlg> window = Open();
    window->ConnectToRecorder();
    const std::size_t from = Calls().size();
    window->SendMessage(WM_COMMAND, MAKEWPARAM(1050, BN_CLICKED), 0);
    const auto calls = CallsSince(from);
    ASSERT_EQ(calls.size(), 3u);
    // 00:05 on 1 March less fifteen minutes is 23:50 on 28 February, as 2026 is no leap year. The
    // arguments are hour, minute, second, day, month and year, and here the month is counted from
    // 1.
    EXPECT_EQ(calls[0], "Go_To_Time_Date(23, 50, 0, 28, 2, 2026)");
    EXPECT_EQ(calls[1].rfind("WaveletInfoEnable(", 0), 0u);
    EXPECT_EQ(calls[2], "Play()");
    EXPECT_TRUE(window->Button(1050).IsPressed());
    EXPECT_TRUE(window->Button(1053).IsPressed());
}

TEST_F(RecorderLinkDlgTest, TheViewsCommandForInputFivePlaysCameraIndexFour) {
    std::unique_ptr<Dlg> window = Open();
    // The command is 5 + 33135 = 33140 and reaches the control as index 4, one less than the
    // recorder input. The window has not been connected, and the call still goes through.
    window->PlayCamera(static_cast<UINT>(camera.m_nRecorderInput) + 33135);
    EXPECT_EQ(Calls().back(), "PlayCamera(4)");
}

TEST_F(RecorderLinkDlgTest, ACameraGridHasAtLeastThreeRows) {
    std::unique_ptr<Dlg> window = Open();
    // One camera is linked, so two of the three rows are blank padding. The null entries ahead of
    // the camera make no rows: input 5 stands in row 1, below the headings in row 0.
    EXPECT_EQ(window->m_Grid.GetRowCount(), 3u);
    EXPECT_EQ(window->m_Grid.GetValue(1, 1), "5");
    EXPECT_EQ(window->m_Grid.GetValue(1, 2), "12");
    EXPECT_EQ(window->m_Grid.GetValue(1, 3), "Gate");
    EXPECT_EQ(window->m_Grid.GetValue(0, 3), "Camera Name");
    EXPECT_EQ(window->m_Grid.GetValue(2, 1), "");
}

TEST_F(RecorderLinkDlgTest, ClosingWhileConnectedAsksAndWhileConnectingIsRefused) {
    std::unique_ptr<Dlg> window = Open();
    int asked = 0;
    // Runs inside the control's Connect, as a message loop in there would: the close command and
    // the second connect arrive while the first attempt is still on the stack.
    control->m_whileConnecting = [&] {
        ++asked;
        // The control's wait lets the close box and a second connect in.
        window->SendMessage(WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0);
        window->ConnectToRecorder();
    };
    window->ConnectToRecorder();
    // A count of one shows that the second attempt stopped short of the control; had it reached
    // Connect, this hook would have run again inside itself.
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(prompts.Texts(),
              (std::vector<std::string>{"Trying to connect, which may take few minutes.\n"
                                        "              Please wait to completion."}));
    // A close request may still be waiting in the queue, so an empty list proves nothing until the
    // view has settled.
    view.Settle();
    EXPECT_TRUE(view.m_closeRequests.empty());
    ASSERT_TRUE(window->IsConnected());

    prompts.AnswerMessageBox(IDNO);
    window->SendMessage(WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0);
    view.Settle();
    EXPECT_TRUE(view.m_closeRequests.empty());
    EXPECT_TRUE(window->IsConnected());

    prompts.AnswerMessageBox(IDYES);
    window->SendMessage(WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0);
    view.Settle();
    // Yes ends the link, with Disconnect called and the flags cleared, and hands the window's
    // pointer to the view. The window object itself is still there to be read.
    EXPECT_EQ(view.m_closeRequests, std::vector<Dlg*>{window.get()});
    EXPECT_EQ(window->m_nLinkFlags, 0u);
    const auto calls = Calls();
    EXPECT_NE(std::find(calls.begin(), calls.end(), "Disconnect()"), calls.end());
    EXPECT_EQ(prompts.Texts().back(), "Do you want to disconnect ?");
}

TEST_F(RecorderLinkDlgTest, ACallTheControlRefusesIsToldOnceAndTheWindowStays) {
    std::unique_ptr<Dlg> window = Open();
    // Both members fail, and three failing calls follow. One message results, naming the first:
    // the telling is once for the window, not once per member.
    control->m_failing = {"Play", "Stop_Play"};
    window->ConnectToRecorder();
    window->OnPlay();
    window->OnPlay();
    window->OnStop();
    ASSERT_EQ(prompts.Texts().size(), 1u);
    EXPECT_NE(prompts.Texts()[0].find("Play"), std::string::npos);
    EXPECT_TRUE(window->IsWindowVisible());
    // The window goes on answering.
    window->SetScreenMode(Dlg::ID_SCREEN_LARGE);
    EXPECT_EQ(Calls().back(), "Full_Screen_Mode(1)");
}

TEST_F(RecorderLinkDlgTest, AWindowWithoutItsControlStaysOpenAndSaysWhy) {
    // Taken back before Open, so there is no class to build the control from; the window must
    // still be created and carry its note in place of the pictures.
    FakeVidmoraControl::Revoke();
    std::unique_ptr<Dlg> window = Open();
    CWnd* note = window->GetDlgItem(Dlg::IDC_NO_CONTROL);
    ASSERT_NE(note, nullptr);
    EXPECT_TRUE(note->IsWindowVisible());
    EXPECT_EQ(note->GetWindowText().rfind("The video reader control could not be created", 0), 0u);
    window->ConnectToRecorder();
    EXPECT_EQ(prompts.Texts(), (std::vector<std::string>{"Could not connect to Vorn"}));
    EXPECT_TRUE(window->IsWindowVisible());
    EXPECT_FALSE(window->IsConnected());
}

// What the control raises, and whether the window takes it for the end of its link: the text
// then stands in the pictures' place, nothing shows play, and the log names the recorder.
TEST_F(RecorderLinkDlgTest, TheControlsEventsThatEndItsLinkAreShownAndLogged) {
    struct Event {
        const char* message; // a DisplayMessage, or nullptr for a GenericCommand
        short command;
    };
    struct Case {
        const char* name;
        std::vector<Event> events;
        const char* said; // the text shown and logged; nullptr: the link goes on
    };
    // A text alone does not end the link: the rows that lose it close with command 0 or 12 after
    // the text, while 11 followed by 24 leaves it up. A blank text is replaced by a general
    // sentence. The octal \374 is the byte FC; written in hex, the d after it would be read as
    // part of the escape.
    const Case cases[] = {
        {"closed by the recorder",
         {{"Connection Closed by Server!", 0}, {nullptr, 11}, {nullptr, 0}},
         "Connection Closed by Server!"},
        {"reset by the recorder",
         {{"The connection is reset by remote side", 0}, {nullptr, 11}, {nullptr, 12}},
         "The connection is reset by remote side"},
        {"a picture cleared for a search is no end", {{nullptr, 11}, {nullptr, 24}}, nullptr},
        {"a status text alone is no end", {{"ERROR: 10060", 0}}, nullptr},
        {"an end without a text", {{" ", 0}, {nullptr, 0}}, "The link to the Vorn ended."},
        {"the control's text beyond ASCII as it said it",
         {{"Verbindung geschlossen (S\374d)", 0}, {nullptr, 0}},
         "Verbindung geschlossen (S\374d)"},
    };
    // The log file lasts for the whole test, so lines from earlier cases remain; this count rises
    // by one for a lost link and stays put for one that goes on.
    size_t logged = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::unique_ptr<Dlg> window = Open();
        window->ConnectToRecorder();
        window->OnPlay();
        ASSERT_TRUE(window->Button(1040).IsPressed());
        for (const Event& e : c.events) {
            if (e.message) {
                control->RaiseDisplayMessage(e.message);
            } else {
                control->RaiseGenericCommand(e.command);
            }
        }
        const auto lines = LogLines();
        if (!c.said) {
            EXPECT_TRUE(window->IsConnected());
            EXPECT_TRUE(window->Button(1040).IsPressed());
            EXPECT_TRUE(window->m_Vidmora.IsWindowVisible());
            EXPECT_EQ(NoteText(*window), "");
            EXPECT_EQ(lines.size(), logged);
            continue;
        }
        EXPECT_TRUE(window->IsLinkLost());
        EXPECT_EQ(window->m_nLinkFlags & (Dlg::LinkConnected | Dlg::LinkRecorded), 0u);
        EXPECT_FALSE(window->Button(1040).IsPressed());
        EXPECT_FALSE(window->Button(1040).IsWindowEnabled());
        EXPECT_FALSE(window->m_Vidmora.IsWindowVisible());
        // The note is the text, a blank line and the moment of the stop; that moment varies, so
        // the comparison ends before it.
        EXPECT_EQ(NoteText(*window).rfind(std::string(c.said) + "\n\nThe pictures stopped at ", 0),
                  0u)
            << NoteText(*window);
        ASSERT_EQ(lines.size(), ++logged);
        EXPECT_EQ(lines.back(),
                  "Vorn link lost: Main Vorn, IP Address 10.0.0.7, " + std::string(c.said));
        EXPECT_TRUE(prompts.Texts().empty());
        window->DestroyWindow();
    }
}

// The link's end is the operator's own, or comes inside a connection attempt: a loss only when
// the recorder had answered. A lost window connects anew after the control let the old link go.
TEST_F(RecorderLinkDlgTest, OnlyALinkThatWasUpIsLostAndALostWindowConnectsAnew) {
    std::unique_ptr<Dlg> window = Open();
    window->ConnectToRecorder();
    // The fake raises a blank text and command 0 from inside Disconnect, the same pair that counts
    // as a loss in the test above. Here the operator asked for the end, so it must not count.
    control->m_whileCalled = [&](const std::string& member) {
        if (member == "Disconnect") {
            control->RaiseDisplayMessage(" ");
            control->RaiseGenericCommand(0);
        }
    };
    window->OnDisconnect();
    EXPECT_FALSE(window->IsLinkLost());
    EXPECT_TRUE(window->m_Vidmora.IsWindowVisible());

    // Refused, the link's end inside the attempt is the refusal's: told as such.
    control->m_connectResult = 0;
    // Stays armed for the two attempts that follow. The same events count differently by the
    // result: with 0 the refusal message covers them and nothing is logged, with 1 the link is
    // lost.
    control->m_whileConnecting = [&] {
        control->RaiseDisplayMessage("Connection Closed by Server!");
        control->RaiseGenericCommand(0);
    };
    window->ConnectToRecorder();
    EXPECT_FALSE(window->IsLinkLost());
    EXPECT_EQ(prompts.Texts(), std::vector<std::string>{"Could not connect to Vorn"});
    EXPECT_TRUE(LogLines().empty());

    // Answered, then gone before the attempt returned: lost, and nothing plays.
    control->m_connectResult = 1;
    window->ConnectToRecorder();
    EXPECT_TRUE(window->IsLinkLost());
    EXPECT_FALSE(window->IsConnected());
    EXPECT_EQ(LogLines(), std::vector<std::string>{
                              "Vorn link lost: Main Vorn, IP Address 10.0.0.7, Connection Closed "
                              "by Server!"});

    control->m_whileConnecting = nullptr;
    const std::size_t from = Calls().size();
    window->ConnectToRecorder();
    // A lost window disconnects the old link before it connects. The Disconnect hook is still
    // armed and raises its events again, yet the log keeps its one line, so letting a lost link go
    // is not a second loss.
    EXPECT_EQ(CallsSince(from),
              (std::vector<std::string>{"Disconnect()", "Connect(10.0.0.7, 1024)"}));
    EXPECT_TRUE(window->IsConnected());
    EXPECT_FALSE(window->IsLinkLost());
    EXPECT_TRUE(window->m_Vidmora.IsWindowVisible());
    EXPECT_EQ(NoteText(*window), "");
    EXPECT_EQ(LogLines().size(), 1u);
}

TEST_F(RecorderLinkDlgTest, EveryButtonHasItsFourPicturesEachDifferent) {
    RegisterRecorderButtonBitmaps();
    // A sheet of them all, a row per button (up, down, focused, disabled), for people to look at.
    constexpr int kSize = kRecorderButtonBitmapSize;
    // A cell is the picture plus 4 pixels, and the pictures are drawn 2 pixels in, which leaves a
    // white rim of 2 around each one.
    QImage sheet(4 * (kSize + 4), kRecorderButtonBitmaps * (kSize + 4), QImage::Format_RGB32);
    sheet.fill(Qt::white);
    QPainter painter(&sheet);
    const char* const faces[] = {"U", "D", "F", "X"};
    for (int index = 0; index < kRecorderButtonBitmaps; ++index) {
        std::vector<QImage> pictures;
        for (int face = 0; face < 4; ++face) {
            const std::string name = mor::Format("BTTN_VM_%d%s", index, faces[face]);
            const AfxImage* image = mor::afx::FindImage(mor::afx::ResourceKind::Bitmap,
                                                        mor::afx::NamedResourceId(name));
            ASSERT_NE(image, nullptr) << name;
            EXPECT_EQ(image->image.size(), QSize(kSize, kSize)) << name;
            painter.drawImage(face * (kSize + 4) + 2, index * (kSize + 4) + 2, image->image);
            pictures.push_back(image->image);
        }
        // Starting b after a compares the six pairs of the four faces once and leaves out a
        // picture with itself.
        for (int a = 0; a < 4; ++a) {
            for (int b = a + 1; b < 4; ++b) {
                EXPECT_NE(pictures[a], pictures[b]) << index << faces[a] << faces[b];
            }
        }
    }
    // The painter must be finished with the sheet before the image is saved.
    painter.end();
    EXPECT_TRUE(sheet.save(QString::fromStdString(
        (std::filesystem::path(MOR_TEST_OUTPUT_DIR) / "recorder-buttons.png").string())));
}

} // namespace
