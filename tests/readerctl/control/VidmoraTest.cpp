// The control in process, through its dispatch interface and events, on the offscreen platform:
// the defaults of a new instance, read-only properties in run and design mode, property
// notices, the settings commands, the audio device that refuses, property bags, the text
// provider by ProgID, and the member windows that close with the control.

#include "afx/AfxTestSupport.h"
#include "readerctl/DriveRootFixture.h"
#include "readerctl/EventRecorder.h"
#include "readerctl/control/ContainerSink.h"
#include "readerctl/unitlink/DiscoveryTestSupport.h"
#include "readerctl/unitlink/RecorderPeer.h"

#include "platform/afx/DisplayInfo.h"
#include "platform/afx/ScriptedPrompts.h"
#include "platform/afx/Wnd.h"
#include "platform/com/ClassRegistry.h"
#include "platform/com/DispatchObject.h"
#include "platform/com/PropertyBag.h"
#include "platform/vb/VbComboBox.h"
#include "platform/vb/VbListView.h"
#include "platform/vb/VirtualScheduler.h"
#include "platform/win/Clock.h"
#include "platform/win/Warning.h"
#include "platform/win/WaveOut.h"
#include "readerctl/SeamFakes.h"
#include "readerctl/browse/Searches.h"
#include "readerctl/browse/frmFileSearchResults.h"
#include "readerctl/browse/frmImageLog.h"
#include "readerctl/control/Vidmora.h"
#include "readerctl/control/VidmoraClass.h"
#include "readerctl/control/VidmoraEventTable.h"
#include "readerctl/control/VidmoraIds.h"
#include "readerctl/core/DiskViewState.h"
#include "readerctl/core/LibraryAudio.h"
#include "readerctl/core/SharedTables.h"
#include "readerctl/core/UserTexts.h"
#include "readerctl/database/clsrqdbaccess.h"
#include "tools/sample-recording/SampleRecording.h"

#include <QColor>
#include <QImage>
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <functional>
#include <iterator>
#include <stdexcept>

using namespace mor::readerctl;
using mor::com::Variant;

namespace {

using namespace mor::readerctl::test;

using RecordingSink = ContainerSink;

// Fixture shared by the tests below. It owns what a container would own: the host window, the
// sites, one sink that records events and property notices, and the message boxes' answers.
// Controls made with Make are kept here, so TearDown can end those a test leaves open.
class VidmoraTest : public DriveRootTest {
protected:
    // The base set-up comes first because it provides root, the folder that stands for the drives.
    // The Qt application must exist before the host window is created, and the host before Make,
    // which uses it as parent.
    void SetUp() override {
        DriveRootTest::SetUp();
        // CurrentDisplay, CurrentLink, CurrentPlay, Tables and their like are reached without a
        // control and outlive one. Without this reset a test would start with what the test before
        // it left there.
        ResetLibraryStateForTests();
        mor::afx::test::EnsureQtApp();
        host.CreateEx(0, nullptr, "host", WS_POPUP, CRect(0, 0, 320, 260), nullptr, 0);
    }
    // Controls end while their parent window still exists, then the host goes. A test may have
    // called Terminate already: AControlWithoutAWindow checks that a second call changes nothing,
    // and this loop depends on it.
    void TearDown() override {
        for (auto& c : controls) {
            c->Terminate();
        }
        controls.clear();
        host.DestroyWindow();
        // The text provider is held outside any control, so one set through CustomWithString 191
        // would otherwise go on supplying texts to later tests.
        SetTextProviderFn(nullptr);
        DriveRootTest::TearDown();
    }
    // Made as a container makes it: site and sinks first, then the window, Initialize and the
    // properties.
    std::shared_ptr<Vidmora> Make(bool userMode = true,
                                  const mor::com::PropertyBag* saved = nullptr) {
        auto control = std::make_shared<Vidmora>();
        // The control is given a bare pointer to its site. Each site is a separate heap object, so
        // the pointer stays good when a second Make grows the vector, and the site lives until the
        // fixture goes.
        sites.push_back(std::make_unique<mor::com::AmbientSite>(
            mor::com::AmbientProperties{.userMode = userMode}, &host));
        control->SetClientSite(sites.back().get());
        // Both sinks are in place before Initialize runs. Attached later, they would not hear what
        // start-up raises: the two property notices of a new instance, or RecordingError 100 when
        // the audio device refuses.
        control->Advise(sink);
        control->AdvisePropertyNotify(sink);
        EXPECT_TRUE(control->CreateControlWindow(&host, {0, 0, 271, 231}));
        control->Initialize();
        // One of the two runs, not both: a saved bag is read, or the defaults are set. This is the
        // choice a container makes between a stored control and one newly placed.
        if (saved) {
            control->ReadProperties(*saved);
        } else {
            control->InitProperties();
        }
        controls.push_back(control);
        return control;
    }
    // A failed read is recorded as a test failure with the property's name, and the caller then
    // goes on with an empty Variant. The control is asked by name, as a late-bound container
    // would, not through its C++ members.
    Variant Get(Vidmora& c, std::string_view name) {
        auto v = c.GetProperty(name);
        EXPECT_TRUE(v.ok()) << name;
        return v.ok() ? v.value() : Variant();
    }
    // The arguments are taken by value because CallMethod works on a list it may change. Results
    // through a Variant::Ref still reach the caller's variable, since only the reference is
    // copied. A failed call is reported by name and gives an empty Variant.
    Variant Call(Vidmora& c, std::string_view name, std::vector<Variant> args) {
        auto v = c.CallMethod(name, args);
        EXPECT_TRUE(v.ok()) << name;
        return v.ok() ? v.value() : Variant();
    }
    // Connect through the dispatch interface: its result.
    int16_t ConnectTo(Vidmora& c, const std::string& address, int port) {
        // This variable hides the fixture's host window. Connect takes its first argument by
        // reference and writes the address used back into it. That is dropped here, so tests that
        // check it make the call themselves.
        Variant host = Variant::String(address);
        return Call(c, "Connect", {Variant::Ref(host, mor::com::VT_BSTR), Variant::Long(port)})
            .iVal();
    }

