// Dialling a unit against the simulated dialer, on virtual time, with the operator's answers
// scripted: the entry check and its dialogues, the states in the progress window, errors,
// cancel, the slow-line question, the time limit, a number too long, and which calls a dial
// hangs up.

#include "afx/AfxTestSupport.h"
#include "readerctl/DriveRootFixture.h"
#include "readerctl/FakeControlContext.h"
#include "readerctl/unitlink/RecorderPeer.h"

#include "platform/afx/ScriptedPrompts.h"
#include "platform/vb/VbForm.h"
#include "platform/vb/VbSettings.h"
#include "platform/vb/VbTimer.h"
#include "platform/vb/VbWinsock.h"
#include "platform/vb/VirtualScheduler.h"
#include "platform/win/Clock.h"
#include "platform/win/DialUp.h"
#include "platform/win/Warning.h"
#include "readerctl/SeamFakes.h"
#include "readerctl/unitlink/RasBas.h"
#include "readerctl/unitlink/UnitLink.h"
#include "readerctl/unitlink/frmDialup.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

using namespace mor::readerctl;
using mor::win::DialScript;
using mor::win::SimulatedDialer;

// The message texts are compared character for character, line breaks included, so a change of
// wording in the dialogue has to be made here too.
constexpr const char* kQuestion =
    "We need to create an Dial-Up Entry to use with the Vidmora...\r\nWould you like to do it now?";
constexpr const char* kSlowLine =
    "The phone line connection speed is lower than recommended for video transmission.\r\nWe "
    "recommend that you disconnect and retry.\r\nDisconnect now?";

// A script that does not parse fails the test here and then runs as an empty one, so the error
// shows its text instead of value() being called on a failed result.
DialScript Script(const std::string& text) {
    auto script = mor::win::ParseDialScript(text);
    EXPECT_TRUE(script.ok()) << text;
    return script.ok() ? script.value() : DialScript{};
}

// Runs the dial window against a simulated dialer on virtual time. A test installs a dialer with
// Use, scripts the operator's answers and calls DialNumber, which pumps the scheduler while it
// waits. Each pump runs Watch, which notes what the progress window shows and can press Cancel in
// the middle of the dial. Without Use no dial-up back end is installed.
class DialUpTest : public DriveRootTest {
protected:
    void SetUp() override {
        mor::afx::test::EnsureQtApp();
        DriveRootTest::SetUp();
        // This state lives outside the fixture, so what an earlier test left in it has to be
        // cleared.
        DialLink() = {};
        scheduler.onPump = [this] { Watch(); };
    }
    void TearDown() override {
        // The hook goes first, because Watch reaches into the window that the next line destroys.
        // The window then goes while the dialer is still installed.
        scheduler.onPump = nullptr;
        window.reset();
        scopedDialer.reset();
        DriveRootTest::TearDown();
    }
    void Use(const std::string& script) {
        // The scope refers to the old dialer, so it has to end before that dialer is replaced and
        // destroyed on the next line.
        scopedDialer.reset();
        dialer = std::make_unique<SimulatedDialer>(Script(script));
        scopedDialer = std::make_unique<mor::win::ScopedDialUp>(*dialer);
    }
    // What the operator sees of the progress window while the dial waits.
    void Watch() {
        frmDialUpProgress& progress = window->Progress();
        if (!progress.Loaded()) {
            return;
        }
        const std::string seen = progress.GetWindowText() + " | " + progress.Text();
        // The pump runs many times in one state. Noting only changes leaves one entry for each
        // text the operator would see.
        if (shown.empty() || shown.back() != seen) {
            shown.push_back(seen);
        }
        if (cancelAt && progress.Text() == cancelAt) {
            // Cleared before the click, so that a pump running inside ClickCancel cannot press the
            // button a second time.
            cancelAt = nullptr;
            progress.ClickCancel();
        }
    }
    // Answers are queued in the order in which the message boxes will ask for them.
    void Answer(std::initializer_list<int> answers) {
        for (int answer : answers) {
            prompts.AnswerMessageBox(answer);
        }
    }