    CWnd host;
    // One sink serves every control of a test, so rows and notices add up across calls of Make. A
    // test that compares exact lists clears them just before the step it looks at.
    std::shared_ptr<RecordingSink> sink = std::make_shared<RecordingSink>();
    std::vector<std::unique_ptr<mor::com::AmbientSite>> sites;
    std::vector<std::shared_ptr<Vidmora>> controls;
    // Message boxes shown by the code under test end up here, where tests read their texts and
    // captions or queue an answer in advance.
    mor::afx::ScriptedPrompts prompts;
};

// Pins the state after Initialize and InitProperties, including the shared tables that the control
// fills and not just its own properties. A changed default shows here before it confuses the tests
// that build on it.
TEST_F(VidmoraTest, ANewInstanceHasItsDefaults) {
    auto c = Make();
    EXPECT_FALSE(Get(*c, "WaveletInfoEnable").boolVal());
    EXPECT_TRUE(Get(*c, "WaveletDisplayEnable").boolVal());
    EXPECT_EQ(Get(*c, "Multi_Screen_Mode").iVal(), 1);
    EXPECT_EQ(Get(*c, "Search_Text").bstrVal(), "*");
    EXPECT_EQ(Get(*c, "Filename").bstrVal(), " ");
    EXPECT_EQ(Get(*c, "m_def_Filename").bstrVal(), " ");
    EXPECT_EQ(Get(*c, "m_def_FileSaveFolder").bstrVal(), "");
    EXPECT_EQ(Get(*c, "Search_Using_Time_And_Date_Range").iVal(), 1);
    EXPECT_TRUE(c->tmrUpdate.Enabled());
    // The timer's 5 agrees with engineBaseInterval below. Settings can raise that base, as
    // SettingsCommandsReportToTheContainer shows with 55.
    EXPECT_EQ(c->tmrUpdate.Interval(), 5u);
    EXPECT_FALSE(c->tmrPTZ.Enabled());
    // The colour is stored with blue in the high byte: 0x00FF8080 is blue FF, green 80, red 80.
    // The screenshot test therefore expects red 80, green 80, blue FF.
    EXPECT_EQ(c->Picture1().BackColor(), 0x00FF8080u);
    // The rows differ in length. Row 0 has nine entries, the cameras 1 to 7 and two zeros; row 3
    // has five, 8 to 11 and one zero. Whole vectors are compared, so the trailing zeros count too.
    EXPECT_EQ(CurrentDisplay().camMap[0], (std::vector<uint8_t>{1, 2, 3, 4, 5, 6, 7, 0, 0}));
    EXPECT_EQ(CurrentDisplay().camMap[3], (std::vector<uint8_t>{8, 9, 10, 11, 0}));
    EXPECT_EQ(CurrentDisplay().camMap[10][15], 31);
    EXPECT_TRUE(CurrentAudio().available);
    EXPECT_EQ(CurrentLink().engineBaseInterval, 5);
    // -1 stands for no camera selected, as 0 is already the number of the first camera.
    EXPECT_EQ(Tables().SelectedCamera, -1);
    EXPECT_TRUE(sink->Of<row::RecordingError>().empty());
    // Initialize's two assignments told the container.
    EXPECT_EQ(sink->notices.size(), 2u);
    EXPECT_EQ(c->mnuCameraMap.Find("mnuEnhance")->caption, "Enhance");
    // The caption ends in two spaces and is compared exactly, so trimming it would fail here.
    EXPECT_EQ(c->mnuCameraMap.Find("mnuAudio")->caption, "Play Audio  ");
}

// Checks the drawing itself and not the stored colour. The host is shown before the control is
// made, and the messages are pumped so that painting has happened by the time the screenshot is
// taken.
TEST_F(VidmoraTest, TheHostShowsTheLightBluePicture) {
    host.ShowWindow(SW_SHOW);
    auto c = Make();
    mor::afx::test::Pump();
    const std::filesystem::path shot = std::filesystem::path(MOR_TEST_OUTPUT_DIR) / "vidmora.png";
    ASSERT_TRUE(host.SaveScreenshot(shot.string()));
    QImage image(QString::fromStdString(shot.string()));
    ASSERT_FALSE(image.isNull());
    // Picture1 stands at the control's origin, 225 x 193 pixels.
    EXPECT_EQ(QColor(image.pixel(100, 100)), QColor(0x80, 0x80, 0xFF));
    // Pixels count from 0, so (224, 192) is the last one of a 225 x 193 picture. Together with the
    // inner pixel it shows that the colour reaches the far corner.
    EXPECT_EQ(QColor(image.pixel(224, 192)), QColor(0x80, 0x80, 0xFF));
}

// Depths of 16, 24 and 32 bits give 2, 3 and 4 bytes, which is bits divided by 8. A depth of 8
// gives 0 and not 1, so code that multiplies by bytesPerPixel has to expect a zero.
TEST_F(VidmoraTest, DisplayDepthGivesBytesPerPixel) {
    struct Case {
        int bits;
        int bytes;
    };
    for (const Case& k : {Case{16, 2}, Case{24, 3}, Case{32, 4}, Case{8, 0}}) {
        SCOPED_TRACE(k.bits);
        // Each round needs fresh shared state, since the control of the round before has filled in
        // its own depth.
        ResetLibraryStateForTests();
        // The display description has to be in force before Make, because the control takes the
        // depth while it starts. It ends with the round.
        mor::afx::ScopedDisplayInfo display({1024, 768, k.bits, 16, 8, 96});
        Make();
        EXPECT_EQ(CurrentDisplay().bitsPerPixel, k.bits);
        EXPECT_EQ(CurrentDisplay().bytesPerPixel, k.bytes);
    }
}

// The same refused put gives a different error number by the site's user mode: 382 in run mode,
// 387 in design mode. The mode comes from the ambient property given to Make, so each round needs
// its own control.
TEST_F(VidmoraTest, ReadOnlyPropertiesRefuseInRunAndDesignMode) {
    WriteBytes(DataFolder() / "bwval.dat", "");
    struct Case {
        const char* name;
        bool userMode;
        long error;
    };
    for (const Case& k : {Case{"run mode", true, 382}, Case{"design mode", false, 387}}) {
        SCOPED_TRACE(k.name);
        auto c = Make(k.userMode);
        // Two steps that other tests repeat: CustomWithString 0 names the data folder, then Custom
        // 111 loads the settings from it. The order matters, as 111 is given no folder of its own.
        Call(
            *c, "CustomWithString",
            {Variant::Integer(0), Variant::Long(0), Variant::Long(0), Variant::String("c:\\data")});
        Call(*c, "Custom", {Variant::Integer(111), Variant::Long(0), Variant::Long(0)});
        const std::pair<const char*, Variant> puts[] = {
            {"FileSaveFolder", Variant::String("e:\\x")},
            {"BusyConnecting", Variant::Boolean(true)}};
        for (const auto& [member, value] : puts) {
            // The put has to fail with the number expected, and the reads after the loop show that
            // the stored values did not move: the folder is still the one given above, and
            // BusyConnecting is still false.
            mor::com::DispStatus put = c->PutProperty(member, value);
            ASSERT_FALSE(put.ok());
            EXPECT_EQ(put.error().number, k.error);
        }
        EXPECT_EQ(Get(*c, "FileSaveFolder").bstrVal(), "c:\\data");
        EXPECT_FALSE(Get(*c, "BusyConnecting").boolVal());
    }
}

TEST_F(VidmoraTest, PutByNameReadByIdOneNotice) {
    auto c = Make();
    // Making the control has already left two notices. They are dropped so that the count below is
    // that of the put alone.
    sink->notices.clear();
    // The name is given in lower case on purpose. Members are found without regard to case, while
    // the notice carries the name as declared, WaveletInfoEnable.
    ASSERT_TRUE(c->PutProperty("waveletinfoenable", Variant::Boolean(true)).ok());
    // Reading by number after a put by name shows that both ways lead to one stored value. The
    // notice then carries this same number.
    auto byId = c->GetProperty(mor::com::DISPID{0x68030001});
    ASSERT_TRUE(byId.ok());
    EXPECT_TRUE(byId.value().boolVal());
    ASSERT_EQ(sink->notices.size(), 1u);
    EXPECT_EQ(sink->notices[0].first, 0x68030001);
    EXPECT_EQ(sink->notices[0].second, "WaveletInfoEnable");
    // A value that does not fit the stored Byte is refused.
    EXPECT_FALSE(c->PutProperty("PlayCamera", Variant::Integer(300)).ok());
    // 300 is above 255, the most a Byte holds. The refused put sends no notice, so the count is
    // still the 1 from before.
    EXPECT_EQ(sink->notices.size(), 1u);
}

// A put of a screen mode is not always read back as given: mobile-unit menus and the video
// standard both change it. The cases run on one control, so each sets its own menus and standard
// first.
TEST_F(VidmoraTest, ScreenModesFollowTheSettingsAndTheVideoStandard) {
    // The mobile-unit menus make the discovery windows: on ports of the test's own.
    const discoverytest::ScopedDiscoveryPorts ports;
    // This only writes the file. The setting takes effect when a case marked rq9 runs
    // CustomWithString 0 and Custom 111.
    WriteBytes(DataFolder() / "bwval.dat", "SHOW_RQ9_MENUS=1\r\n");
    auto c = Make();
    // Counts the layouts asked for and leaves the mode it is given by reference unchanged. The
    // values read back are therefore the control's own work. The counter stays in the test because
    // the display object itself is handed over to the control.
    struct CountingDisplay : FakeDisplayService {
        explicit CountingDisplay(int& count) : layouts(count) {}
        void LayoutScreens(int32_t&) override { ++layouts; }
        int& layouts;
    };
    int layouts = 0;
    c->SetDisplay(std::make_unique<CountingDisplay>(layouts));
    struct Case {
        const char* name;
        bool rq9;
        bool pal;
        const char* member;
        int16_t put;
        int16_t read;
    };
    // Under mobile-unit menus 12 becomes 10 and 4 becomes 40. Without them 4 stays 4. In single
    // view 2 stays 2 for PAL, and reads 2 + 10 = 12 for NTSC.
    const Case cases[] = {
        {"plain layout kept", false, true, "Multi_Screen_Mode", 4, 4},
        {"mobile units: a paged view of 16", true, true, "Multi_Screen_Mode", 12, 10},
        {"mobile units: any other is 40", true, true, "Multi_Screen_Mode", 4, 40},
        {"single view, PAL", false, true, "Full_Screen_Mode", 2, 2},
        {"single view, NTSC reads 10 more", false, false, "Full_Screen_Mode", 2, 12},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        if (k.rq9) {
            Call(*c, "CustomWithString",
                 {Variant::Integer(0), Variant::Long(0), Variant::Long(0),
                  Variant::String("c:\\data")});
            Call(*c, "Custom", {Variant::Integer(111), Variant::Long(0), Variant::Long(0)});
        } else {
            // The rows before may have switched the menus on, and nothing else switches them off
            // again on this control, so a plain case clears the flag directly.
            c->Settings().Bandwidth.ShowRq9Menus = false;
        }
        // Source gives the state to change and SetSource puts it back, so the other members keep
        // their values and only the standard differs.
        SourceState source = c->Source();
        source.isPal = k.pal;
        c->SetSource(source);
        ASSERT_TRUE(c->PutProperty(k.member, Variant::Integer(k.put)).ok());
        EXPECT_EQ(Get(*c, k.member).iVal(), k.read);
    }
    // Five cases, five layouts: each put lays the screen out exactly once, whatever the mode
    // becomes.
    EXPECT_EQ(layouts, 5);
    EXPECT_TRUE(c->UnitLink().Requests().IsSet(RequestFlag::CameraMask106));
}

TEST_F(VidmoraTest, AnImageOfAnotherVideoStandardLaysTheScreenOutOnceAndIsReported) {
    auto c = Make();
    // The unit's message is later passed straight to this link object, so the test stops here if
    // the control has none.
    ASSERT_NE(c->Link(), nullptr);
    ASSERT_TRUE(c->PutProperty("Multi_Screen_Mode", Variant::Integer(2)).ok());
    // Set so that WaveletInfo events are raised for the image; a new instance has it off.
    ASSERT_TRUE(c->PutProperty("WaveletInfoEnable", Variant::Boolean(true)).ok());
    // Starting from PAL makes the NTSC image a change of standard. Were the control on NTSC
    // already, there would be nothing to lay out again.
    c->SetVideoStandard(0);
    // A unit of kind 0: block in 2 bytes; NTSC; a lossless 2 x 1 field of camera 3.
    const std::vector<uint8_t> ntsc{
        0x01, 0x00, 0x00, 0x4D, 0x00, 0x0F, 0x42, 0x40, 0x00, // NTSC, block 77, time
        0x57, 0x00, 0x00, 0x00, 0x00, 0x01, 0x09, 0x04, 0x00, 0x00, 0x00, 0x03, // camera 3
        0x00, 0x00, 0x00, 0x0A, 0x00, 0x02, 0x00, 0x01, 0x01, 0x01, 0x00, 0x00, // W 10, 2 x 1
        0x7B, 0x32, 0xB8, 0x90, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x01, // CRC | 1 word
        0x84, 0x20, 0x00, 0x00};
    // Cleared here so that the WaveletInfo row counted below comes from the image and not from the
    // set-up.
    sink->rows.clear();
    // The message goes in where the link would pass on a received one, so no unit and no socket
    // are needed. The second call below sends the very same bytes.
    c->Link()->HandleUnitMessage(101, 0, ntsc);
    EXPECT_EQ(Get(*c, "Multi_Screen_Mode").iVal(), 30);
    EXPECT_EQ(Get(*c, "Full_Screen_Mode").iVal(), 11); // size code 1 of NTSC
    EXPECT_EQ(c->VideoStandard, 1);
    EXPECT_FALSE(c->Source().isPal);
    const auto infos = sink->Of<row::WaveletInfo>();
    ASSERT_EQ(infos.size(), 1u);
    EXPECT_EQ(infos[0].cameraNumber, 3);
    EXPECT_EQ(infos[0].videoStandard, 1);
    // The next image of the same standard changes nothing.
    const size_t sizes = sink->Of<row::ChangedSize>().size();
    // Sent again, the image finds the standard already NTSC. The count of ChangedSize events stays
    // as it was, while WaveletInfo goes from 1 to 2, because that event belongs to the image and
    // not to the change.
    c->Link()->HandleUnitMessage(101, 0, ntsc);
    EXPECT_EQ(sink->Of<row::ChangedSize>().size(), sizes);
    EXPECT_EQ(sink->Of<row::WaveletInfo>().size(), 2u);
}

// Follows one picture through layout, window size, file and snapshot. The same 706 x 583 has to
// appear in the picture, in the control's window and in the saved file.
TEST_F(VidmoraTest, TheDisplayLaysOutSavesAndTakesSnapshots) {
    auto c = Make();
    ASSERT_TRUE(c->PutProperty("Multi_Screen_Mode", Variant::Integer(2)).ok());
    EXPECT_EQ(c->Picture1().ImageSize(), CSize(706, 583)) << "sixteen PAL cells at size 2";
    CRect window;
    c->UserControl.GetClientRect(&window);
    EXPECT_EQ(window.Size(), CSize(706, 583)) << "the control takes the picture's size";
    EXPECT_FALSE(sink->Of<row::ChangedSize>().empty());

    // After 172 the draw mask is -1, which has every bit set. EraseBorder, called next, only has
    // to succeed.
    Call(*c, "Custom", {Variant::Integer(172), Variant::Long(0), Variant::Long(0)});
    EXPECT_EQ(CurrentDisplay().adjustedDrawMask, -1);
    Call(*c, "EraseBorder", {});

    // The path c:\snaps of the calls is the folder c/snaps below root. It is made beforehand, as
    // the saves need a folder to write to.
    const std::filesystem::path snaps = root.path() / "c" / "snaps";
    std::filesystem::create_directories(snaps);
    // Saving also keeps the folder part of the path: c:\snaps\screen.bmp leaves c:\snaps in
    // FileSaveFolder. Custom 109 takes no path and writes its snapshot into that folder, so it
    // must come after this call.
    Call(*c, "SaveFile", {Variant::String("c:\\snaps\\screen.bmp")});
    EXPECT_EQ(Get(*c, "FileSaveFolder").bstrVal(), "c:\\snaps");
    const QImage saved(QString::fromStdString((snaps / "screen.bmp").string()));
    EXPECT_EQ(saved.size(), QSize(706, 583));
    Call(*c, "Custom", {Variant::Integer(109), Variant::Long(0), Variant::Long(0)});
    // The container gets the snapshot's name without folder or extension, snap0001, while the file
    // on disk is snap0001.bmp.
    EXPECT_EQ(sink->Of<row::GenericStringCommand>().back(),
              (row::GenericStringCommand{0, "snap0001"}));
    EXPECT_TRUE(std::filesystem::exists(snaps / "snap0001.bmp"));
}

TEST_F(VidmoraTest, AControlWithoutAWindow) {
    // Created, initialised and ended without ever having a window.
    auto bare = std::make_shared<Vidmora>();
    // There is no site, no sink and no window here, so start-up has to manage without any of them.
    // The control is not put in the fixture's list, and the test ends it itself.
    bare->Initialize();
    bare->InitProperties();
    EXPECT_EQ(bare->GetControlWindow(), nullptr);
    // The timer runs without a window too, so Terminate has to stop it. Left on, it would go on
    // ticking for a control that has ended.
    EXPECT_TRUE(bare->tmrUpdate.Enabled());
    bare->Terminate();
    EXPECT_FALSE(bare->tmrUpdate.Enabled());
    bare->Terminate(); // a second time changes nothing
}

// Camera numbers count from 0 and titles from 1: 0 gives Camera 1 and 31 gives Camera 32. The
// numbers just outside, -1 and 32, give an empty text and no error.
TEST_F(VidmoraTest, CameraTitlesOutsideTheTableAreEmpty) {
    auto c = Make();
    struct Case {
        int16_t camera;
        const char* title;
    };
    for (const Case& k : {Case{32, ""}, Case{-1, ""}, Case{0, "Camera 1"}, Case{31, "Camera 32"}}) {
        SCOPED_TRACE(k.camera);
        EXPECT_EQ(Call(*c, "Get_Camera_Title", {Variant::Integer(k.camera)}).bstrVal(), k.title);
    }
}

// A machine without sound must not stop the control. The failure is told once as an event, with
// number 100, and once in the log with the device's own number 29686.
TEST_F(VidmoraTest, ARefusingAudioDeviceIsReportedOnceAndTheControlWorks) {
    // The factory applies to the whole process, so the one it replaces is kept and put back as
    // soon as the control is made.
    auto previous = mor::win::SetWaveOutFactory([] { return mor::win::MakeRefusingWaveOut(); });
    std::vector<std::string> logged;
    // The lambda runs at once. Its scope holds the warning handler just while the control is made,
    // so logged has the start-up messages and nothing from later.
    auto c = [&] {
        mor::win::ScopedWarningHandler collect(
            [&](std::string_view text) { logged.emplace_back(text); });
        return Make();
    }();
    mor::win::SetWaveOutFactory(previous);
    // The open's own error is logged beside the event.
    EXPECT_NE(
        std::find(logged.begin(), logged.end(),
                  "audio: error 29686 in Trevicon.cWavePlayer: No sound driver is installed."),
        logged.end());
    EXPECT_EQ(sink->Of<row::RecordingError>(),
              (std::vector<row::RecordingError>{{100, "Unable to Initialize the Audio Device!"}}));
    EXPECT_FALSE(CurrentAudio().available);
    // Code that uses the audio object must expect null here; available is the flag that says so.
    EXPECT_EQ(CurrentAudio().audio, nullptr);
    EXPECT_EQ(Call(*c, "Get_Camera_Title", {Variant::Integer(1)}).bstrVal(), "Camera 2");
}

TEST_F(VidmoraTest, SettingsCommandsReportToTheContainer) {
    // The lines end in a carriage return alone, where other tests write a carriage return and a
    // line feed. Both forms have to be read.
    WriteBytes(DataFolder() / "bwval.dat",
               "SHOW_RQ8=1\rENABLE_PRODUCTION_MENUS=-1\rGENERIC_OEM=1\rBANDWIDTHLIMIT=250\r");
    auto c = Make();
    // Start-up events are dropped, so the two reports counted below come from loading the
    // settings.
    sink->rows.clear();
    Call(*c, "CustomWithString",
         {Variant::Integer(0), Variant::Long(0), Variant::Long(0), Variant::String("c:\\data")});
    EXPECT_EQ(
        Call(*c, "Custom", {Variant::Integer(111), Variant::Long(0), Variant::Long(0)}).lVal(), 0);
    const auto reports = sink->Of<row::GenericStringDataCommand>();
    // The count is asserted before the rows are read by index. A missing report then ends the test
    // instead of reading past the vector.
    ASSERT_EQ(reports.size(), 2u);
    EXPECT_EQ(reports[0], (row::GenericStringDataCommand{6, "RQ8", 0, 0, -1}));
    EXPECT_EQ(reports[1].command, 7);
    EXPECT_EQ(reports[1].val1, -1);
    // A new instance has 5 here, so the settings just loaded have slowed the engine's base
    // interval to 55.
    EXPECT_EQ(CurrentLink().engineBaseInterval, 55);
    // 112 writes the default strings back.
    Call(*c, "Custom", {Variant::Integer(112), Variant::Long(0), Variant::Long(0)});
    EXPECT_TRUE(std::filesystem::exists(DataFolder() / "defstr.dat"));
}

// State goes out of one control as text and into another. A value equal to its default is left out
// of the bag, so the reader has to supply that default itself.
TEST_F(VidmoraTest, SavedStateKeepsValuesAndOmitsDefaults) {
    auto first = Make();
    ASSERT_TRUE(first->PutProperty("Search_Text", Variant::String("VOID")).ok());
    ASSERT_TRUE(first->PutProperty("BackColor", Variant::Long(0x123456)).ok());
    ASSERT_TRUE(first->PutProperty("PlayCamera", Variant::Integer(7)).ok());
    mor::com::PropertyBag bag;
    first->WriteProperties(bag);
    EXPECT_TRUE(bag.Contains("Search_Text"));
    EXPECT_TRUE(bag.Contains("PlayCamera"));
    for (const char* left : {"Viewport", "Filename", "WaveletDisplayEnable", "Font", "ForeColor"}) {
        EXPECT_FALSE(bag.Contains(left)) << left;
    }
    // Through the text form, as a container keeps it.
    mor::com::PropertyBag reread = mor::com::PropertyBag::Parse(bag.Save());
    // With a bag given, Make calls ReadProperties instead of InitProperties. What the bag lacks,
    // such as Viewport, must still come out right: the default 1 is checked below.
    auto second = Make(true, &reread);
    EXPECT_EQ(Get(*second, "Search_Text").bstrVal(), "VOID");
    EXPECT_EQ(Get(*second, "BackColor").lVal(), 0x123456);
    EXPECT_EQ(Get(*second, "PlayCamera").iVal(), 7);
    EXPECT_EQ(second->Viewport.bVal(), 1);
    EXPECT_TRUE(Get(*second, "WaveletDisplayEnable").boolVal());

    mor::com::PropertyBag odd;
    // A put of 300 would be refused, so the value is written into the bag directly. The last
    // argument is the default that decides whether a value is stored: 300 differs from 0 and is
    // kept.
    odd.WriteProperty("PlayCamera", Variant::Integer(300), Variant::Integer(0));
    auto third = Make(true, &odd);
    // On reading, the value that does not fit a Byte gives way to the default 0, and the control
    // still loads. One bad entry does not spoil the rest, as Viewport shows.
    EXPECT_EQ(Get(*third, "PlayCamera").iVal(), 0);
    EXPECT_EQ(third->Viewport.bVal(), 1);
}

// A text provider: getresourcestring(n) by late binding.
class Provider : public mor::com::DispatchObject {
public:
    // None marks a case for which nothing is registered. The other kinds each choose one way of
    // answering a single number; all remaining numbers are answered with # and the number.
    enum class Kind { None = 0, Replaces, Raises, EmptyEnhance };
    explicit Provider(Kind kind) {
        using namespace mor::com;
        // The provider has one method, found by name at run time. The lambda holds its own copy of
        // kind, as it is called long after the constructor's argument is gone.
        SetMembers({Method(1, "GetResourceString", VT_VARIANT, {{"n", VT_I4}},
                           [kind](std::span<Variant> a) -> DispResult<Variant> {
                               int32_t n = a[0].lVal();
                               if (kind == Kind::Replaces && n == 6009) {
                                   return Variant::String("Nachricht");
                               }
                               // An empty text is a real answer. The test expects an empty menu
                               // caption from it, and not the built-in Enhance.
                               if (kind == Kind::EmptyEnhance && n == 6354) {
                                   return Variant::String("");
                               }
                               // An error for one number only. The caller is expected to fall back
                               // on its built-in text for 6009, which is Message, and still take
                               // #6354 from this provider.
                               if (kind == Kind::Raises && n == 6009) {
                                   return MakeDispError(5);
                               }
                               // The number shows in the text, so a caption reveals which text was
                               // asked for: 6354 gives #6354.
                               return Variant::String("#" + std::to_string(n));
                           })});
    }
};

// One control goes through four providers in turn, so each case also shows that the texts of the
// one before are gone. The last ProgID is not registered, and both texts return to the built-in
// ones.
TEST_F(VidmoraTest, TextProvidersByProgId) {
    struct Case {
        const char* progId;
        Provider::Kind kind;
        const char* text6009;
        const char* enhance;
    };
    const Case cases[] = {
        {"Test.Replaces", Provider::Kind::Replaces, "Nachricht", "#6354"},
        {"Test.Raises", Provider::Kind::Raises, "Message", "#6354"},
        {"Test.EmptyEnhance", Provider::Kind::EmptyEnhance, "#6009", ""},
        {"Test.NotRegistered", Provider::Kind::None, "Message", "Enhance"},
    };
    auto& registry = mor::com::ClassRegistry::Instance();
    mor::com::CLSID clsid{0x7E570000, 1, 1, {0, 0, 0, 0, 0, 0, 0, 0}};
    auto c = Make();
    for (const Case& k : cases) {
        SCOPED_TRACE(k.progId);
        // Each case gets a class identifier of its own, from 0x7E570001 on, so no case can find
        // the class of an earlier one.
        ++clsid.data1;
        if (k.kind != Provider::Kind::None) {
            Provider::Kind kind = k.kind;
            // The factory makes a provider when the control asks for one, and it takes kind as a
            // copy for that. The registration has to stand before CustomWithString 191 looks up
            // the ProgID.
            registry.RegisterClassObject(clsid, k.progId, mor::com::MakeClassFactory([kind] {
                                             return std::make_shared<Provider>(kind);
                                         }));
        }
        Call(
            *c, "CustomWithString",
            {Variant::Integer(191), Variant::Long(0), Variant::Long(0), Variant::String(k.progId)});
        EXPECT_EQ(GetResText(6009), k.text6009);
        // The caption is read from the control made before the loop. The menu must therefore have
        // been given its texts anew by the call.
        EXPECT_EQ(c->mnuCameraMap.Find("mnuEnhance")->caption, k.enhance);
        registry.RevokeClassObject(clsid);
    }
    // The failed lookup leaves no provider at all, not the one of the third case.
    EXPECT_FALSE(HasTextProvider());
}

TEST_F(VidmoraTest, MemberWindowsCloseWithTheControl) {
    // The mobile-unit menus make the discovery windows: on ports of the test's own.
    const discoverytest::ScopedDiscoveryPorts ports;
    WriteBytes(DataFolder() / "bwval.dat", "SHOW_RQ9_MENUS=1\r\n");
    auto c = Make();
    Call(*c, "CustomWithString",
         {Variant::Integer(0), Variant::Long(0), Variant::Long(0), Variant::String("c:\\data")});
    Call(*c, "Custom", {Variant::Integer(111), Variant::Long(0), Variant::Long(0)});
    // The test holds a reference of its own, so the window object can still be asked after the
    // control has closed it. Without it the checks on Loaded would have nothing to look at.
    std::shared_ptr<MemberWindow> listener = c->FindMemberWindow("frmRQ9Listen");
    ASSERT_NE(listener, nullptr);
    ASSERT_NE(c->FindMemberWindow("frmRQ9Broadcast"), nullptr);
    EXPECT_TRUE(listener->Loaded());
    int reached = 0;
    // While the control lives, the call reaches it and returns true. That makes reached 1, the
    // value it must still have at the end.
    EXPECT_TRUE(listener->CallControl([&](ControlContext&) { ++reached; }));
    // Running 111 again makes the listeners anew.
    Call(*c, "Custom", {Variant::Integer(111), Variant::Long(0), Variant::Long(0)});
    EXPECT_FALSE(listener->Loaded());
    // The name now finds another object; the old one is merely unloaded. The test then follows the
    // new window, which is the one Terminate has to close.
    EXPECT_NE(c->FindMemberWindow("frmRQ9Listen"), listener);
    listener = c->FindMemberWindow("frmRQ9Listen");

    sink->rows.clear();
    // After this the window's way back to the control is cut, and the control's own events are
    // silenced. Both are tried below with a late error that must leave the sink empty.
    c->Terminate();
    EXPECT_FALSE(listener->Loaded());
    EXPECT_EQ(c->FindMemberWindow("frmRQ9Listen"), nullptr);
    // A late call of the window reaches nothing, and the control raises nothing any more.
    EXPECT_FALSE(listener->CallControl([&](ControlContext& v) {
        ++reached;
        v.Raise().RecordingError(1, "late");
    }));
    c->RecordingError(1, "late");
    EXPECT_EQ(reached, 1);
    EXPECT_TRUE(sink->rows.empty());
}

// Registers the class, makes it once by identifier and once by ProgID, and revokes it at the end,
// since the registry outlives the test.
TEST_F(VidmoraTest, ComesByClassIdentifierAndProgId) {
    RegisterVidmoraInProcess();
    auto byId = mor::com::ClassRegistry::Instance().CreateInstance(CLSID_Vidmora);
    ASSERT_TRUE(byId.ok()) << byId.error().message;
    // The registry hands out a general object. A container asks it for the interfaces it needs,
    // here IControl for the member tables and IDispatch for late-bound calls.
    auto control = mor::com::QueryInterface<mor::com::IControl>(byId.value());
    ASSERT_NE(control, nullptr);
    // 74 rows; with the puts of its 19 read-write properties, the interface's 93 entries.
    EXPECT_EQ(control->Members().size(), 74u);
    // The same 25 as in EveryTypedEventReachesTheContainerAsItsRow. A new event changes both
    // counts.
    EXPECT_EQ(control->Events().size(), 25u);
    EXPECT_EQ(control->Members().front().name, "BackColor");
    EXPECT_EQ(control->Members().back().name, "m_def_Filename");
    EXPECT_NE(mor::com::QueryInterface<mor::com::IDispatch>(byId.value()), nullptr);
    auto byName = mor::com::CreateObject("Trevicon.Vidmora");
    EXPECT_TRUE(byName.ok());
    RevokeVidmoraInProcess();
}

} // namespace

// Opening recordings: the sample tool's raw file and clip, files of single blocks of each kind,
// database names, and files too short or damaged to play.
class OpenFileTest : public VidmoraTest {
protected:
    // The sample is written once for the suite and copied into each test's folder.
    static void SetUpTestSuite() {
        // Writing the sample takes long enough to do it once. The folder is held in a static
        // member because this runs without any test object.
        s_sample = std::make_unique<ScopedTempDir>();
        samplerecording::Options options;
        options.folder = s_sample->path();
        options.seed = 3;
        options.secondsPerBlock = 1;
        std::string error;
        // The tool's own message is shown on failure. Without the sample, the tests of this suite
        // have nothing to open.
        ASSERT_TRUE(samplerecording::WriteSampleRecording(options, error)) << error;
    }
    static void TearDownTestSuite() { s_sample.reset(); }
    // The base set-up has to run first, as root does not exist before it. Each test gets its own
    // copy in root/rec and can add or damage files there without disturbing the next.
    void SetUp() override {
        VidmoraTest::SetUp();
        std::filesystem::copy(s_sample->path(), root.path() / "rec");
    }
    static inline std::unique_ptr<ScopedTempDir> s_sample;
    // Writes the bytes in binary mode, so no line ending is altered. The stream closes as the
    // function returns, which means the file is complete when the caller passes its path to
    // OpenFile.
    std::filesystem::path Write(const std::string& name, const std::vector<uint8_t>& bytes) {
        const auto path = root.path() / "rec" / name;
        std::ofstream out(path, std::ios::binary);
        out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
        return path;
    }
    // Builds one block of the sample in memory, for tests that alter it or store it alone. The
    // index must lie within the tool's plan; the tests use 0 to 2. The size check shows the tool's
    // error text if the build failed.
    std::vector<uint8_t> SampleBlock(size_t i) {
        std::string error;
        auto block = samplerecording::BuildBlock(samplerecording::RawPlan(3, 1)[i], 3, error);
        EXPECT_EQ(block.size(), kRecorderBlockBytes) << error;
        return block;
    }
    // The opening's events.
    std::vector<EventRow> Heard() const {
        // Only these three kinds of row are kept, in the order raised. Other events of an opening
        // are left out, so they do not break the comparison.
        return sink
            ->Only<row::GenericCommand, row::New2MBBlockLoaded, row::GenericStringDataCommand>();
    }
    std::string SampleRaw() const { return (root.path() / "rec" / "sample.raw").string(); }
};

// Opens five files in turn on one control. Each must raise its events in order, end at block 0 and
// leave the shared source, play state and buffers describing that file.
TEST_F(OpenFileTest, RawFilesAndClipsOpenAtBlockZero) {
    // The same clip, copied alone under another name, opens as a raw file: command 1 and
    // DiskMapSource::RawFile where SAMPLE.60D gives command 2 and DiskMapSource::Clip.
    const auto clipCopy = root.path() / "rec" / "Lone.60d";
    std::filesystem::copy_file(root.path() / "rec" / "SAMPLE.60D", clipCopy);
    const auto kind32 = Write("kind32.dat", SampleBlock(1));
    auto three = SampleBlock(2);
    three.resize(kRecorderBlockBytes + kRecorderBlockBytes / 2, 0xEE); // 3 MB: one whole block
    const auto kind16 = Write("kind16.dat", three);
    struct Case {
        std::filesystem::path file;
        std::vector<EventRow> events;
        DiskMapSource diskMapSource;
        uint8_t unitKind;
        size_t miniHeaders;
    };
    using GC = row::GenericCommand;
    using Loaded = row::New2MBBlockLoaded;
    using Kind = row::GenericStringDataCommand;
    // The last value of Loaded is the number of the last block: 2 for three blocks, 0 for one. The
    // kind in the event and the stored unitKind agree for 48, which is '0', and for 32, a blank,
    // but kind 16 is stored as 0.
    const Case cases[] = {
        {root.path() / "rec" / "sample.raw",
         {GC{11}, GC{1}, Loaded{0, 0, 2}, Kind{3, "", 48, 0, 0}},
         DiskMapSource::RawFile,
         '0',
         3},
        {root.path() / "rec" / "SAMPLE.60D",
         {GC{11}, GC{2}, Loaded{0, 0, 2}, Kind{3, "", 48, 0, 0}},
         DiskMapSource::Clip,
         '0',
         3},
        {clipCopy,
         {GC{11}, GC{1}, Loaded{0, 0, 2}, Kind{3, "", 48, 0, 0}},
         DiskMapSource::RawFile,
         '0',
         3},
        {kind32,
         {GC{11}, GC{1}, Loaded{0, 0, 0}, Kind{3, "", 32, 0, 0}},
         DiskMapSource::RawFile,
         ' ',
         1},
        {kind16,
         {GC{11}, GC{1}, Loaded{0, 0, 0}, Kind{3, "", 16, 0, 0}},
         DiskMapSource::RawFile,
         0,
         1},
    };
    auto c = Make();
    for (const Case& k : cases) {
        SCOPED_TRACE(k.file.string());
        sink->rows.clear();
        EXPECT_EQ(c->OpenFile(k.file.string()), 0);
        // Stopping the file open before takes it back to its block 0 first.
        std::vector<EventRow> expected = k.events;
        // Comparing addresses tells the first case from the others. From the second on a file is
        // already open, and stopping it adds one more Loaded row in front.
        if (&k != &cases[0]) {
            expected.insert(expected.begin(), Loaded{0, 0, 0});
        }
        EXPECT_EQ(Heard(), expected);
        EXPECT_TRUE(CurrentSource().open);
        EXPECT_EQ(CurrentSource().kind, SourceKind::RawFile);
        EXPECT_EQ(CurrentSource().diskMap, k.diskMapSource);
        EXPECT_EQ(CurrentSource().unitKind, k.unitKind);
        EXPECT_TRUE(CurrentSource().isPal);
        EXPECT_EQ(CurrentPlay().currentBlock, 0);
        // Each mini header takes 32 bytes, so three blocks make 96 and one block makes 32.
        EXPECT_EQ(c->Player().MiniHeaderBuffer.size(), k.miniHeaders * 32);
        EXPECT_EQ(c->Player().OpenFileName, k.file.string());
        EXPECT_GT(c->Player().Block.FieldCount, 0);
        EXPECT_FALSE(c->Player().NoAudioInBlock);
    }
    EXPECT_TRUE(prompts.Messages().empty());
    // The raw file's mini headers are its blocks' own; block 1 of the clip's header is the
    // clip's second block.
    const auto raw = c->Player().MiniHeaderBuffer;
    ASSERT_EQ(c->OpenFile((root.path() / "rec" / "SAMPLE.60D").string()), 0);
    // Byte 13 of the second mini header, found by skipping the first 32 bytes.
    EXPECT_EQ(c->Player().MiniHeaderBuffer[32 + 13], 0x20);
    // Opening the clip also fills the camera titles, here that of camera 0, with the title the
    // sample tool gives it.
    EXPECT_EQ(c->CameraTitles()[0], samplerecording::CameraTitle(0));
}