    // The order of these members matters: the scheduler is built on the clock, and both are in
    // place before the window is made. They are destroyed in reverse, so the window goes first.
    mor::win::FakeClock clock{mor::win::MakeLocalTime(2026, 12, 15, 3, 0, 0)};
    mor::win::ScopedClock scopedClock{clock};
    mor::vb::VirtualScheduler scheduler{clock};
    mor::vb::ScopedScheduler scoped{scheduler};
    mor::afx::ScriptedPrompts prompts;
    std::vector<std::string> warnings;
    mor::win::ScopedWarningHandler collect{
        [this](std::string_view text) { warnings.emplace_back(text); }};
    // Declared before the scope that refers to it, so it outlives that scope.
    std::unique_ptr<SimulatedDialer> dialer;
    std::unique_ptr<mor::win::ScopedDialUp> scopedDialer;
    std::unique_ptr<frmDialup> window = std::make_unique<frmDialup>();
    std::vector<std::string> shown;
    const char* cancelAt = nullptr;
};

// One dial from start to end. The result is 0 when the call is up. An empty text among the
// messages stands for the long instructions. hangUps and dials count what reached the dialer.
struct DialCase {
    const char* name;
    std::string script;
    std::vector<int> answers;
    int16_t result;
    std::vector<std::string> messages;
    size_t hangUps;
    size_t dials;
};

TEST_F(DialUpTest, EachWayACallEndsGivesItsResultMessagesAndHangUps) {
    // Each step is a time in milliseconds and a state, with an optional error after a slash. 8192
    // is 0x2000, the state named "Connected!", and 8193 is 0x2001, "Disconnected.".
    const std::string call = "0:0; 300:2; 2000:3; 2500:8192";
    // Errors reported during the call and a slow line that the operator drops give 3; the other
    // failures give 1. A call refused at once counts as dialled but is not hung up, since there is
    // no connection to end. The slow-line question is asked at 19200 and no longer at 19201, and
    // it does not stop a call that the operator chooses to keep.
    const std::vector<DialCase> cases = {
        {"the entry exists and the call comes up", "speed=28800;" + call, {}, 0, {}, 0, 1},
        {"the operator declines to make the entry",
         "entry=new;" + call,
         {IDNO},
         1,
         {kQuestion},
         0,
         0},
        {"the operator declines the instructions",
         "entry=new;" + call,
         {IDYES, IDNO},
         1,
         {kQuestion, "",
          "You will not be able to connect to a remote Vorne before a valid "
          "Dialup Entry is not created..."},
         0,
         0},
        {"the operator makes the entry",
         "entry=creatable;" + call,
         {IDYES, IDYES},
         0,
         {kQuestion, ""},
         0,
         1},
        {"the entry cannot be made",
         "entry=uncreatable;" + call,
         {IDYES, IDYES},
         1,
         {kQuestion, "", "Error Creating a new Dial-Up Entry"},
         0,
         0},
        {"an invalid entry name dials on", "entry=invalid;" + call, {}, 0, {}, 0, 1},
        {"a busy line", "0:0; 500:0/676", {}, 3, {"The line is busy [676]"}, 1, 1},
        {"an error outside the table",
         "0:0; 500:2/999",
         {},
         3,
         {"There was a problem creating a connection [999]"},
         1,
         1},
        {"the line drops while dialling", "0:0; 500:8193", {}, 1, {}, 1, 1},
        {"the service refuses the call at once", "refuse=633", {}, 1, {}, 0, 1},
        {"a line at 19200 the operator drops",
         "speed=19200;" + call,
         {IDYES},
         3,
         {kSlowLine},
         1,
         1},
        {"a line at 19200 the operator keeps", "speed=19200;" + call, {IDNO}, 0, {kSlowLine}, 0, 1},
        {"a line at 19201 is no question", "speed=19201;" + call, {}, 0, {}, 0, 1},
        {"the service goes quiet: the time limit", "0:0; 300:2", {}, 1, {}, 1, 1},
    };
    for (const DialCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Takes over from the fixture's prompts for one case, so the texts compared below are
        // those of this dial alone.
        mor::afx::ScriptedPrompts answers;
        for (int answer : c.answers) {
            answers.AnswerMessageBox(answer);
        }
        // A fresh window has no earlier call. Reusing one would make the next dial hang up the
        // previous case's call first and upset the count.
        window = std::make_unique<frmDialup>();
        Use(c.script);
        EXPECT_EQ(window->DialNumber("5551234"), c.result);
        std::vector<std::string> texts = answers.Texts();
        // Blanks the instructions only where the case expects them. They still count as a message,
        // so leaving them out would fail the comparison, and TheInstructionsSayWhatToEnter checks
        // their full text.
        if (texts.size() > 1 && c.messages.size() > 1 && c.messages[1].empty()) {
            texts[1].clear(); // the long instructions: their start is checked apart
        }
        EXPECT_EQ(texts, c.messages);
        EXPECT_EQ(dialer->HungUp().size(), c.hangUps);
        EXPECT_EQ(dialer->Dialled().size(), c.dials);
        // Checks successful dials only: once the call is up, the progress window must be gone.
        EXPECT_FALSE(window->Progress().Loaded() && c.result == 0);
    }
}