// The rows of a search in the last file would jump into the next: a raw file opened empties
// the results.
TEST_F(OpenFileTest, ARawFileEmptiesTheLastFilesSearchResults) {
    auto c = Make();
    ASSERT_EQ(c->OpenFile(SampleRaw()), 0);
    bool created = false;
    FileSearchResultsWindow& window = c->SearchWindowSet().OpenFileSearch60D(created);
    // The window is prepared for this kind of search before the hit is added, as a search would do
    // it.
    window.Init60D();
    RawSearchHit hit;
    hit.block = 1;
    hit.field = 2;
    hit.camera = 3;
    window.Add60DItem(hit);
    // This is the window behind the reference above, asked for as its concrete type so that the
    // test can read the list itself.
    frmFileSearchResults* results = c->SearchWindowSet().FileSearch60D();
    ASSERT_NE(results, nullptr);
    ASSERT_TRUE(results->Loaded());
    // A row must be there first; otherwise the empty list after the second opening would prove
    // nothing.
    ASSERT_EQ(results->List()->ItemCount(), 1);
    ASSERT_EQ(c->OpenFile((root.path() / "rec" / "SAMPLE.60D").string()), 0);
    EXPECT_EQ(results->List()->ItemCount(), 0);
}

TEST_F(OpenFileTest, Kind48WithoutAudioSetsNoAudioInBlock) {
    auto block = SampleBlock(0);
    const size_t info = kBlockInfoAt;
    // The byte at info + 33 is the index of the last entry and is included, so n gives n + 1
    // entries. Each takes 4 bytes from info + 36 on, and the third byte of each is cut to its
    // lowest two bits.
    for (size_t h = 0; h <= block[info + 33]; ++h) {
        block[info + 36 + 4 * h + 2] &= 0x03; // keep the text sectors
    }
    // The change above would no longer match the stored CRC, and a block whose CRC does not match
    // is refused, as the damaged file in a later test shows. Four zeros say that there is none to
    // compare.
    std::fill_n(&block[info + 1020], 4, 0); // the CRC: not present
    auto c = Make();
    EXPECT_EQ(c->OpenFile(Write("quiet.raw", block).string()), 0);
    EXPECT_TRUE(c->Player().NoAudioInBlock);
}

TEST_F(OpenFileTest, TheControlEndingWhileBlockZeroLoadsEndsTheWait) {
    // The clock, the scheduler on it and its installation are made in this order and go in
    // reverse, so the scheduler in use never points to a clock that is gone.
    mor::win::FakeClock clock{mor::win::MakeLocalTime(2026, 3, 1, 12, 0, 0)};
    mor::vb::VirtualScheduler scheduler{clock};
    mor::vb::ScopedScheduler virtualTime{scheduler};
    auto c = Make();
    const std::string raw = (root.path() / "rec" / "sample.raw").string();
    // The first opening runs undisturbed. It shows that the file is good, and the second one
    // starts with a file already open.
    ASSERT_EQ(c->OpenFile(raw), 0);
    std::vector<std::string> captions;
    bool ended = false;
    // The container ends the control from the messages the loader lets run at its fourth piece.
    scheduler.onPump = [&] {
        // The handler runs on every pump. It does nothing before the loader's progress window
        // exists, and nothing after the control has been ended once.
        if (ended || !c->Player().CDRead) {
            return;
        }
        // A piece can take several pumps, so a caption is kept only when it differs from the last
        // one. The captions count from 0, which makes 3 the fourth piece.
        if (captions.empty() || captions.back() != c->Player().CDRead->Caption()) {
            captions.push_back(c->Player().CDRead->Caption());
        }
        if (captions.back() == "3") {
            ended = true;
            c->Terminate();
        }
    };
    // The control is ended from inside this call. The wait has to notice it and return 1, with the
    // file closed and the handle null; otherwise it would wait for a block that no longer comes.
    EXPECT_EQ(c->OpenFile(raw), 1);
    // The handler refers to local variables of the test, so it is removed before they go.
    scheduler.onPump = nullptr;
    EXPECT_EQ(captions.back(), "3");
    EXPECT_FALSE(CurrentSource().open);
    EXPECT_EQ(c->Player().RecordedFileHandle, nullptr);
    EXPECT_EQ(prompts.Messages().back().text,
              "There is a problem reading from the selected file...");
}

// Each name fails with 1, but the text and the number of boxes depend on the way it was treated.
// Databases get caption Message and two boxes, raw files caption Error Message and one.
TEST_F(OpenFileTest, DatabasesAndUnreadableFilesFailWithTheirMessages) {
    auto damaged = SampleBlock(0);
    damaged[kBlockInfoAt + 40] ^= 0x01; // the CRC no longer matches
    // The marker A stands 0x3000, or 12288, bytes into an area of 13089. From it on 801 bytes are
    // left, too few for the records announced below.
    auto badHeader = std::vector<uint8_t>(0xF800 + 13089, 0);
    badHeader[0xF800 + 0x3000] = 'A';
    badHeader[0xF800 + 0x3000 + 18] = 25; // 400 records: more than the area holds
    // The clip itself is an exact copy of the sample. Only the header B.60H beside it is bad, so
    // the failure comes from the header.
    std::filesystem::copy_file(root.path() / "rec" / "SAMPLE.60D", root.path() / "rec" / "B.60D");
    Write("B.60H", badHeader);
    const std::string problem = "There is a problem reading from the selected file...";
    struct Case {
        std::string name;
        std::string text;
        std::string caption;
        // A database says first what the database engine found.
        size_t boxes = 1;
    };
    // The extension decides, in upper or lower case: RDB and RQB are databases, with Wavelet or
    // Sarovane in the text. The rest go the raw way: half a block, a block of zeros, a wrong CRC,
    // a bad header and two names without a file.
    const Case cases[] = {
        {"D:\\REC.RDB", problem + "\r\nPlease ensure that the chosen file contains Wavelet Data.",
         "Message", 2},
        {"D:\\REC.rdb", problem + "\r\nPlease ensure that the chosen file contains Wavelet Data.",
         "Message", 2},
        {"x.RQB", problem + "\r\nPlease ensure that the chosen file contains Sarovane Data.",
         "Message", 2},
        {Write("mb1.raw", std::vector<uint8_t>(1 << 20, 1)).string(), problem, "Error Message"},
        {Write("zero.raw", std::vector<uint8_t>(kRecorderBlockBytes, 0)).string(), problem,
         "Error Message"},
        {Write("crc.raw", damaged).string(), problem, "Error Message"},
        {(root.path() / "rec" / "B.60D").string(), problem, "Error Message"},
        {(root.path() / "rec" / "missing.raw").string(), problem, "Error Message"},
        {"a.b", problem, "Error Message"},
    };
    auto c = Make();
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        // One prompts object collects for the whole test, so the boxes of a case are counted from
        // here.
        const size_t before = prompts.Messages().size();
        EXPECT_EQ(c->OpenFile(k.name), 1);
        // Asserted, because the next lines read the last message and there has to be one.
        ASSERT_EQ(prompts.Messages().size(), before + k.boxes);
        EXPECT_EQ(prompts.Messages().back().text, k.text);
        EXPECT_EQ(prompts.Messages().back().caption, k.caption);
        EXPECT_FALSE(CurrentSource().open);
    }
    // A text record past the block is told, not read.
    std::vector<uint8_t> block(kRecorderBlockBytes, 0);
    const uint8_t record[] = {0x20, 0x00, 0x08, 0x02, 0x00, 0x00, 0x01, 0x00};
    // The record starts 100 bytes before the end of the block and is 8 bytes long itself, so at
    // most 92 bytes can follow it.
    std::copy(std::begin(record), std::end(record), block.end() - 100);
    EXPECT_EQ(c->ReadAtmText(block, kRecorderBlockBytes - 100), "");
    EXPECT_EQ(prompts.Messages().back().text, "ATM Text Error: the text lies past the block");
    EXPECT_EQ(prompts.Messages().back().caption, "Message");
    // D:\RDB.DAT is a raw file's name (it is missing here).
    EXPECT_EQ(c->OpenFile("D:\\RDB.DAT"), 1);
    // The caption tells the two ways apart: Error Message belongs to raw files. RDB in the name is
    // not enough for a database; it has to be the extension.
    EXPECT_EQ(prompts.Messages().back().caption, "Error Message");
}

// A mobile unit's recording opens in either case of its extension: the events in order, the
// sound-only row not listed, the image log brought back by Custom 181; an empty one lists
// nothing.
TEST_F(OpenFileTest, AMobileUnitsRecordingOpensWithItsImageLog) {
    // Writes a complete recording with the library's own database class: create, open, store the
    // call, add one row for each camera, close. The file must be closed before the control opens
    // it.
    auto record = [&](const std::string& name, std::vector<uint8_t> cameras) {
        const auto path = root.path() / "rec" / name;
        clsrqdbaccess writer;
        EXPECT_EQ(writer.CreateNewDatabase(path.string()), 0);
        EXPECT_EQ(writer.OpenDatabase(path.string(), "RecordStream", false), 0);
        ConnectionRecordData unit;
        unit.Audio = 1;
        EXPECT_EQ(writer.StoreCallInfo("B-1", unit), 0);
        static const uint8_t kOne[1] = {0};
        for (uint8_t camera : cameras) {
            MobileUnitRow row;
            // The times rise with the camera number, so each row has a different time: camera 1
            // gets 2,000,000,001.
            row.time = 2'000'000'000u + camera;
            row.camera = camera;
            row.serialText = kOne;
            row.imageData = kOne;
            row.audioData = kOne;
            row.vehicleId = "VAN 7";
            // Adding a row answers with a positive number, unlike the calls above, which answer 0
            // on success.
            EXPECT_GT(writer.AddToDatabase(row), 0);
        }
        writer.CloseDatabase();
        return path.string();
    };
    auto c = Make();
    // The flag is set directly, without loading a settings file, so that the control treats the
    // file as a mobile unit's recording.
    c->Settings().Bandwidth.ShowRq9Menus = true;
    // Both files are written while the list is built, before the first one is opened. The second
    // opens with the first still open, which is why its expected events differ.
    for (const std::string& name : {record("CALL.RQB", {0, 99, 1}), record("call.rqb", {2, 99})}) {
        SCOPED_TRACE(name);
        sink->rows.clear();
        ASSERT_EQ(c->OpenFile(name), 0);
        // The image log asks the container for its place as it loads.
        std::vector<EventRow> expected = {row::GenericCommand{11},
                                          row::GenericStringDataCommand{15, "", 0, 0, 0},
                                          row::GenericStringDataCommand{0, "frmImageLog", 0, 0, 0},
                                          row::New2MBBlockLoaded{0, 0, 100},
                                          row::GenericCommand{1},
                                          row::GenericStringDataCommand{9, "", 1, 0, 0}};
        if (!name.ends_with("RQB")) {
            // The earlier recording closes first, and says so.
            expected.insert(expected.begin() + 1, row::GenericStringDataCommand{9, "", 1, 0, 0});
        }
        EXPECT_EQ(Heard(), expected);
        EXPECT_EQ(CurrentSource().kind, SourceKind::Database);
        // The player knows the image log by a general type. The cast reaches the list, and gives
        // null if another kind of window was made.
        auto* log = dynamic_cast<frmImageLog*>(c->Player().Mobile().ImageLog());
        ASSERT_NE(log, nullptr);
        const int rows = log->List()->ItemCount();
        // One row is missing from each list: three rows give 2 and two give 1. The row left out is
        // that of camera 99, whose number would be shown as 100.
        EXPECT_EQ(rows, name.ends_with("RQB") ? 2 : 1);
        for (int i = 0; i < rows; ++i) {
            EXPECT_NE(log->List()->ItemText(i, 3), "100");
        }
        // Hidden first, so that the window is visible again only because of Custom 181.
        log->Hide();
        EXPECT_EQ(c->Custom(181, 0, 0), 0);
        EXPECT_TRUE(log->IsWindowVisible());
    }
    // A recording without rows still opens without a message, and the list of the earlier
    // recording is empty afterwards.
    ASSERT_EQ(c->OpenFile(record("empty.rqb", {})), 0);
    auto* log = dynamic_cast<frmImageLog*>(c->Player().Mobile().ImageLog());
    ASSERT_NE(log, nullptr);
    EXPECT_EQ(log->List()->ItemCount(), 0);
    EXPECT_TRUE(prompts.Messages().empty());
    // Closing it ends the image log.
    EXPECT_EQ(c->Custom(166, 0, 0), 0);
    EXPECT_EQ(c->Player().Mobile().ImageLog(), nullptr);
}