TEST_F(DialUpTest, TheInstructionsSayWhatToEnter) {
    Answer({IDYES, IDNO});
    // No steps are needed, because the operator stops at the instructions and nothing is dialled.
    Use("entry=new");
    EXPECT_EQ(window->DialNumber("5551234"), 1);
    ASSERT_GE(prompts.Messages().size(), 2u);
    const auto& instructions = prompts.Messages()[1];
    EXPECT_EQ(instructions.caption, "Instructions");
    EXPECT_EQ(instructions.text,
              "Please take note of the following before proceeding...\r\n\r\n- When asked to "
              "enter a Name for the computer you are dialing, please enter the 4 letter string "
              "'Vorn'.\r\n- When asked to enter a Phone Number, please enter the 3 digits "
              "'123'\r\n\r\nAre you ready to proceed?");
}

TEST_F(DialUpTest, TheProgressWindowShowsTheNumberAndEachState) {
    Use("address=127.0.0.7; 0:0; 300:2; 2000:5/0; 2500:8192");
    EXPECT_EQ(window->DialNumber("5551234"), 0);
    // The first entry has no state yet, since the window opens before the dialer reports one. The
    // states then follow the script: 0, 2, 5 and 8192. The "/0" after state 5 means no error and
    // leaves no trace here.
    EXPECT_EQ(shown,
              (std::vector<std::string>{"Dialup to [5551234] | ", "Dialup to [5551234] | OpenPort",
                                        "Dialup to [5551234] | Connecting...",
                                        "Dialup to [5551234] | Authenticate",
                                        "Dialup to [5551234] | Connected!"}));
    EXPECT_FALSE(window->Progress().Loaded());
    EXPECT_EQ(window->RemoteAddress(), "127.0.0.7");
}

TEST_F(DialUpTest, CancelHangsUpAtOnceAndTheReportedEndIsNotHungUpAgain) {
    Use("0:0; 300:2; 60000:8192");
    // Reached at 300 ms, long before the script would connect at 60000. Watch presses Cancel as
    // soon as this text shows.
    cancelAt = "Connecting...";
    EXPECT_EQ(window->DialNumber("5551234"), 3);
    // Cancelling hangs up, and the dialer then reports the end of the call as error 631. That
    // report brings up the message but must not cause a second hang-up.
    EXPECT_EQ(dialer->HungUp().size(), 1u);
    EXPECT_EQ(prompts.Texts(), (std::vector<std::string>{"User Disconnected [631]"}));
    EXPECT_LT(scheduler.ElapsedMs(), 60000u) << "the dial did not wait for the script's end";
    EXPECT_FALSE(window->Progress().Loaded());
}

TEST_F(DialUpTest, TheTimeLimitIsASettingAndEndsTheCallWithAHangUp) {
    ASSERT_TRUE(mor::vb::SaveSetting("Trevicon", "DialUp", "TimeLimitSeconds", "30"));
    // One state and then silence, so nothing but the time limit can end this dial.
    Use("0:0");
    EXPECT_EQ(window->DialNumber("5551234"), 1);
    // The two bounds show that the 30 seconds from the setting were applied: not given up early,
    // and well short of two minutes.
    EXPECT_GE(scheduler.ElapsedMs(), 30000u);
    EXPECT_LT(scheduler.ElapsedMs(), 120000u);
    EXPECT_EQ(dialer->HungUp().size(), 1u);
    EXPECT_TRUE(dialer->Connections().empty());
}

TEST_F(DialUpTest, ANumberPastTheRecordIsRefusedAndNothingIsDialled) {
    Use("0:8192");
    // 128 characters is the most the dial record takes. 129 is refused before the dialer is
    // touched, and 128 goes through uncut on the same window.
    EXPECT_EQ(window->DialNumber(std::string(129, '5')), 1);
    EXPECT_TRUE(dialer->Dialled().empty());
    ASSERT_EQ(prompts.Texts().size(), 1u);
    EXPECT_EQ(prompts.Texts()[0], "The telephone number is longer than 128 characters.");
    EXPECT_EQ(window->DialNumber(std::string(128, '5')), 0);
    EXPECT_EQ(dialer->Dialled().at(0).phoneNumber, std::string(128, '5'));
}

TEST_F(DialUpTest, ADialHangsUpOnlyItsOwnCallsAndSendsExactlyTheNumberGiven) {
    Use("0:8192");
    // A call that this program did not start. Hanging up whatever is connected would end this one
    // too.
    const uint32_t foreign = dialer->ForeignCall();
    EXPECT_EQ(window->DialNumber("0123456789"), 0);
    EXPECT_TRUE(dialer->HungUp().empty()) << "another program's call stays up";
    // Kept now, because the second dial on the same window replaces the handle.
    const uint32_t first = window->hRasConn;
    const uint64_t before = scheduler.ElapsedMs();
    EXPECT_EQ(window->DialNumber("555"), 0);
    // The second dial first ends the window's own earlier call, and the list shows that the
    // foreign one was left alone.
    EXPECT_EQ(dialer->HungUp(), (std::vector<uint32_t>{first}));
    EXPECT_GE(scheduler.ElapsedMs() - before, 3000u) << "3 seconds after hanging up";
    EXPECT_NE(first, foreign);
    ASSERT_EQ(dialer->Dialled().size(), 2u);
    EXPECT_EQ(dialer->Dialled()[1].phoneNumber, "555");
    EXPECT_EQ(dialer->Dialled()[1].entryName, "vorn");
}

TEST_F(DialUpTest, TheAccountComesFromTheSettingsAndIsNeverLogged) {
    Use("0:8192");
    // Nothing has been saved yet, so this dial uses the built-in account. The second one takes the
    // saved user name and password, which shows that the settings are read again for each dial.
    EXPECT_EQ(window->DialNumber("555"), 0);
    EXPECT_EQ(dialer->Dialled()[0].userName, "guest");
    EXPECT_EQ(dialer->Dialled()[0].password, "plovenur");
    ASSERT_TRUE(mor::vb::SaveSetting("Trevicon", "DialUp", "UserName", "site7"));
    ASSERT_TRUE(mor::vb::SaveSetting("Trevicon", "DialUp", "Password", "s3cret"));
    EXPECT_EQ(window->DialNumber("555"), 0);
    EXPECT_EQ(dialer->Dialled()[1].userName, "site7");
    EXPECT_EQ(dialer->Dialled()[1].password, "s3cret");
    // Covers the warnings of both dials and both passwords.
    for (const std::string& line : warnings) {
        EXPECT_EQ(line.find("s3cret"), std::string::npos) << line;
        EXPECT_EQ(line.find("plovenur"), std::string::npos) << line;
    }
}