// A title is changed first to show that the reset brings back the default: index 3 becomes Camera
// 4 again. Block count and position go to 0 and the source is no longer open.
TEST_F(OpenFileTest, ResetPlayStateLeavesNothingOpen) {
    auto c = Make();
    ASSERT_EQ(c->OpenFile(SampleRaw()), 0);
    ASSERT_EQ(CurrentPlay().blockCount, 3);
    c->CameraTitles()[3] = "Door";
    c->ResetPlayState();
    EXPECT_EQ(c->CameraTitles()[3], "Camera 4");
    EXPECT_FALSE(CurrentSource().open);
    EXPECT_EQ(CurrentPlay().blockCount, 0);
    EXPECT_EQ(CurrentPlay().currentBlock, 0);
}

// Play state is the thread's: a control that went while playing leaves it on. The next control
// has no file open, and its engine's ticks step nothing and show no read failure.
TEST_F(OpenFileTest, TheNextControlDoesNotPlayTheFileOfOneThatWent) {
    auto first = Make();
    ASSERT_EQ(first->OpenFile(SampleRaw()), 0);
    Call(*first, "Play", {});
    ASSERT_TRUE(CurrentPlay().playing);
    // The control goes without Terminate having been called. Both references are dropped, the
    // fixture's here and the test's next, as the object lives while either remains.
    controls.clear();
    first.reset();
    auto second = Make();
    ASSERT_FALSE(CurrentSource().open);
    for (int tick = 0; tick < 5; ++tick) {
        // The timer's handler is called directly, which gives exactly five ticks without waiting
        // for real time.
        second->tmrUpdate.onTimer();
    }
    // The text behind << is built only when the check fails, so reading the first message is no
    // problem when there is none.
    EXPECT_TRUE(prompts.Messages().empty()) << prompts.Messages()[0].text;
}

// The generic entries through the command table, on an open raw file of three blocks: known and
// unknown numbers, the rows that act by source, and a failing row that is logged, not raised.
TEST_F(OpenFileTest, CustomFindsItsRowBySource) {
    auto c = Make();
    ASSERT_EQ(c->OpenFile(SampleRaw()), 0);
    std::vector<std::string> warnings;
    // The handler stays for the rest of the test and collects what a failing row logs. It is
    // declared after the vector it writes to, so it is gone before the vector is.
    mor::win::ScopedWarningHandler collect([&](std::string_view w) { warnings.emplace_back(w); });
    struct Case {
        const char* name;
        int16_t command;
        int32_t param1;
        int32_t targetBlock; // after the call
        bool jumpPending;
        std::vector<EventRow> events;
        const char* warning;
    };
    // The three events of a jump by position. The jump of row 1 raises none of them, as its cases
    // show.
    const std::vector<EventRow> jumped = {row::GenericCommand{11}, row::GenericCommand{24},
                                          row::GenericStringCommand{6, ""}};
    // The cases build on each other. Block 3 does not exist in a file of blocks 0 to 2, so the
    // target stays 0. Once a jump is pending it stays so, which is why the failing last case still
    // expects true and the target 0 from before.
    const Case cases[] = {
        {"a number no row names does nothing", 999, 2, 0, false, {}, nullptr},
        {"135 does nothing", 135, 2, 0, false, {}, nullptr},
        {"1 past the file's last block changes nothing", 1, 3, 0, false, {}, nullptr},
        {"1 on a raw file: the file's branch sets the target", 1, 2, 2, true, {}, nullptr},
        {"123 at the middle: 1.5 blocks go to the even one", 123, 32767, 2, true, jumped, nullptr},
        {"123 at the start", 123, 0, 0, true, jumped, nullptr},
        {"123 outside 0-65535 fails: logged, skipped",
         123,
         70000,
         0,
         true,
         {},
         "Vidmora: Custom 123 failed: a position outside 0-65535: 70000"},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        sink->rows.clear();
        warnings.clear();
        // The result is 0 in every case, also when the row fails. A container cannot tell from it
        // whether a command was known; the warning alone shows the failure.
        EXPECT_EQ(c->Custom(k.command, k.param1, 0), 0);
        EXPECT_EQ(CurrentPlay().targetBlock, k.targetBlock);
        EXPECT_EQ(CurrentPlay().jumpPending, k.jumpPending);
        // All rows are compared here, with no filter by kind, so an unexpected event of any sort
        // fails the case.
        EXPECT_EQ(sink->rows, k.events);
        EXPECT_EQ(warnings,
                  k.warning ? std::vector<std::string>{k.warning} : std::vector<std::string>{});
    }
    // With nothing open no branch answers.
    c->ResetPlayState();
    SourceState none = c->Source();
    // Rows are chosen by source, so the source is set to none by hand. Custom 1, which moved the
    // target on the open file, then finds no branch and leaves it at 0.
    none.diskMap = DiskMapSource::None;
    c->SetSource(none);
    EXPECT_EQ(c->Custom(1, 1, 0), 0);
    EXPECT_EQ(CurrentPlay().targetBlock, 0);
    EXPECT_TRUE(c->Commands().SelfCheck().empty());
}

// The play members a container calls, each to its row or its play control.
TEST_F(OpenFileTest, ThePlayMembersThroughTheDispatchInterface) {
    auto c = Make();
    ASSERT_EQ(c->OpenFile(SampleRaw()), 0);
    using GC = row::GenericCommand;
    const std::vector<EventRow> jumped = {GC{11}, GC{24}, row::GenericStringCommand{6, ""}};
    struct Case {
        const char* name;
        const char* member;
        std::vector<Variant> args;
        std::vector<EventRow> events;
    };
    // The order matters, since one file plays through all of them. Pause gives 8 while playing and
    // 7 when already paused, and Stop_Play goes back to block 0 whatever ran before.
    const Case cases[] = {
        {"Play", "Play", {}, {GC{3}}},
        {"Pause", "Pause", {}, {GC{8}}},
        {"Pause again resumes", "Pause", {}, {GC{7}}},
        {"Fast_Forward", "Fast_Forward", {}, {GC{5}}},
        {"Reverse_Play", "Reverse_Play", {}, {GC{4}}},
        {"Rewind", "Rewind", {}, {GC{6}}},
        {"Stop_Play: back to block 0", "Stop_Play", {}, {row::New2MBBlockLoaded{0, 0, 0}}},
        {"Set_Play_Position at the end", "Set_Play_Position", {Variant::Long(65535)}, jumped},
        {"Set_Play_Position past 65535 is 0", "Set_Play_Position", {Variant::Long(70000)}, jumped},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        sink->rows.clear();
        Call(*c, k.member, k.args);
        EXPECT_EQ(
            (sink->Only<row::GenericCommand, row::New2MBBlockLoaded, row::GenericStringCommand>()),
            k.events);
    }
    // Left by the last case: 70000 lies past 65535 and counts as position 0. The same number
    // through Custom 123 is an error that is only logged.
    EXPECT_EQ(CurrentPlay().targetBlock, 0);
    EXPECT_TRUE(CurrentPlay().jumpPending);
    // PlayCamera takes a camera of 0-255 and shows it alone.
    EXPECT_FALSE(c->PutProperty("PlayCamera", Variant::Long(300)).ok());
    sink->notices.clear();
    EXPECT_TRUE(c->PutProperty("PlayCamera", Variant::Integer(2)).ok());
    // The whole Variant is compared, so the type counts as well as the number 2.
    EXPECT_EQ(Get(*c, "PlayCamera"), Variant::Integer(2));
    EXPECT_EQ(c->Display().Layout().SingleView, 1);
    ASSERT_EQ(sink->notices.size(), 1u);
    EXPECT_EQ(sink->notices[0].second, "PlayCamera");
}

// The table itself: a row per number and branch, a branch beside a row for every source, a row
// that throws.
TEST_F(VidmoraTest, TheCommandTableChecksItselfAndNeverRaises) {
    // The test's own table is run against a real control, because each row's work takes a control
    // context.
    auto c = Make();
    std::vector<std::string> warnings;
    mor::win::ScopedWarningHandler collect([&](std::string_view w) { warnings.emplace_back(w); });
    // Makes a row's work that only returns a fixed number, so the result tells which row was
    // taken.
    auto answer = [](int32_t n) {
        return [n](ControlContext&, const CommandCall&) -> mor::Result<int32_t> { return n; };
    };
    using E = CommandEntry;
    using B = SourceBranch;
    CommandTable table;
    // Repeats and gaps are put in on purpose. Adding them raises nothing; they are found by
    // SelfCheck, and Run still has to cope with them.
    table.Add({
        {E::Custom, 7, B::Any, answer(70)},
        {E::Custom, 7, B::Any, answer(71)},       // the same number twice
        {E::Custom, 7, B::LocalFile, answer(72)}, // a branch beside the row for all
        {E::Custom, 8, B::LocalFile, answer(80)},
        {E::Custom, 8, B::Unit, answer(81)},
        {E::Custom, 8, B::Unit, answer(82)},           // the same branch twice
        {E::CustomWithString, 7, B::Any, answer(170)}, // another entry: no clash
        {E::Custom, 9, B::Any,
         [](ControlContext&, const CommandCall&) -> mor::Result<int32_t> {
             throw std::out_of_range("index 40");
         }},
        {E::Custom, 10, B::Any, nullptr}, // no work
    });
    // One line per row at fault, in table order. The file's branch of 7 counts as a repeat,
    // because a row for every source already covers it. CustomWithString 7 is not listed, as each
    // entry numbers its own commands.
    EXPECT_EQ(table.SelfCheck(), (std::vector<std::string>{
                                     "Custom 7: given twice",
                                     "Custom 7 (local file): given twice",
                                     "Custom 8 (unit): given twice",
                                     "Custom 10: a row without its entry or its work",
                                 }));
    struct Case {
        const char* name;
        E entry;
        int16_t command;
        B branch;
        int32_t result;
    };
    // A row for any source also answers a unit, and of two equal rows the first wins. The reverse
    // does not hold: 8 has only branches, so with nothing open it gives 0.
    const Case cases[] = {
        {"the first row of a number given twice", E::Custom, 7, B::Unit, 70},
        {"the same number of the other entry", E::CustomWithString, 7, B::Any, 170},
        {"the file's branch", E::Custom, 8, B::LocalFile, 80},
        {"the unit's first branch", E::Custom, 8, B::Unit, 81},
        {"a branch no owner gave", E::Custom, 8, B::Database, 0},
        {"nothing open", E::Custom, 8, B::Any, 0},
        {"unknown", E::Custom, 11, B::Any, 0},
        {"a row that throws answers 0", E::Custom, 9, B::Any, 0},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        EXPECT_EQ(table.Run(*c, k.entry, {k.command, 0, 0, {}}, k.branch), k.result);
    }
    // The list holds exactly one warning. An unknown number or a branch without a row gives 0 in
    // silence; only the exception is logged, with its text.
    EXPECT_EQ(warnings, (std::vector<std::string>{"Vidmora: Custom 9 failed: index 40"}));
    // The control's own table is sound.
    EXPECT_TRUE(c->Commands().SelfCheck().empty());
}

// Every typed event goes out as its numbered event and comes back to a container as the same
// typed row.
TEST_F(VidmoraTest, EveryTypedEventReachesTheContainerAsItsRow) {
    // Takes the events interface, so the same calls with the same values can go to a plain
    // recorder and to the control. A new event has to be added here by hand.
    auto raiseAll = [](VidmoraEvents& to) {
        to.MenuBlock(Variant::Bytes({1, 2, 3}));
        to.GenericStringDataCommand(2, "two", 3, -4, 5);
        to.GenericStringCommand(6, "six");
        to.GenericCommand(7);
        to.New2MBBlockLoaded(8, 0, 9);
        to.UserClickedControl(1, 2, 10.5f, 11.25f);
        to.DisplayMessage("message");
        to.DisplayLED(true);
        to.ChangedSize();
        to.Click();
        to.DblClick();
        to.KeyDown(65, 1);
        to.KeyPress(97);
        to.KeyUp(65, 0);
        to.MouseDown(1, 0, 1.5f, 2.5f);
        to.MouseMove(0, 4, 3.5f, 4.5f);
        to.MouseUp(2, 0, 5.5f, 6.5f);
        to.UpLoadDataBlk(60, {0xFF, 0x00, 0x7F});
        to.WaveletInfo(Variant::Bytes({9}), 3, "Door", "ATM", "01/02/2003", 1, 2, 40, 12);
        to.RQDate("12/31/1999");
        to.RecordingStopped(100);
        to.Recorded60DBlock(1, 2, {1, 2, 3, 4, 5, 2006}, {7, 8, 9, 10, 11, 2006});
        to.RecordingStopped60D(3);
        to.RecordingError(29680, "no device");
        to.StatusInfo("status", Variant::Long(17));
    };
    // The recorder takes the calls directly and gives the rows to expect. The control sends them
    // out as numbered events, and the sink turns those back into rows.
    EventRecorder expected;
    raiseAll(expected);
    // Guards against an event left out of the list above; both sides would lack it, and the
    // comparison would still pass.
    ASSERT_EQ(expected.rows.size(), 25u);
    auto c = Make();
    sink->rows.clear();
    raiseAll(c->Raise());
    // Order, types and values all have to survive the way out and back, among them negative
    // numbers, byte arrays and fractions such as 10.5.
    EXPECT_EQ(sink->rows, expected.rows);
}