TEST_F(DialUpTest, APasswordFoundInClearIsSealedAtItsFirstReadAndStillDialled) {
    Use("0:8192");
    // Reads the settings store's file again at each call, so that the bytes before and after a
    // dial can be compared.
    const auto storeBytes = [this] { return ReadBytes(root / "registry.txt"); };
    ASSERT_TRUE(mor::vb::SaveSetting("Trevicon", "DialUp", "Password", "s3cret"));
    // Proves that a clear password would be found in the file. Without this check, not finding it
    // after the dial would prove nothing.
    ASSERT_NE(storeBytes().find("s3cret"), std::string::npos) << "as an older release left it";
    EXPECT_EQ(window->DialNumber("555"), 0);
    EXPECT_EQ(storeBytes().find("s3cret"), std::string::npos) << storeBytes();
    const std::string sealed = mor::vb::GetSetting("Trevicon", "DialUp", "Password", "");
    // rfind with position 0 looks for the prefix at the very start only, so this asks whether the
    // value begins with it.
    EXPECT_EQ(sealed.rfind("sb1:", 0), 0u) << sealed;
    EXPECT_EQ(window->DialNumber("555"), 0);
    // Were the value sealed again at each read, the stored text would change here and the next
    // dial would send the wrong password.
    EXPECT_EQ(mor::vb::GetSetting("Trevicon", "DialUp", "Password", ""), sealed)
        << "a sealed value is only read";
    ASSERT_EQ(dialer->Dialled().size(), 2u);
    EXPECT_EQ(dialer->Dialled()[0].password, "s3cret");
    EXPECT_EQ(dialer->Dialled()[1].password, "s3cret");
    for (const std::string& line : warnings) {
        EXPECT_EQ(line.find("s3cret"), std::string::npos) << line;
    }
}

TEST_F(DialUpTest, APasswordThatDoesNotOpenGivesTheBuiltInOneAndAWarning) {
    Use("0:8192");
    ASSERT_TRUE(mor::vb::SaveSetting("Trevicon", "DialUp", "Password", "s3cret"));
    // This dial seals the clear password under the current key, which the test then takes away.
    EXPECT_EQ(window->DialNumber("555"), 0);
    // The key file replaced: what was sealed under the old one is lost.
    std::filesystem::remove(root / "secrets.key");
    // Cleared so that the single warning counted below is the one from the failed opening.
    warnings.clear();
    EXPECT_EQ(window->DialNumber("555"), 0);
    // The dial still goes ahead with the built-in password; the warning is the sign that the saved
    // one was not used.
    EXPECT_EQ(dialer->Dialled().at(1).password, "plovenur");
    ASSERT_EQ(warnings.size(), 1u);
    EXPECT_NE(warnings[0].find("dial-up"), std::string::npos) << warnings[0];
}

TEST_F(DialUpTest, WithoutADialUpBackEndTheOperatorIsToldAndNothingIsDialled) {
    // Use is not called, so no dialer is installed at this point.
    EXPECT_EQ(window->DialNumber("555"), 1);
    EXPECT_EQ(prompts.Texts(),
              (std::vector<std::string>{"Dial-up networking is not available on this system"}));
}

// The link's dialler filled by the dial window, as the control fills it.
struct DiallingNeighbours : FakeUnitLinkNeighbours {
    explicit DiallingNeighbours(frmDialup& window) : window(window) {}
    int16_t DialNumber(const std::string& number) override { return window.DialNumber(number); }
    void WaitAWhile(int16_t seconds) override { window.WaitAWhile(seconds); }
    void HangUp() override { window.HangUp(); }
    std::string DialUpRemoteAddress() override { return window.RemoteAddress(); }
    frmDialup& window;
};

// A control with the link's timers on a window of its own.
class TimedContext : public test::FakeControlContext {
public:
    mor::vb::VbTimer* Timer(std::string_view name) override {
        for (auto& [named, timer] : {std::pair{"tmrTimeout", &tmrTimeout},
                                     std::pair{"tmrMenuBlockUpload", &tmrMenuBlockUpload},
                                     std::pair{"tmrUpdate", &tmrUpdate}}) {
            if (name == named) {
                return timer;
            }
        }
        // A name that is not in the list gives null.
        return nullptr;
    }
    // Declared before the timers, because each of them takes this form in its constructor.
    mor::vb::VbForm host{"control"};
    mor::vb::VbTimer tmrTimeout{host, 10000};
    mor::vb::VbTimer tmrMenuBlockUpload{host, 100};
    mor::vb::VbTimer tmrUpdate{host, 5};
};