// A container connects through the dispatch interface: the priority of Custom 117 goes out in
// the connection request, the host variable gets the address used, and Disconnect ends the link.
TEST_F(VidmoraTest, ConnectsToAUnitThroughItsDispatchInterface) {
    const std::string address = recorderpeer::OwnLoopbackAddress();
    // The last byte of the reply is the unit's kind: 41 is the letter A. The peer listens on a
    // port of its own choosing, which Port gives.
    recorderpeer::RecorderPeer unit(address, {"--connect-reply", "01 00 00 41"});
    auto c = Make();
    // Priority and password must be set before Connect, because they travel in the connection
    // request itself.
    Call(*c, "Custom", {Variant::Integer(117), Variant::Long(5), Variant::Long(0)});
    Call(*c, "Set_Password", {Variant::String("abc")});
    // The variable is kept here, unlike in ConnectTo, because the test checks what Connect writes
    // back into it.
    Variant host = Variant::String(address);
    EXPECT_EQ(
        Call(*c, "Connect", {Variant::Ref(host, mor::com::VT_BSTR), Variant::Long(unit.Port())})
            .iVal(),
        1);
    EXPECT_EQ(host.bstrVal(), address);
    EXPECT_FALSE(Get(*c, "BusyConnecting").boolVal());
    // The unit logs on its own side of the connection. CatchUp comes before every look at the log,
    // so that what was sent has arrived there.
    unit.CatchUp();
    // FF FF, the command 05 00, a length of four bytes, here 5, then five bytes of data. The first
    // is the priority 5. Without priority and password all five are zero, as the request in a
    // later test shows.
    EXPECT_EQ(unit.Requests(), std::vector<std::string>{"FF FF 05 00 00 00 00 05 05 00 0E F4 20"});
    // Dropped so that the messages below are those of Disconnect alone: a single one, with a blank
    // as its text.
    sink->rows.clear();
    Call(*c, "Disconnect", {});
    std::vector<std::string> messages;
    for (const row::DisplayMessage& m : sink->Of<row::DisplayMessage>()) {
        messages.push_back(m.message);
    }
    EXPECT_EQ(messages, std::vector<std::string>{" "});
}

// A record file opened while connected is closed by the tear-down, and the container told.
TEST_F(VidmoraTest, TheTearDownClosesTheRecordFile) {
    const std::string address = recorderpeer::OwnLoopbackAddress();
    recorderpeer::RecorderPeer unit(address, {"--connect-reply", "01 00 00 41"});
    auto c = Make();
    Variant host = Variant::String(address);
    ASSERT_EQ(
        Call(*c, "Connect", {Variant::Ref(host, mor::com::VT_BSTR), Variant::Long(unit.Port())})
            .iVal(),
        1);
    const std::string file = (root.path() / "live.rdb").string();
    EXPECT_EQ(Call(*c, "Open_Record_File", {Variant::String(file), Variant::Boolean(false)}).lVal(),
              0);
    EXPECT_EQ(Call(*c, "Start_Recording", {Variant::Long(0)}).lVal(), 0);
    // Starting to record asks the unit for its camera titles; here the flag for that is up but
    // nothing has been sent yet.
    EXPECT_TRUE(c->UnitLink().Requests().IsSet(RequestFlag::CameraTitles102));
    sink->rows.clear();
    Call(*c, "Disconnect", {});
    EXPECT_FALSE(c->Recording().RecordFileOpen());
    // Disconnect alone closes the file, and one GenericStringCommand 2 with an empty text tells
    // the container. The file stays on the disk.
    EXPECT_EQ(sink->Of<row::GenericStringCommand>(),
              (std::vector<row::GenericStringCommand>{{2, ""}}));
    EXPECT_TRUE(std::filesystem::exists(file));
}

// Tearing a mobile unit's link down stops its sound (what is queued is dropped, and its next
// sound waits until play is in step) and leaves no pause behind for the next source.
TEST_F(VidmoraTest, TheTearDownOfAMobileUnitStopsItsSoundAndEndsThePause) {
    const std::string address = recorderpeer::OwnLoopbackAddress();
    recorderpeer::RecorderPeer unit(address, {"--connect-reply", "01 00 00 40"});
    auto c = Make();
    // Without an audio object the checks on sound would say nothing, so the test stops here on a
    // machine where none could be made.
    ASSERT_NE(CurrentAudio().audio, nullptr);
    Variant host = Variant::String(address);
    ASSERT_EQ(
        Call(*c, "Connect", {Variant::Ref(host, mor::com::VT_BSTR), Variant::Long(unit.Port())})
            .iVal(),
        1);
    // The 40 at the end of the connection reply is the character '@', and it is the kind on which
    // this test depends.
    ASSERT_EQ(CurrentSource().unitKind, '@');
    Call(*c, "Pause", {});
    ASSERT_TRUE(CurrentPlay().paused);
    // The hold is released first, so that finding it set after Disconnect can only be the work of
    // the tear-down.
    LibraryAudio::SetHold(false);
    Call(*c, "Disconnect", {});
    EXPECT_FALSE(CurrentPlay().paused);
    EXPECT_FALSE(CurrentPlay().playing);
    EXPECT_TRUE(CurrentAudio().hold);
}