TEST_F(DialUpTest, AfterTheDialTheLinkReachesTheUnitAtTheDialersAddress) {
    const std::string address = recorderpeer::OwnLoopbackAddress();
    mor::vb::VbWinsock::SetListenAddress(address);
    recorderpeer::RecorderPeer peer(address, {"--connect-reply", "01 00 00 41"});
    // The unit is simulated too, and its time has to move along with the scheduler's.
    scheduler.beforeTimeMoves = [&](uint64_t ms) { peer.MoveTime(ms); };
    // The dialer reports the address the peer was given, so a link that used the dialler's answer
    // reaches the unit, and one that used the number would not.
    Use("address=" + address + "; 0:0; 300:2; 2500:8192");
    TimedContext context;
    context.host.Load();
    DiallingNeighbours neighbours(*window);
    {
        UnitLink link(context);
        link.SetNeighbours(&neighbours);
        context.tmrTimeout.onTimer = [&] { link.tmrTimeout_Timer(); };
        link.UseDialUp = "1";
        // With UseDialUp set to "1" this is the telephone number to dial, not a network address.
        link.LinkAddress = "5551234";
        link.LinkDescription = "Depot";
        // Starts empty and is filled in by Connect with the address the dial produced.
        std::string host;
        EXPECT_EQ(link.Connect(host, peer.Port()), kConnected);
        EXPECT_EQ(host, address);
        EXPECT_EQ(dialer->Dialled().at(0).phoneNumber, "5551234");
        ASSERT_FALSE(peer.Requests().empty());
        // The first request after the call comes up: an eight-byte header of class 5 and type 0,
        // whose last byte, 05, matches the five zero bytes that follow it.
        EXPECT_EQ(peer.Requests().front(), "FF FF 05 00 00 00 00 05 00 00 00 00 00");
        link.TearDownConnection();
        EXPECT_EQ(dialer->HungUp().size(), 1u) << "the tear-down hangs the call up";
    }
    // The hook refers to the peer, a local of this test, while the scheduler lives on in the
    // fixture, so it has to be taken off before the peer is destroyed.
    scheduler.beforeTimeMoves = nullptr;
    context.host.Unload();
    // The listen address is a static setting and would carry over into later tests.
    mor::vb::VbWinsock::SetListenAddress("");
}

TEST(DialScriptTest, ScriptsReadAsWrittenAndMistakesAreNamed) {
    // Spaces around the parts and a semicolon at the end are accepted, and two steps may share the
    // same time.
    auto good = mor::win::ParseDialScript(
        " entry=creatable; speed=9600 ;address=127.0.0.9; 0:0; 10:2/0; 10:8193/631 ;");
    ASSERT_TRUE(good.ok()) << good.error().message;
    EXPECT_EQ(good.value().entry, DialScript::Entry::Creatable);
    EXPECT_EQ(good.value().lineSpeedBps, 9600u);
    EXPECT_EQ(good.value().remoteAddress, "127.0.0.9");
    ASSERT_EQ(good.value().steps.size(), 3u);
    EXPECT_EQ(good.value().steps[2].error, 631u);
    // The mistakes in turn: an unknown entry kind, a speed that is no number, a host name for an
    // address, a step without a state, a state that is no number, a slash without an error, a time
    // that goes backwards, and an unknown key.
    for (const char* bad : {"entry=maybe", "speed=fast", "address=unit7", "10", "10:x", "5:0/",
                            "20:0; 10:2", "colour=blue"}) {
        EXPECT_FALSE(mor::win::ParseDialScript(bad).ok()) << bad;
    }
}

// Covers the edges of the numbering: the first run ends at 23, so 24 has no name, and further runs
// start at 0x1000 and 0x2000. The names are compared exactly, including the space after
// "Interactive" and the full stop after "Disconnected".
TEST(RasStateNameTest, NamesOfTheStates) {
    EXPECT_EQ(RasStateName(0), "OpenPort");
    EXPECT_EQ(RasStateName(23), "SubEntryDisconnected");
    EXPECT_EQ(RasStateName(24), "Unknown Code");
    EXPECT_EQ(RasStateName(0x1000), "Interactive ");
    EXPECT_EQ(RasStateName(0x1003), "PasswordExpired");
    EXPECT_EQ(RasStateName(0x2000), "Connected!");
    EXPECT_EQ(RasStateName(0x2001), "Disconnected.");
}

} // namespace