// The engine's requests go out through the control's link on its ticks: none while the link is
// being made; then, once play starts, the camera titles asked for at start and, after their
// time-out, the camera mask that a new screen mode asked for.
TEST_F(VidmoraTest, TheEnginesRequestsGoOutThroughTheLinkOnItsTicks) {
    mor::win::FakeClock clock{mor::win::MakeLocalTime(2026, 12, 15, 3, 0, 0)};
    mor::vb::VirtualScheduler scheduler{clock};
    mor::vb::ScopedScheduler virtualTime{scheduler};
    const std::string address = recorderpeer::OwnLoopbackAddress();
    recorderpeer::RecorderPeer unit(address, {"--connect-reply", "01 00 00 41"});
    // The peer is told before each step of virtual time, so both sides see the same clock and a
    // time-out on one side fits the other.
    scheduler.beforeTimeMoves = [&](uint64_t ms) { unit.MoveTime(ms); };
    auto c = Make();
    int ticksWhileConnecting = 0;
    // Connect waits by pumping messages, so this handler runs in the middle of it. It makes the
    // worst case by hand: a unit as source, a request waiting and a tick of the engine.
    scheduler.onPump = [&] {
        if (c->Link()->BusyConnecting()) {
            // A tick as the pump would give it, on a unit source with a request waiting.
            SourceState source = c->Source();
            source.kind = SourceKind::Unit;
            c->SetSource(source);
            c->UnitLink().Requests().Set(RequestFlag::Status171);
            c->tmrUpdate.onTimer();
            ++ticksWhileConnecting;
        }
    };
    Variant host = Variant::String(address);
    ASSERT_EQ(
        Call(*c, "Connect", {Variant::Ref(host, mor::com::VT_BSTR), Variant::Long(unit.Port())})
            .iVal(),
        1);
    // The tick is wanted only while connecting. Left in place, the handler would go on running in
    // the time steps below.
    scheduler.onPump = nullptr;
    unit.CatchUp();
    // Shows that the handler really did its work. Otherwise a single request in the log would
    // prove nothing.
    EXPECT_GT(ticksWhileConnecting, 0);
    EXPECT_EQ(unit.Requests(), std::vector<std::string>{"FF FF 05 00 00 00 00 05 00 00 00 00 00"});

    // The status request was set by the handler and would be sent next, ahead of the ones this
    // test is about.
    c->UnitLink().Requests().Clear(RequestFlag::Status171);
    ASSERT_TRUE(c->PutProperty("Multi_Screen_Mode", Variant::Integer(4)).ok());
    Call(*c, "Play", {});
    scheduler.Advance(std::chrono::milliseconds(500));
    unit.CatchUp();
    std::vector<std::string> sent = unit.Requests();
    // One request at a time: the titles' request is outstanding, the mask waits.
    ASSERT_EQ(sent.size(), 2u);
    // The camera titles: a header with length 0 and no data. The peer gives no answer to it, so it
    // stays outstanding.
    EXPECT_EQ(sent[1], "FF FF 00 01 00 00 00 00");
    // Longer than the time-out of the titles' request. Once that is given up, the mask gets its
    // turn.
    scheduler.Advance(std::chrono::milliseconds(5'100));
    unit.CatchUp();
    sent = unit.Requests();
    ASSERT_GE(sent.size(), 3u);
    // The mask has two bytes, FF FF, one bit for each of 16 cameras. Sending it takes its flag
    // down, which the last check confirms. Other requests may follow, so the log is only asked for
    // at least three.
    EXPECT_EQ(sent[2], "FF FF 01 04 00 00 00 02 FF FF");
    EXPECT_FALSE(c->UnitLink().Requests().IsSet(RequestFlag::CameraMask106));
}

// A clip of a unit's disk through the dispatch interface, on the control's own link, engine and
// reply dispatch against tools/recorder-unit serving the sample recording: three blocks from the
// block of the first image, saved exactly as served, and the clip then opens for play. (The
// image handler hands the first image's block to the clip; here the test stands in for it.)
TEST_F(VidmoraTest, AClipOfThreeBlocksOfAUnitsDiskIsSavedAsServedAndOpens) {
    mor::win::FakeClock clock{mor::win::MakeLocalTime(2026, 12, 15, 3, 0, 0)};
    mor::vb::VirtualScheduler scheduler{clock};
    mor::vb::ScopedScheduler virtualTime{scheduler};
    // This fixture does not copy a sample as OpenFileTest does, so the test writes its own. The
    // peer serves that raw file and notes the blocks it sent in served.bin.
    samplerecording::Options options;
    options.folder = root.path() / "rec";
    options.secondsPerBlock = 1;
    std::string error;
    ASSERT_TRUE(samplerecording::WriteSampleRecording(options, error)) << error;
    std::filesystem::create_directories(root.path() / "c" / "clips");
    const std::filesystem::path served = root.path() / "served.bin";
    const std::string address = recorderpeer::OwnLoopbackAddress();
    recorderpeer::RecorderPeer unit(address, {"--connect-reply", "01 00 00 41", "--recording",
                                              (root.path() / "rec" / "sample.raw").string(),
                                              "--disk-map", "--served-blocks", served.string()});
    scheduler.beforeTimeMoves = [&](uint64_t ms) { unit.MoveTime(ms); };
    auto c = Make();
    ASSERT_EQ(ConnectTo(*c, address, unit.Port()), 1);
    // One name for recording and for opening. The control sees c:\clips, which is the folder
    // c/clips made below root.
    const Variant clipName = Variant::String("c:\\clips\\evidence.60D");
    // The clip file is opened first and the recording of 3 blocks started on it, yet no block is
    // asked for until the first image's block is known.
    EXPECT_EQ(Call(*c, "Open_Record_File_60D", {clipName, Variant::Boolean(false)}).lVal(), 0);
    EXPECT_EQ(Call(*c, "Start_Recording_60D", {Variant::Long(3), Variant::Boolean(false)}).lVal(),
              0);
    c->Clip()->ImageShown(0);
    sink->rows.clear();
    // At most 100 steps of 100 ms, ten seconds of virtual time, and it stops as soon as the clip
    // reports its end. A clip that never ends fails the checks below instead of hanging the test.
    for (int step = 0; step < 100 && sink->Of<row::RecordingStopped60D>().empty(); ++step) {
        scheduler.Advance(std::chrono::milliseconds(100));
    }
    EXPECT_EQ(sink->Of<row::Recorded60DBlock>().size(), 3u);
    EXPECT_EQ(sink->Of<row::RecordingStopped60D>(), std::vector<row::RecordingStopped60D>{{3}});
    EXPECT_TRUE(sink->Of<row::RecordingError>().empty());
    auto bytes = [](const std::filesystem::path& file) {
        std::ifstream in(file, std::ios::binary);
        return std::vector<char>(std::istreambuf_iterator<char>(in), {});
    };
    const std::vector<char> clip = bytes(root.path() / "c" / "clips" / "evidence.60D");
    // Three whole blocks of 2,097,152 bytes, 6,291,456 in all, with nothing added before or after
    // them.
    EXPECT_EQ(clip.size(), 3u * 2'097'152u);
    // Compared with == inside EXPECT_TRUE, so that a difference does not print millions of bytes.
    EXPECT_TRUE(clip == bytes(served));
    // The link is closed before the clip is opened as a file, so that playing starts from a source
    // of its own.
    Call(*c, "Disconnect", {});
    EXPECT_EQ(Call(*c, "OpenFile", {clipName}).iVal(), 0);
}

namespace {

// A dome console that keeps what the container handed it.
struct HandedDome : FakeDomeConsole {
    std::vector<std::vector<uint8_t>> handed;
    // The data is only a view of the caller's bytes, so a copy is kept for the test to look at
    // later.
    void RemoteSendPtz(std::span<const uint8_t> data) override {
        handed.emplace_back(data.begin(), data.end());
    }
};

} // namespace

// The container's request methods: what each stores and raises, and each refusal with what it
// raises (nothing is stored, no flag goes up).
TEST_F(VidmoraTest, TheRequestMethodsStoreAndRaiseTheirRequests) {
    auto c = Make();
    mor::readerctl::UnitLink* link = c->Link();
    ASSERT_NE(link, nullptr);
    auto owned = std::make_unique<HandedDome>();
    // The plain pointer is taken before ownership passes to the control. It is good as long as the
    // control keeps this console.
    HandedDome* dome = owned.get();
    c->UnitLink().SetDomeConsole(std::move(owned));
    UnitRequests& requests = c->UnitLink().Requests();
    auto flagged = [&](RequestFlag flag, int32_t param1) {
        return requests.IsSet(flag) && requests.Params(flag).param1 == param1;
    };
    // -1 when no command was raised, a value that none of the cases expects, so silence cannot
    // pass for a command.
    auto lastCommand = [&]() -> int16_t {
        const auto commands = sink->Of<row::GenericCommand>();
        return commands.empty() ? -1 : commands.back().command;
    };
    using V = Variant;
    struct Case {
        const char* name;
        const char* member;
        std::vector<Variant> args;
        long error; // the number the container gets, 0 for none
        // Run after the call. It looks at flags, stored values and events together, so a case can
        // also demand that something did not happen.
        std::function<bool()> holds;
    };
    // Flags are cleared between cases but stored values are not, and several cases use that. The
    // masks keep 65535 when switched off, quality -1 leaves the 130 of 2 with 1, which is 128 + 2,
    // and a refused text leaves AB.
    const Case cases[] = {
        {"Set_Custom_Camera_Mask 1, 70000, -5: both 65535",
         "Set_Custom_Camera_Mask",
         {V::Boolean(true), V::Long(70000), V::Long(-5)},
         0,
         [&] {
             // Both values are out of range, one above and one below, and both end as 65535, all
             // 16 bits set. No error reaches the container.
             return CurrentLink().customCameraMask && CurrentLink().customCameraMask16 == 0xFFFF &&
                    CurrentLink().customCameraMask32 == 0xFFFF &&
                    requests.IsSet(RequestFlag::CameraMask106);
         }},
        {"Set_Custom_Camera_Mask 0, 3, 3: off, the masks kept",
         "Set_Custom_Camera_Mask",
         {V::Boolean(false), V::Long(3), V::Long(3)},
         0,
         [&] {
             return !CurrentLink().customCameraMask && CurrentLink().customCameraMask16 == 0xFFFF &&
                    requests.IsSet(RequestFlag::CameraMask106);
         }},
        {"Set_Image_Quality 9, 0: code 0",
         "Set_Image_Quality",
         {V::Long(9), V::Long(0)},
         0,
         [&] { return flagged(RequestFlag::Quality121, 0); }},
        {"Set_Image_Quality 2, 1: code 130",
         "Set_Image_Quality",
         {V::Long(2), V::Long(1)},
         0,
         [&] { return flagged(RequestFlag::Quality121, 130); }},
        {"Set_Image_Quality -1, 1 leaves the code as it was",
         "Set_Image_Quality",
         {V::Long(-1), V::Long(1)},
         0,
         [&] { return flagged(RequestFlag::Quality121, 130); }},
        {"Get_Menu_Block 255",
         "Get_Menu_Block",
         {V::Integer(255)},
         0,
         [&] {
             return flagged(RequestFlag::MenuBlock137, 255) &&
                    link->LinkFlags().containerAskedMenuBlock;
         }},
        {"Get_Menu_Block 256 asks for nothing",
         "Get_Menu_Block",
         {V::Integer(256)},
         0,
         [&] {
             // A block number that does not fit a byte is ignored without an error, while
             // Send_Key_Code and Send_ATM_Text answer such a number with error 6, overflow.
             // Neither the request nor the link's note of who asked is set.
             return !requests.IsSet(RequestFlag::MenuBlock137) &&
                    !link->LinkFlags().containerAskedMenuBlock;
         }},
        {"Get_Menu_Block -1 asks for nothing, not the block before",
         "Get_Menu_Block",
         {V::Integer(-1)},
         0,
         [&] {
             return !requests.IsSet(RequestFlag::MenuBlock137) &&
                    !link->LinkFlags().containerAskedMenuBlock;
         }},
        {"Send_Key_Code 65",
         "Send_Key_Code",
         {V::Integer(65)},
         0,
         [&] { return flagged(RequestFlag::KeyCode143, 65) && link->Stored().keyCode == 65; }},
        {"Send_Key_Code 256 overflows",
         "Send_Key_Code",
         {V::Integer(256)},
         6,
         [&] { return !requests.IsSet(RequestFlag::KeyCode143); }},
        {"Send_ATM_Text 3, 7, AB",
         "Send_ATM_Text",
         {V::Integer(3), V::Integer(7), V::String("AB")},
         0,
         [&] { return requests.IsSet(RequestFlag::UnitText144) && link->Stored().text == "AB"; }},
        {"Send_ATM_Text camera 300 overflows at the call",
         "Send_ATM_Text",
         {V::Integer(300), V::Integer(7), V::String("CD")},
         6,
         [&] { return !requests.IsSet(RequestFlag::UnitText144) && link->Stored().text == "AB"; }},
        {"Send_ATM_Text event -1 overflows at the call",
         "Send_ATM_Text",
         {V::Integer(3), V::Integer(-1), V::String("CD")},
         6,
         [&] { return !requests.IsSet(RequestFlag::UnitText144); }},
        {"Get_Status_Info",
         "Get_Status_Info",
         {},
         0,
         [&] {
             return requests.IsSet(RequestFlag::Status171) &&
                    link->LinkFlags().containerAskedStatus;
         }},
        {"SetVideoStandard 2 is PAL",
         "SetVideoStandard",
         {V::Integer(2)},
         0,
         [&] { return c->VideoStandard == 0 && c->Source().isPal; }},
        {"SetVideoStandard 1 is NTSC",
         "SetVideoStandard",
         {V::Integer(1)},
         0,
         [&] { return c->VideoStandard == 1 && !c->Source().isPal; }},
        {"CustomWithVariant 1 does nothing",
         "CustomWithVariant",
         {V::Integer(1), V::Long(0), V::Long(0), V::Bytes({1, 2, 3})},
         0,
         [&] { return dome->handed.empty(); }},
        {"CustomWithVariant 0 hands its bytes to the dome console",
         "CustomWithVariant",
         {V::Integer(0), V::Long(0), V::Long(0), V::Bytes({0x10, 0x05, 0x15})},
         0,
         [&] {
             // The bytes arrive once and unchanged. The case for command 1 has to stand before
             // this one, because the console's list is not emptied between cases.
             return dome->handed == std::vector<std::vector<uint8_t>>{{0x10, 0x05, 0x15}};
         }},
        {"Enter_Live_Look_In_Mode",
         "Enter_Live_Look_In_Mode",
         {},
         0,
         [&] {
             return requests.IsSet(RequestFlag::LiveLookIn114) && CurrentLink().liveMode &&
                    lastCommand() == 15;
         }},
        {"Enter_Playback_Mode",
         "Enter_Playback_Mode",
         {},
         0,
         [&] {
             return requests.IsSet(RequestFlag::PlaybackMode115) && !CurrentLink().liveMode &&
                    lastCommand() == 16;
         }},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        // Starts at 1, as 0 is no request to clear. Without this loop a flag from the case before
        // could make the next one pass.
        for (int f = 1; f < int(RequestFlag::Count); ++f) {
            requests.Clear(RequestFlag(f));
        }
        // The notes of what the container asked for are kept apart from the requests, so they need
        // a reset of their own.
        link->LinkFlags() = {};
        sink->rows.clear();
        // The case is constant and CallMethod works on a list it may change, so it gets a copy.
        std::vector<Variant> args = k.args;
        const auto result = c->CallMethod(k.member, args);
        EXPECT_EQ(result.ok() ? 0 : result.error().number, k.error);
        EXPECT_TRUE(k.holds());
    }
}

// The methods' requests go out on the engine's ticks; a menu block of too few values is not
// sent, and the container still hears it handled.
TEST_F(VidmoraTest, TheRequestMethodsReachTheUnit) {
    mor::win::FakeClock clock{mor::win::MakeLocalTime(2026, 12, 15, 3, 0, 0)};
    mor::vb::VirtualScheduler scheduler{clock};
    mor::vb::ScopedScheduler virtualTime{scheduler};
    std::vector<std::string> warnings;
    mor::win::ScopedWarningHandler collect([&](std::string_view w) { warnings.emplace_back(w); });
    const std::string address = recorderpeer::OwnLoopbackAddress();
    recorderpeer::RecorderPeer unit(address, {"--connect-reply", "01 00 00 41"});
    scheduler.beforeTimeMoves = [&](uint64_t ms) { unit.MoveTime(ms); };
    auto c = Make();
    ASSERT_EQ(ConnectTo(*c, address, unit.Port()), 1);
    sink->rows.clear();
    // Ten bytes are too few for a menu block. The container still gets command 29, just as if it
    // had been sent, and only the log says otherwise.
    Call(*c, "Set_Menu_Block", {Variant::Bytes(std::vector<uint8_t>(10, 1))});
    scheduler.Advance(std::chrono::milliseconds(300));
    const auto commands = sink->Of<row::GenericCommand>();
    ASSERT_EQ(commands.size(), 1u);
    EXPECT_EQ(commands[0].command, 29);
    bool logged = false;
    for (const std::string& w : warnings) {
        logged |= w.find("not sent") != std::string::npos;
    }
    EXPECT_TRUE(logged);

    // 17 bytes is a length that is sent. The first is 5, so the data can be recognised in the
    // unit's log.
    std::vector<uint8_t> block(17, 0);
    block[0] = 5;
    Call(*c, "Set_Menu_Block", {Variant::Bytes(block)});
    Call(*c, "Get_Menu_Block", {Variant::Integer(255)});
    Call(*c, "Send_ATM_Text", {Variant::Integer(3), Variant::Integer(7), Variant::String("AB")});
    // Small steps give the engine several ticks. It sends one request at a time, so three requests
    // need more than one tick.
    for (int i = 0; i < 10; ++i) {
        scheduler.Advance(std::chrono::milliseconds(100));
    }
    unit.CatchUp();
    std::vector<std::string> sent = unit.Requests();
    // The connection request and the three calls above. The block of ten bytes is not among them.
    ASSERT_EQ(sent.size(), 4u);
    // The length 00 00 00 11 is 17, followed by the 17 bytes given, 05 first.
    EXPECT_EQ(sent[1],
              "FF FF 04 01 00 00 00 11 05 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00");
    EXPECT_EQ(sent[2], "FF FF 04 00 00 00 00 01 FF");
    // Four bytes of data: camera 03, event 07, and 41 42 for the letters A and B.
    EXPECT_EQ(sent[3], "FF FF 08 00 00 00 00 04 03 07 41 42");
}

namespace mor::readerctl {
namespace {

// The disk view and the grid editor as the control assembles them: shown by 151, unloaded by
// the disk-map request 101 and live mode 114 but not by 150, which only sets the fast step, and
// the container's grid bytes reaching the editor through SendDataBlk 1.
class DiskBrowseControlTest : public VidmoraTest {};

TEST_F(DiskBrowseControlTest, CommandsShowAndUnloadTheDiskView) {
    auto c = Make();
    // No unit is connected. The source is only described as one, which is enough for the view to
    // open on the map filled in below.
    SourceState source = c->Source();
    source.kind = SourceKind::Unit;
    source.unitKind = 'R';
    source.diskMap = DiskMapSource::UnitDisk;
    c->SetSource(source);
    SharedTables& tables = Tables();
    tables.DiskMapBytes.assign(3 * 32, 0);
    for (uint8_t i = 0; i < 3; ++i) {
        // A map entry takes 32 bytes and starts with its block number, high byte first. Byte 3 is
        // therefore the lowest one, and 40 to 42 fit in it alone.
        tables.DiskMapBytes[size_t(32 * i + 3)] = uint8_t(40 + i); // block numbers 40-42
    }
    tables.DiskMapCount = 3;
    tables.DiskBlockTable.assign(3, DiskBlockEntry{});
    struct Case {
        const char* name;
        int16_t command;
        bool stays;
    };
    const Case cases[] = {
        {"150 only sets the fast step", 150, true},
        {"101 asks for a new map without the view", 101, false},
        {"114 goes live without the view", 114, false},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        // Asked for in every round, because the case before may have closed the view. 150 leaves
        // it open, and 151 must then still succeed.
        Call(*c, "Custom", {Variant::Integer(151), Variant::Long(0), Variant::Long(0)});
        ASSERT_TRUE(c->Browse().HasDiskView());
        // The table was filled with empty entries above, so 42 shows that opening the view has
        // read the numbers from the map bytes.
        EXPECT_EQ(tables.DiskBlockTable[2].blockNumber, 42u);
        Call(*c, "Custom", {Variant::Integer(k.command), Variant::Long(0), Variant::Long(0)});
        EXPECT_EQ(c->Browse().HasDiskView(), k.stays);
    }
    // The table is no map a link to a unit read: protect asks for nothing, and says so. (The
    // blocks a linked unit is asked to protect: UnitRequestsTest, CompositionTest.)
    mor::afx::ScriptedPrompts prompts;
    Call(*c, "Custom", {Variant::Integer(165), Variant::Long(1), Variant::Long(2)});
    EXPECT_FALSE(c->UnitLink().Requests().IsSet(RequestFlag::BlockRange165));
    EXPECT_EQ(prompts.Texts(),
              std::vector<std::string>{"No unit is connected. Nothing was sent to the unit."});
    // The tables are shared by all controls, so the made-up map is removed before the next test.
    Tables() = SharedTables{};
}

// The disk view fed by a recorder unit of its own process: its map over the link, then what
// the view's events ask of the unit, as the unit logs the requests.
class UnitDiskViewTest : public DiskBrowseControlTest {
protected:
    // The sample goes into root/rec, from where Serve gives its raw file to the unit. The base
    // set-up has to come first, as it provides root.
    void SetUp() override {
        DiskBrowseControlTest::SetUp();
        samplerecording::Options options;
        options.folder = root.path() / "rec";
        options.secondsPerBlock = 1;
        std::string error;
        ASSERT_TRUE(samplerecording::WriteSampleRecording(options, error)) << error;
    }
    // The map read from the unit lies in shared tables and would otherwise still be there for the
    // next test. The base then ends the controls.
    void TearDown() override {
        Tables() = SharedTables{};
        DiskBrowseControlTest::TearDown();
    }
    // A unit of that kind serving the sample recording's map; the control connected, the map
    // asked for and shown.
    std::unique_ptr<recorderpeer::RecorderPeer> Serve(uint8_t kind, std::shared_ptr<Vidmora>& c) {
        // The kind becomes the last byte of the connection reply: 'P' gives 01 00 00 50. That is
        // 11 characters and the closing zero, so 16 are enough.
        char reply[16];
        std::snprintf(reply, sizeof reply, "01 00 00 %02X", kind);
        std::vector<std::string> options{"--connect-reply", reply, "--recording",
                                         (root.path() / "rec" / "sample.raw").string(),
                                         "--disk-map"};
        if (kind == 'P') {
            // A unit of volumes answers its volume's map (10/4) and its volume list (10/0).
            WriteVolumeUnitReplies();
            for (const char* file : {"10/4=map.hex", "10/0=volumes.hex"}) {
                const std::string text = file;
                options.push_back("--reply");
                // The first five characters, such as 10/4=, stay as they are. The rest is a file
                // name and gets the full path: map.hex becomes root/map.hex.
                options.push_back(text.substr(0, 5) + (root.path() / text.substr(5)).string());
            }
        }
        const std::string address = recorderpeer::OwnLoopbackAddress();
        auto unit = std::make_unique<recorderpeer::RecorderPeer>(address, options);
        // The handler keeps a plain pointer to the unit, which the caller owns. It must be removed
        // before the unit goes if time can still move, as the loop over the cases does.
        scheduler.beforeTimeMoves = [u = unit.get()](uint64_t ms) { u->MoveTime(ms); };
        Tables() = SharedTables{};
        c = Make();
        // A fast link: over a slow one the engine does not ask for mini headers.
        Call(*c, "Custom", {Variant::Integer(125), Variant::Long(1), Variant::Long(0)});
        EXPECT_EQ(ConnectTo(*c, address, unit->Port()), 1);
        // 101 asks for the disk map. A unit of volumes is asked with 1004 as well, so that its
        // volume's map and list arrive.
        Call(*c, "Custom", {Variant::Integer(101), Variant::Long(0), Variant::Long(0)});
        if (kind == 'P') {
            Call(*c, "Custom", {Variant::Integer(1004), Variant::Long(0), Variant::Long(0)});
        }
        // Long enough for every request of the connection to be answered or to time out.
        for (int i = 0; i < 10; ++i) {
            // Ten times half a second, five seconds of virtual time.
            Ticks();
        }
        // Both kinds serve a map of three blocks, so the view below has entries 0 to 2 in either
        // case.
        EXPECT_EQ(Tables().DiskMapCount, 3);
        Call(*c, "Custom", {Variant::Integer(151), Variant::Long(0), Variant::Long(0)});
        EXPECT_TRUE(c->Browse().HasDiskView());
        return unit;
    }
    // A recorder of volumes: a volume's map of three blocks from 0x10, and a list of two used
    // volumes of 32 cameras.
    void WriteVolumeUnitReplies() {
        // The length 60 is 96, three mini headers of 32 bytes on two lines each. Each begins with
        // its block number and its first and last time, four bytes each, high byte first. Tests
        // below look for exactly these numbers.
        std::ofstream(root.path() / "map.hex")
            << "FF FF 64 00 00 00 00 60  # 100/0, three mini headers\n"
               "00 00 00 10 4F 60 5E 10 4F 60 5E 1F 00 30 FF FF  # block 0x10, 15 s, present\n"
               "00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00\n"
               "00 00 00 11 4F 60 5E 20 4F 60 5E 2F 00 30 FF FF  # block 0x11, alarm on camera 1\n"
               "00 00 00 00 00 01 00 00 00 00 00 00 00 00 00 00\n"
               "00 00 00 12 4F 60 5E 30 4F 60 5E 3F 00 30 FF FF  # block 0x12\n"
               "00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00\n";
        // The length 19 is 25: two volumes of 12 bytes and one byte for the camera count. 20 is 32
        // cameras.
        std::ofstream(root.path() / "volumes.hex")
            << "FF FF 6E 00 00 00 00 19  # 110/0, 25 bytes\n"
               "00 00 00 01 4F 5F 0C 90 4F 60 50 00  # volume 1: used, the day before\n"
               "00 00 00 01 4F 60 5E 10 4F 62 31 18  # volume 2: used, 3/14 9:00 on\n"
               "20                                   # 32 cameras\n";
    }
    // Half a second in five steps, so that timers and answers get their turn in between. One call
    // is enough for a request to go out.
    void Ticks() {
        for (int i = 0; i < 5; ++i) {
            scheduler.Advance(std::chrono::milliseconds(100));
        }
    }
    // The requests the unit logged since the last call.
    std::vector<std::string> NewRequests(recorderpeer::RecorderPeer& unit) {
        unit.CatchUp();
        std::vector<std::string> all = unit.Requests();
        // The unit's log only grows, so the new requests are those after the number already seen.
        // Calling this without using the result skips what has been logged so far.
        std::vector<std::string> fresh(all.begin() + std::ptrdiff_t(m_seen), all.end());
        m_seen = all.size();
        return fresh;
    }
    // Counts for one unit. It has to go back to 0 when another unit is started, whose log begins
    // empty.
    size_t m_seen = 0;
    // The unit and the control on one virtual clock.
    mor::win::FakeClock clock{mor::win::MakeLocalTime(2026, 12, 15, 3, 0, 0)};
    mor::vb::VirtualScheduler scheduler{clock};
    // As members, the virtual clock and scheduler are in force before SetUp and still there while
    // TearDown ends the controls.
    mor::vb::ScopedScheduler virtualTime{scheduler};
};

TEST_F(UnitDiskViewTest, TheViewsGenericEventsReachTheUnitAndTheControl) {
    struct Case {
        const char* name;
        uint8_t kind;
        int32_t value1;
        int32_t value2;
        // The unit's requests that follow, as it logs them.
        std::vector<std::string> requests;
        std::function<void(Vidmora&, RecordingSink&)> check;
    };
    // The second value travels in the data: command 1 with 2 gives 00 00 00 02, and choosing
    // volume 1 ends in 01. The same command 2 asks for a map or for a list and a map, depending on
    // the unit's kind.
    const Case cases[] = {
        {"1 asks for the block at once", 'R', 1, 2, {"FF FF 01 67 00 00 00 04 00 00 00 02"}, {}},
        {"2 asks a unit without volumes for its map", 'R', 2, 0, {"FF FF 00 00 00 00 00 00"}, {}},
        {"2 asks a unit with volumes for its list and the volume's map",
         'P',
         2,
         0,
         {"FF FF 0A 00 00 00 00 00", "FF FF 0A 04 00 00 00 01 00"},
         {}},
        {"3 chooses the second volume: its list and its map",
         'P',
         3,
         1,
         {"FF FF 0A 00 00 00 00 00", "FF FF 0A 04 00 00 00 01 01"},
         [](Vidmora&, RecordingSink&) { EXPECT_EQ(CurrentLink().selectedDisk, 1); }},
        {"4 with 0 stops the drawing",
         'R',
         4,
         0,
         {},
         [](Vidmora& c, RecordingSink&) { EXPECT_FALSE(c.WaveletDisplayEnable.boolVal()); }},
        {"4 with any other value draws again",
         'R',
         4,
         7,
         {},
         [](Vidmora& c, RecordingSink&) { EXPECT_TRUE(c.WaveletDisplayEnable.boolVal()); }},
        {"5 lays the screen out as 40",
         'R',
         5,
         0,
         {},
         [](Vidmora& c, RecordingSink&) { EXPECT_EQ(c.Multi_Screen_Mode.ToLong().value(), 40); }},
        {"0 stops play and tells the container",
         'R',
         0,
         0,
         {},
         [](Vidmora&, RecordingSink& events) {
             const auto commands = events.Of<row::GenericCommand>();
             ASSERT_FALSE(commands.empty());
             // The first command the container hears is 11; others may follow it.
             EXPECT_EQ(commands.front().command, 11);
             EXPECT_FALSE(CurrentPlay().playing);
         }},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        m_seen = 0;
        std::shared_ptr<Vidmora> c;
        auto unit = Serve(k.kind, c);
        // Throws away what connecting and opening the view asked for, so that only the requests of
        // the event remain.
        NewRequests(*unit);
        sink->rows.clear();
        // Calls the view's event as its own controls would, with no mouse or key involved. The
        // case holds the command as a number, hence the cast.
        c->Browse().DiskViewWindow()->GenericCommand(static_cast<DiskViewCommand>(k.value1),
                                                     k.value2);
        // Three seconds, enough for two requests one after the other. A case that expects none
        // also has this time to show one.
        for (int i = 0; i < 6; ++i) {
            Ticks();
        }
        EXPECT_EQ(NewRequests(*unit), k.requests)
            << "the unit's log: " << ::testing::PrintToString(unit->Lines());
        // Some cases have nothing more to check, and calling an empty function would throw.
        if (k.check) {
            k.check(*c, *sink);
        }
        // The control ends while its unit still runs, and the time handler goes last. After that
        // the unit can be destroyed at the end of the round without anything pointing to it.
        c->Terminate();
        controls.clear();
        scheduler.beforeTimeMoves = nullptr;
    }
}

// A 32-camera unit of kind 'P' tells its camera count with its volume list: the unit link keeps
// it for the disk view, which then offers the upper cameras and lists the used volumes.
TEST_F(UnitDiskViewTest, TheVolumeListOfAThirtyTwoCameraUnitReachesTheView) {
    std::shared_ptr<Vidmora> c;
    auto unit = Serve('P', c);
    // Taken from the last byte of the volume list, 0x20.
    EXPECT_EQ(DiskView().UnitCameraCount, 32);
    bool told = false;
    for (const auto& row : sink->Of<row::GenericStringDataCommand>()) {
        // Several events of this kind can come, so one with command 3, the kind and the count 32
        // is enough.
        told |= row.command == 3 && row.val1 == 'P' && row.val2 == 32;
    }
    EXPECT_TRUE(told) << "the container hears the unit's kind and camera count";
    // The unit's own block numbers, from the hand-written map.
    ASSERT_EQ(Tables().DiskBlockTable.size(), 3u);
    EXPECT_EQ(Tables().DiskBlockTable[2].blockNumber, 0x12u);
    frmDiskView* view = c->Browse().DiskViewWindow();
    ASSERT_NE(view, nullptr);
    CWnd* upper = view->Control("chkUpperCameras");
    ASSERT_NE(upper, nullptr);
    EXPECT_TRUE(upper->IsWindowVisible());
    vb::VbComboBox* list = view->ComboBox("cboDisk");
    ASSERT_NE(list, nullptr);
    // Asserted before the entry at index 1 is read. Both volumes in the hand-written list are
    // marked as used.
    ASSERT_EQ(list->ListCount(), 2);
    // Index 1 is the second volume, numbered from 1 for the user. Its times lie 0x1D308, or
    // 119,560, seconds apart: 33 hours, 12 minutes and 40 seconds from the first to the last.
    EXPECT_EQ(list->List(1), "No 2: <3/14/2002 9:00:00 AM - 3/15/2002 6:12:40 PM>");
}

// Protect, Unprotect, Erase Select, Erase All and the log: each item asks, then its request goes
// out on the engine's next tick with the unit's own block numbers (0x10-0x12 for entries 0-2)
// or times, big-endian; a second mark before that tick replaces the first.
TEST_F(UnitDiskViewTest, TheViewsBlockCommandsGoToTheUnitOnTheNextTick) {
    std::shared_ptr<Vidmora> c;
    auto unit = Serve('P', c);
    NewRequests(*unit);
    frmDiskView& view = *c->Browse().DiskViewWindow();
    // Sets the selection, queues the answer and then clicks the item. The answer has to be there
    // first, because the question is asked inside the click.
    auto click = [&](const char* item, int32_t first, int32_t end, bool yes) {
        DiskView().SelectionStartBlock = first;
        DiskView().SelectionEndBlock = end;
        prompts.AnswerMessageBox(yes ? IDYES : IDNO);
        view.PopupMenu().Find(item)->onClick();
    };
    struct Case {
        const char* name;
        std::function<void()> marks;
        std::vector<std::string> requests;
    };
    // The end of a selection is not part of it: 0 and 2 mean entries 0 and 1, sent as blocks 0x10
    // and 0x11. One entry, 2 to 3, gives 0x12 twice. Erase All names no blocks, so its length is
    // 0.
    const Case cases[] = {
        {"Protect of entries 0 and 1",
         [&] { click("mnuProtect", 0, 2, true); },
         {"FF FF 09 00 00 00 00 08 00 00 00 10 00 00 00 11"}},
        {"Unprotect: the later mark replaces the earlier",
         [&] {
             click("mnuUnprotect", 0, 1, true);
             click("mnuUnprotect", 1, 3, true);
         },
         {"FF FF 09 06 00 00 00 08 00 00 00 11 00 00 00 12"}},
        {"Erase Select answered No sends nothing",
         [&] { click("mnuEraseSelect", 0, 3, false); },
         {}},
        {"Erase Select of entry 2",
         [&] { click("mnuEraseSelect", 2, 3, true); },
         {"FF FF 09 0B 00 00 00 08 00 00 00 12 00 00 00 12"}},
        {"Erase All asks too, and No keeps the disk", [&] { click("mnuErase", 0, 0, false); }, {}},
        {"Erase All answered Yes",
         [&] { click("mnuErase", 0, 0, true); },
         {"FF FF 09 04 00 00 00 00"}},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        // All clicks of a case happen before time moves. This is how the second Unprotect can
        // replace the first, and why one request is expected and not two.
        k.marks();
        Ticks();
        EXPECT_EQ(NewRequests(*unit), k.requests);
    }
    // The log of the selection's times.
    DiskView().SelectionStartBlock = 0;
    // For the log the entry at the end is read too: with 0 and 1 the last time is 4F 60 5E 2F,
    // that of block 0x11.
    DiskView().SelectionEndBlock = 1;
    view.PopupMenu().Find("mnuGetLog")->onClick();
    Ticks();
    const std::vector<std::string> log = NewRequests(*unit);
    ASSERT_EQ(log.size(), 1u);
    // From the first time of block 0x10 to the last time of block 0x11.
    EXPECT_EQ(log[0], "FF FF 09 02 00 00 00 08 4F 60 5E 10 4F 60 5E 2F");
}

TEST_F(DiskBrowseControlTest, GridBytesReachTheEditorThroughSendDataBlk) {
    auto c = Make();
    // Opens the grid editor. It has to exist before the bytes are sent, as they go to the open
    // window.
    Call(*c, "Custom", {Variant::Integer(140), Variant::Long(2), Variant::Long(0)});
    frmActGrid* editor = c->Browse().ActGridWindow();
    ASSERT_NE(editor, nullptr);
    // 32 bytes are 256 bits, a grid of 16 rows of 16, two bytes to a row. Byte 31 is the second
    // byte of row 15, and its lowest bit is column 15, the cell checked below.
    std::vector<uint8_t> grid(32, 0);
    grid[31] = 0x01;
    Call(*c, "SendDataBlk", {Variant::Integer(1), Variant::Bytes(grid)});
    clsActGrid* camera1 = nullptr;
    // Index 0 is the first camera. The call gives 1 when it has set the pointer, which is asserted
    // before the grid is read through it.
    ASSERT_EQ(editor->GetCamActGrid(0, camera1), 1);
    EXPECT_EQ(camera1->GetGrid(15, 15), 1);
    // Closing the control with the editor open leaves nothing behind.
    c->Terminate();
}

} // namespace
} // namespace mor::readerctl
