// The control in process, through its dispatch interface and events, on the offscreen platform:
// the defaults of a new instance, read-only properties in run and design mode, property
// notices, the settings commands, the audio device that refuses, property bags, the text
// provider by ProgID, and the member windows that close with the control.

#include "afx/AfxTestSupport.h"
#include "readerctl/DriveRootFixture.h"

#include "platform/afx/DisplayInfo.h"
#include "platform/afx/ScriptedPrompts.h"
#include "platform/afx/Wnd.h"
#include "platform/com/ClassRegistry.h"
#include "platform/com/DispatchObject.h"
#include "platform/com/PropertyBag.h"
#include "platform/win/Warning.h"
#include "platform/win/WaveOut.h"
#include "readerctl/control/SharedTables.h"
#include "readerctl/control/UserTexts.h"
#include "readerctl/control/Vidmora.h"
#include "readerctl/control/VidmoraClass.h"
#include "readerctl/control/VidmoraIds.h"
#include "tools/sample-recording/SampleRecording.h"

#include <QColor>
#include <QImage>
#include <gtest/gtest.h>

#include <fstream>

using namespace mor::readerctl;
using mor::com::Variant;

namespace {

// Drives one control at a time as a container would: VidmoraTest::Make sites it, connects a
// recording sink and creates its window, and the tests then put and get properties, call methods
// by name and compare what the sink heard. Much of what they check lies in the state behind
// Library() and Tables(), which is not a member of the control, so a case that depends on a value
// sets it first. OpenFileTest adds a sample recording and follows an opening through its events,
// that state and the message boxes. TearDown ends the controls before their host window goes.
struct Heard {
    std::string name;
    std::vector<Variant> args;
};

class RecordingSink : public mor::com::IEventSink, public mor::com::IPropertyNotifySink {
public:
    // Each answer is cast to the interface asked for before it becomes a void pointer. The two
    // bases lie at different addresses in the object, so returning plain this would hand the
    // second interface a wrong pointer.
    void* QueryInterface(const mor::com::IID& iid) override {
        if (iid == mor::com::IID_IEventSink) {
            return static_cast<mor::com::IEventSink*>(this);
        }
        if (iid == mor::com::IID_IPropertyNotifySink) {
            return static_cast<mor::com::IPropertyNotifySink*>(this);
        }
        return nullptr;
    }
    void OnEvent(const mor::com::EventCall& call) override {
        Heard heard{std::string(call.name), {}};
        for (const Variant& arg : call.args) {
            heard.args.push_back(arg.Deref()); // the raiser's values live only for the call
        }
        events.push_back(std::move(heard));
    }
    void OnChanged(mor::com::DISPID id, std::string_view name) override {
        notices.emplace_back(id, std::string(name));
    }
    // Returns copies in the order they were raised, so a test can clear events afterwards and
    // still use what it found.
    std::vector<Heard> Named(const std::string& name) const {
        std::vector<Heard> found;
        for (const Heard& h : events) {
            if (h.name == name) {
                found.push_back(h);
            }
        }
        return found;
    }
    // Grows through the whole test, across all controls made with Make, since they share one sink.
    // Tests that count events from a certain step on clear it just before that step.
    std::vector<Heard> events;
    // Holds the identifier and the name of each change in order, so a test can check that both
    // belong to the same property.
    std::vector<std::pair<mor::com::DISPID, std::string>> notices;
};

class VidmoraTest : public DriveRootTest {
protected:
    // The base goes first, then the Qt application, which must exist before a window is created.
    // The host has no WS_VISIBLE, so only a test that needs it on screen shows it.
    void SetUp() override {
        DriveRootTest::SetUp();
        mor::afx::test::EnsureQtApp();
        host.CreateEx(0, nullptr, "host", WS_POPUP, CRect(0, 0, 320, 260), nullptr, 0);
    }
    void TearDown() override {
        // This also reaches controls that a test has already terminated, which relies on a second
        // Terminate changing nothing.
        for (auto& c : controls) {
            c->Terminate();
        }
        controls.clear();
        host.DestroyWindow();
        // The text provider is set by a free function and not held by a control, so it would
        // otherwise answer for the next test as well.
        SetTextProviderFn(nullptr);
        DriveRootTest::TearDown();
    }
    // Made as a container makes it: site and sinks first, then the window, Initialize and the
    // properties.
    std::shared_ptr<Vidmora> Make(bool userMode = true,
                                  const mor::com::PropertyBag* saved = nullptr) {
        auto control = std::make_shared<Vidmora>();
        // The control gets only a raw pointer to its site, so the site is kept in the fixture.
        // Holding it by unique_ptr keeps its address fixed when the vector grows.
        sites.push_back(std::make_unique<mor::com::AmbientSite>(
            mor::com::AmbientProperties{.userMode = userMode}, &host));
        control->SetClientSite(sites.back().get());
        // The sink is connected before Initialize because Initialize already raises notices;
        // connected later, it would miss the two that the defaults test counts.
        control->Advise(sink);
        control->AdvisePropertyNotify(sink);
        EXPECT_TRUE(control->CreateControlWindow(&host, {0, 0, 271, 231}));
        control->Initialize();
        // Exactly one of the two runs: a saved bag replaces InitProperties and is not laid over
        // it, so ReadProperties must supply the defaults of whatever the bag leaves out.
        if (saved) {
            control->ReadProperties(*saved);
        } else {
            control->InitProperties();
        }
        // The fixture stays a second owner, so TearDown can terminate the control even when the
        // test has dropped its own pointer.
        controls.push_back(control);
        return control;
    }
    // A failed read is recorded as a test failure and gives an empty Variant, so the test runs on.
    // ASSERT_TRUE cannot be used here, as it needs a function that returns void.
    Variant Get(Vidmora& c, std::string_view name) {
        auto v = c.GetProperty(name);
        EXPECT_TRUE(v.ok()) << name;
        return v.ok() ? v.value() : Variant();
    }
    // Handles failure as Get does. A method that is expected to fail must go through CallMethod
    // directly, since this helper counts an error as a test failure.
    Variant Call(Vidmora& c, std::string_view name, std::vector<Variant> args) {
        auto v = c.CallMethod(name, args);
        EXPECT_TRUE(v.ok()) << name;
        return v.ok() ? v.value() : Variant();
    }

    CWnd host;
    std::shared_ptr<RecordingSink> sink = std::make_shared<RecordingSink>();
    // Declared before controls, so it is destroyed after them and no control is left with a
    // pointer to a dead site.
    std::vector<std::unique_ptr<mor::com::AmbientSite>> sites;
    std::vector<std::shared_ptr<Vidmora>> controls;
    // Collects the message boxes of the whole test. Checks of a single step therefore compare the
    // count before and after it, or look at the last entry.
    mor::afx::ScriptedPrompts prompts;
};

TEST_F(VidmoraTest, ANewInstanceHasItsDefaults) {
    auto c = Make();
    EXPECT_FALSE(Get(*c, "WaveletInfoEnable").boolVal());
    EXPECT_TRUE(Get(*c, "WaveletDisplayEnable").boolVal());
    EXPECT_EQ(Get(*c, "Multi_Screen_Mode").iVal(), 1);
    EXPECT_EQ(Get(*c, "Search_Text").bstrVal(), "*");
    // The default is one space, not an empty string, unlike the save folder two lines down.
    EXPECT_EQ(Get(*c, "Filename").bstrVal(), " ");
    EXPECT_EQ(Get(*c, "m_def_Filename").bstrVal(), " ");
    EXPECT_EQ(Get(*c, "m_def_FileSaveFolder").bstrVal(), "");
    EXPECT_EQ(Get(*c, "Search_Using_Time_And_Date_Range").iVal(), 1);
    EXPECT_TRUE(c->tmrUpdate.Enabled());
    EXPECT_EQ(c->tmrUpdate.Interval(), 5u);
    EXPECT_FALSE(c->tmrPTZ.Enabled());
    // A colour here is 0x00BBGGRR, so this is blue 0xFF with green and red 0x80, the same light
    // blue that the screenshot test reads back as QColor(0x80, 0x80, 0xFF).
    EXPECT_EQ(c->Picture1.BackColor(), 0x00FF8080u);
    // The comparison covers the length as well as the values: row 0 must have exactly nine
    // entries, the last two of them zero.
    EXPECT_EQ(Library().CamMap[0], (std::vector<uint8_t>{1, 2, 3, 4, 5, 6, 7, 0, 0}));
    EXPECT_EQ(Library().CamMap[3], (std::vector<uint8_t>{8, 9, 10, 11, 0}));
    EXPECT_EQ(Library().CamMap[10][15], 31);
    EXPECT_TRUE(Library().AudioAvailable);
    EXPECT_EQ(Library().EngineBaseInterval, 5);
    EXPECT_EQ(Tables().SelectedCamera, -1);
    // The audio device is opened while the control is made, and a refusal would show up here as an
    // event.
    EXPECT_TRUE(sink->Named("RecordingError").empty());
    // Initialize's two assignments told the container.
    EXPECT_EQ(sink->notices.size(), 2u);
    EXPECT_EQ(c->mnuCameraMap.Find("mnuEnhance")->caption, "Enhance");
    EXPECT_EQ(c->mnuCameraMap.Find("mnuAudio")->caption, "Play Audio  ");
}

TEST_F(VidmoraTest, TheHostShowsTheLightBluePicture) {
    host.ShowWindow(SW_SHOW);
    auto c = Make();
    // Lets the pending paint messages run; without it the screenshot could be taken before the
    // picture is drawn.
    mor::afx::test::Pump();
    const std::filesystem::path shot = std::filesystem::path(MOR_TEST_OUTPUT_DIR) / "vidmora.png";
    ASSERT_TRUE(host.SaveScreenshot(shot.string()));
    QImage image(QString::fromStdString(shot.string()));
    ASSERT_FALSE(image.isNull());
    // Picture1 stands at the control's origin, 225 x 193 pixels.
    EXPECT_EQ(QColor(image.pixel(100, 100)), QColor(0x80, 0x80, 0xFF));
    // The last pixel of the picture: with 225 x 193 pixels counted from 0, the far corner is (224,
    // 192).
    EXPECT_EQ(QColor(image.pixel(224, 192)), QColor(0x80, 0x80, 0xFF));
}

TEST_F(VidmoraTest, DisplayDepthGivesBytesPerPixel) {
    struct Case {
        int bits;
        int bytes;
    };
    // A depth of 8 bits has no byte count of its own and must read 0, where dividing by 8 would
    // give 1.
    for (const Case& k : {Case{16, 2}, Case{24, 3}, Case{32, 4}, Case{8, 0}}) {
        SCOPED_TRACE(k.bits);
        // The value outlives a control, so it is reset. Otherwise the 4 left by the 32-bit case
        // could still be there when the 8-bit case expects 0.
        Library().DisplayBytesPerPixel = 0;
        // Must be in place before Make, because the depth is taken while the control is made. The
        // scope ends with each case, so the next one starts from the real display again.
        mor::afx::ScopedDisplayInfo display({1024, 768, k.bits, 16, 8, 96});
        Make();
        EXPECT_EQ(Library().DisplayBitsPerPixel, k.bits);
        EXPECT_EQ(Library().DisplayBytesPerPixel, k.bytes);
    }
}

TEST_F(VidmoraTest, ReadOnlyPropertiesRefuseInRunAndDesignMode) {
    // An empty settings file: command 111 finds it in the folder given as c:\data but reads no
    // setting from it.
    WriteBytes(DataFolder() / "bwval.dat", "");
    struct Case {
        const char* name;
        bool userMode;
        long error;
    };
    // The same refusal carries a different error number in each mode, so a container can tell them
    // apart.
    for (const Case& k : {Case{"run mode", true, 382}, Case{"design mode", false, 387}}) {
        SCOPED_TRACE(k.name);
        // Each case needs a new control, since the mode belongs to the site that Make creates for
        // it.
        auto c = Make(k.userMode);
        // The folder comes from here and from command 111 below, not from a property put. That
        // gives the read-only property a value that the refused put could visibly damage.
        Call(
            *c, "CustomWithString",
            {Variant::Integer(0), Variant::Long(0), Variant::Long(0), Variant::String("c:\\data")});
        Call(*c, "Custom", {Variant::Integer(111), Variant::Long(0), Variant::Long(0)});
        const std::pair<const char*, Variant> puts[] = {
            {"FileSaveFolder", Variant::String("e:\\x")},
            {"BusyConnecting", Variant::Boolean(true)}};
        for (const auto& [member, value] : puts) {
            mor::com::DispStatus put = c->PutProperty(member, value);
            // This has to be an ASSERT: the next line reads error(), which a put that went through
            // does not have.
            ASSERT_FALSE(put.ok());
            EXPECT_EQ(put.error().number, k.error);
        }
        // A refusal must also leave the value alone, so the folder is still the one given by
        // command and not e:\x.
        EXPECT_EQ(Get(*c, "FileSaveFolder").bstrVal(), "c:\\data");
        EXPECT_FALSE(Get(*c, "BusyConnecting").boolVal());
    }
}

TEST_F(VidmoraTest, PutByNameReadByIdOneNotice) {
    auto c = Make();
    // Drops the notices that Initialize raised, so the count below belongs to this put alone.
    sink->notices.clear();
    // The name is given in lower case on purpose: lookup ignores case, while the notice below
    // carries the declared spelling.
    ASSERT_TRUE(c->PutProperty("waveletinfoenable", Variant::Boolean(true)).ok());
    auto byId = c->GetProperty(mor::com::DISPID{0x68030001});
    ASSERT_TRUE(byId.ok());
    EXPECT_TRUE(byId.value().boolVal());
    ASSERT_EQ(sink->notices.size(), 1u);
    EXPECT_EQ(sink->notices[0].first, 0x68030001);
    EXPECT_EQ(sink->notices[0].second, "WaveletInfoEnable");
    // A value that does not fit the stored Byte is refused.
    EXPECT_FALSE(c->PutProperty("PlayCamera", Variant::Integer(300)).ok());
    // Still one: a refused put must not tell the container of a change that did not happen.
    EXPECT_EQ(sink->notices.size(), 1u);
}

TEST_F(VidmoraTest, ScreenModesFollowTheSettingsAndTheVideoStandard) {
    WriteBytes(DataFolder() / "bwval.dat", "SHOW_RQ9_MENUS=1\r\n");
    auto c = Make();
    int layouts = 0;
    // Replaces the layout step by a counter, so the test sees how often a put asks for a new
    // layout.
    c->layOutScreens = [&](int) { ++layouts; };
    struct Case {
        const char* name;
        bool rq9;
        bool pal;
        const char* member;
        int16_t put;
        int16_t read;
    };
    // What is read need not be what was put. With the mobile unit menus on, 12 reads back as 10
    // and 4 as 40; on NTSC a full-screen 2 reads as 2 + 10 = 12.
    const Case cases[] = {
        {"plain layout kept", false, true, "Multi_Screen_Mode", 4, 4},
        {"mobile units: a paged view of 16", true, true, "Multi_Screen_Mode", 12, 10},
        {"mobile units: any other is 40", true, true, "Multi_Screen_Mode", 4, 40},
        {"single view, PAL", false, true, "Full_Screen_Mode", 2, 2},
        {"single view, NTSC reads 10 more", false, false, "Full_Screen_Mode", 2, 12},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        // The cases share one control, so a setting from an earlier case stays. The menus are
        // switched on through the settings file as a container would do it, and switched off again
        // by clearing the flag.
        if (k.rq9) {
            Call(*c, "CustomWithString",
                 {Variant::Integer(0), Variant::Long(0), Variant::Long(0),
                  Variant::String("c:\\data")});
            Call(*c, "Custom", {Variant::Integer(111), Variant::Long(0), Variant::Long(0)});
        } else {
            c->Settings.Bandwidth.ShowRq9Menus = false;
        }
        // Set after the settings commands and right before the put, so they cannot change the
        // standard that this case is about.
        Library().IsPal = k.pal;
        ASSERT_TRUE(c->PutProperty(k.member, Variant::Integer(k.put)).ok());
        EXPECT_EQ(Get(*c, k.member).iVal(), k.read);
    }
    // One layout for each of the five puts. The settings commands that run in between add none.
    EXPECT_EQ(layouts, 5);
    EXPECT_TRUE(c->CameraMaskRequest);
}

TEST_F(VidmoraTest, ResetPlayStateAndAControlWithoutAWindow) {
    auto c = Make();
    // This value and the three below are set away from their defaults first, so the reset has
    // something visible to undo.
    c->CameraTitles[3] = "Door";
    Library().SourceOpen = true;
    Library().BlockCount = 10;
    Library().CurrentBlock = 4;
    c->ResetPlayState();
    // Titles are indexed from 0 but numbered from 1, so index 3 falls back to "Camera 4".
    EXPECT_EQ(c->CameraTitles[3], "Camera 4");
    EXPECT_FALSE(Library().SourceOpen);
    EXPECT_EQ(Library().BlockCount, 0);
    EXPECT_EQ(Library().CurrentBlock, 0);

    // Created, initialised and ended without ever having a window.
    auto bare = std::make_shared<Vidmora>();
    // This control is not made through Make, so it has no site, sink or window, and TearDown does
    // not know of it. The test must terminate it itself.
    bare->Initialize();
    bare->InitProperties();
    EXPECT_EQ(bare->GetControlWindow(), nullptr);
    // The update timer runs even though there is no window, so ending the control has to stop it
    // explicitly.
    EXPECT_TRUE(bare->tmrUpdate.Enabled());
    bare->Terminate();
    EXPECT_FALSE(bare->tmrUpdate.Enabled());
    bare->Terminate(); // a second time changes nothing
}

TEST_F(VidmoraTest, CameraTitlesOutsideTheTableAreEmpty) {
    auto c = Make();
    struct Case {
        int16_t camera;
        const char* title;
    };
    // Valid indexes run from 0 to 31 and give the title index + 1. The first value on either side,
    // -1 and 32, gives an empty string and not an error, which Call would report.
    for (const Case& k : {Case{32, ""}, Case{-1, ""}, Case{0, "Camera 1"}, Case{31, "Camera 32"}}) {
        SCOPED_TRACE(k.camera);
        EXPECT_EQ(Call(*c, "Get_Camera_Title", {Variant::Integer(k.camera)}).bstrVal(), k.title);
    }
}

TEST_F(VidmoraTest, ARefusingAudioDeviceIsReportedOnceAndTheControlWorks) {
    // The factory must be swapped before the control is made, as that is when the device is
    // opened. The old one is kept and put back below, or later tests would get the refusing device
    // too.
    auto previous = mor::win::SetWaveOutFactory([] { return mor::win::MakeRefusingWaveOut(); });
    std::vector<std::string> logged;
    // The lambda runs at once and limits the warning handler to the making of the control; the
    // control itself outlives it.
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
    auto errors = sink->Named("RecordingError");
    // One refusal gives one event, though the same failure is also written to the log with its own
    // text.
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors[0].args[0].iVal(), 100);
    EXPECT_EQ(errors[0].args[1].bstrVal(), "Unable to Initialize the Audio Device!");
    EXPECT_FALSE(Library().AudioAvailable);
    EXPECT_EQ(Library().Audio, nullptr);
    // An ordinary call still answers after the failure: audio is lost, the control is not.
    EXPECT_EQ(Call(*c, "Get_Camera_Title", {Variant::Integer(1)}).bstrVal(), "Camera 2");
}

TEST_F(VidmoraTest, SettingsCommandsReportToTheContainer) {
    // The lines end with a carriage return alone, where other tests use CR LF, so the reader has
    // to accept both.
    WriteBytes(DataFolder() / "bwval.dat",
               "SHOW_RQ8=1\rENABLE_PRODUCTION_MENUS=-1\rGENERIC_OEM=1\rBANDWIDTHLIMIT=250\r");
    auto c = Make();
    // Drops what was raised while the control was made, so that the reports counted below come
    // from the two commands.
    sink->events.clear();
    Call(*c, "CustomWithString",
         {Variant::Integer(0), Variant::Long(0), Variant::Long(0), Variant::String("c:\\data")});
    EXPECT_EQ(
        Call(*c, "Custom", {Variant::Integer(111), Variant::Long(0), Variant::Long(0)}).lVal(), 0);
    auto reports = sink->Named("GenericStringDataCommand");
    ASSERT_EQ(reports.size(), 2u);
    EXPECT_EQ(reports[0].args[0].iVal(), 6);
    EXPECT_EQ(reports[0].args[1].bstrVal(), "RQ8");
    EXPECT_EQ(reports[0].args[2].lVal(), 0);
    EXPECT_EQ(reports[0].args[3].lVal(), 0);
    EXPECT_EQ(reports[0].args[4].lVal(), -1);
    EXPECT_EQ(reports[1].args[0].iVal(), 7);
    EXPECT_EQ(reports[1].args[2].lVal(), -1);
    // A new control starts with an interval of 5; after this settings file has been read it stands
    // at 55.
    EXPECT_EQ(Library().EngineBaseInterval, 55);
    // 112 writes the default strings back.
    Call(*c, "Custom", {Variant::Integer(112), Variant::Long(0), Variant::Long(0)});
    EXPECT_TRUE(std::filesystem::exists(DataFolder() / "defstr.dat"));
}

TEST_F(VidmoraTest, SavedStateKeepsValuesAndOmitsDefaults) {
    auto first = Make();
    ASSERT_TRUE(first->PutProperty("Search_Text", Variant::String("VOID")).ok());
    ASSERT_TRUE(first->PutProperty("BackColor", Variant::Long(0x123456)).ok());
    ASSERT_TRUE(first->PutProperty("PlayCamera", Variant::Integer(7)).ok());
    mor::com::PropertyBag bag;
    first->WriteProperties(bag);
    EXPECT_TRUE(bag.Contains("Search_Text"));
    EXPECT_TRUE(bag.Contains("PlayCamera"));
    // All of these are at their defaults, so none may be written. Their absence is what makes
    // ReadProperties supply the defaults again below.
    for (const char* left : {"Viewport", "Filename", "WaveletDisplayEnable", "Font", "ForeColor"}) {
        EXPECT_FALSE(bag.Contains(left)) << left;
    }
    // Through the text form, as a container keeps it.
    mor::com::PropertyBag reread = mor::com::PropertyBag::Parse(bag.Save());
    auto second = Make(true, &reread);
    EXPECT_EQ(Get(*second, "Search_Text").bstrVal(), "VOID");
    EXPECT_EQ(Get(*second, "BackColor").lVal(), 0x123456);
    EXPECT_EQ(Get(*second, "PlayCamera").iVal(), 7);
    // Viewport was left out of the bag, so this 1 is the default filled in by ReadProperties.
    EXPECT_EQ(second->Viewport.bVal(), 1);
    EXPECT_TRUE(Get(*second, "WaveletDisplayEnable").boolVal());

    mor::com::PropertyBag odd;
    // The last argument is the default. As 300 differs from 0 it is stored, which puts a number in
    // the bag that the control's Byte cannot hold.
    odd.WriteProperty("PlayCamera", Variant::Integer(300), Variant::Integer(0));
    auto third = Make(true, &odd);
    // Loading does not fail on the bad value: the property falls back to 0 and the others still
    // get their defaults. The same 300 given to PutProperty is refused with an error.
    EXPECT_EQ(Get(*third, "PlayCamera").iVal(), 0);
    EXPECT_EQ(third->Viewport.bVal(), 1);
}

// A text provider: getresourcestring(n) by late binding.
class Provider : public mor::com::DispatchObject {
public:
    // Each kind departs from the plain answer for one text number at most. None is not built as a
    // provider; it marks the case without a registered class.
    enum class Kind { None = 0, Replaces, Raises, EmptyEnhance };
    explicit Provider(Kind kind) {
        using namespace mor::com;
        // The handler copies kind and does not hold this, so it does not depend on where the
        // provider object lives.
        SetMembers({Method(1, "GetResourceString", VT_VARIANT, {{"n", VT_I4}},
                           [kind](std::span<Variant> a) -> DispResult<Variant> {
                               int32_t n = a[0].lVal();
                               if (kind == Kind::Replaces && n == 6009) {
                                   return Variant::String("Nachricht");
                               }
                               if (kind == Kind::EmptyEnhance && n == 6354) {
                                   return Variant::String("");
                               }
                               if (kind == Kind::Raises && n == 6009) {
                                   return MakeDispError(5);
                               }
                               // The plain answer, such as "#6009", cannot be mistaken for a
                               // built-in text, so a test can tell which side a text came from.
                               return Variant::String("#" + std::to_string(n));
                           })});
    }
};

TEST_F(VidmoraTest, TextProvidersByProgId) {
    struct Case {
        const char* progId;
        Provider::Kind kind;
        const char* text6009;
        const char* enhance;
    };
    // An error for one number falls back to the built-in text for that number only: 6009 reads
    // "Message" while 6354 still comes from the provider. An empty string counts as an answer and
    // is kept. If the class cannot be created, all texts are the built-in ones.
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
        // Every case gets its own class identifier, so a registration cannot be confused with the
        // one before it.
        ++clsid.data1;
        if (k.kind != Provider::Kind::None) {
            Provider::Kind kind = k.kind;
            registry.RegisterClassObject(clsid, k.progId, mor::com::MakeClassFactory([kind] {
                                             return std::make_shared<Provider>(kind);
                                         }));
        }
        // Command 191 takes the ProgID, and the menu caption checked below shows that texts
        // already on display are refreshed too.
        Call(
            *c, "CustomWithString",
            {Variant::Integer(191), Variant::Long(0), Variant::Long(0), Variant::String(k.progId)});
        EXPECT_EQ(GetResText(6009), k.text6009);
        EXPECT_EQ(c->mnuCameraMap.Find("mnuEnhance")->caption, k.enhance);
        registry.RevokeClassObject(clsid);
    }
    // The last case names a class that does not exist. That must also drop the provider of the
    // case before it, not leave it in place.
    EXPECT_FALSE(HasTextProvider());
}

TEST_F(VidmoraTest, MemberWindowsCloseWithTheControl) {
    WriteBytes(DataFolder() / "bwval.dat", "SHOW_RQ9_MENUS=1\r\n");
    auto c = Make();
    Call(*c, "CustomWithString",
         {Variant::Integer(0), Variant::Long(0), Variant::Long(0), Variant::String("c:\\data")});
    Call(*c, "Custom", {Variant::Integer(111), Variant::Long(0), Variant::Long(0)});
    // The shared pointer keeps the window object alive after the control lets go of it, so the
    // test can still ask it whether it is loaded.
    std::shared_ptr<MemberWindow> listener = c->FindMemberWindow("frmRQ9Listen");
    ASSERT_NE(listener, nullptr);
    ASSERT_NE(c->FindMemberWindow("frmRQ9Broadcast"), nullptr);
    EXPECT_TRUE(listener->Loaded());
    int reached = 0;
    // CallControl returns whether the control was reached; the counter confirms that the function
    // really ran.
    EXPECT_TRUE(listener->CallControl([&](Vidmora&) { ++reached; }));
    // Running 111 again makes the listeners anew.
    Call(*c, "Custom", {Variant::Integer(111), Variant::Long(0), Variant::Long(0)});
    EXPECT_FALSE(listener->Loaded());
    // The old window is still held by listener, so the new one cannot have been given the same
    // address and comparing pointers is reliable.
    EXPECT_NE(c->FindMemberWindow("frmRQ9Listen"), listener);
    listener = c->FindMemberWindow("frmRQ9Listen");

    // The sink stays connected through Terminate, so an empty list at the end means that the
    // control raised nothing, not that nobody was listening.
    sink->events.clear();
    c->Terminate();
    EXPECT_FALSE(listener->Loaded());
    EXPECT_EQ(c->FindMemberWindow("frmRQ9Listen"), nullptr);
    // A late call of the window reaches nothing, and the control raises nothing any more.
    EXPECT_FALSE(listener->CallControl([&](Vidmora& v) {
        ++reached;
        v.RaiseRecordingError(1, "late");
    }));
    c->RaiseRecordingError(1, "late");
    // Still 1 from the call before Terminate; the late call did not run its function.
    EXPECT_EQ(reached, 1);
    EXPECT_TRUE(sink->events.empty());
}

TEST_F(VidmoraTest, ComesByClassIdentifierAndProgId) {
    // Registration holds for the process and not for a fixture member, hence the matching revoke
    // at the end of the test.
    RegisterVidmoraInProcess();
    auto byId = mor::com::ClassRegistry::Instance().CreateInstance(CLSID_Vidmora);
    ASSERT_TRUE(byId.ok()) << byId.error().message;
    auto control = mor::com::QueryInterface<mor::com::IControl>(byId.value());
    ASSERT_NE(control, nullptr);
    // 74 rows; with the puts of its 19 read-write properties, the interface's 93 entries.
    EXPECT_EQ(control->Members().size(), 74u);
    EXPECT_EQ(control->Events().size(), 25u);
    // The first and last names fix the order of the table, which a count alone would not notice.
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
        // Held by a static member because the folder must outlive the single tests;
        // TearDownTestSuite releases it.
        s_sample = std::make_unique<ScopedTempDir>();
        samplerecording::Options options;
        options.folder = s_sample->path();
        options.seed = 3;
        options.secondsPerBlock = 1;
        std::string error;
        ASSERT_TRUE(samplerecording::WriteSampleRecording(options, error)) << error;
    }
    static void TearDownTestSuite() { s_sample.reset(); }
    void SetUp() override {
        VidmoraTest::SetUp();
        // Each test works on its own copy, so it can add or damage files without touching the
        // sample that later tests copy.
        std::filesystem::copy(s_sample->path(), root.path() / "rec");
    }
    static inline std::unique_ptr<ScopedTempDir> s_sample;
    // The stream closes when the function returns, so the file is complete by the time the caller
    // opens the path.
    std::filesystem::path Write(const std::string& name, const std::vector<uint8_t>& bytes) {
        const auto path = root.path() / "rec" / name;
        std::ofstream out(path, std::ios::binary);
        out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
        return path;
    }
    // Builds block i with the same 3 and 1 that the suite's sample uses as seed and seconds per
    // block. A failure to build shows up as a wrong size, with the tool's error text as the
    // message.
    std::vector<uint8_t> SampleBlock(size_t i) {
        std::string error;
        auto block = samplerecording::BuildBlock(samplerecording::RawPlan(3, 1)[i], 3, error);
        EXPECT_EQ(block.size(), kRecorderBlockBytes) << error;
        return block;
    }
    // The opening's events, as "name args...".
    std::vector<std::string> Heard() const {
        std::vector<std::string> heard;
        for (const auto& h : sink->events) {
            // Keeps just the three events that describe an opening, so other events do not disturb
            // the comparison of whole lists.
            if (h.name != "GenericCommand" && h.name != "New2MBBlockLoaded" &&
                h.name != "GenericStringDataCommand") {
                continue;
            }
            std::string line = h.name;
            for (const Variant& a : h.args) {
                // All arguments are turned into text; one that cannot be converted shows as "?"
                // and makes the comparison fail visibly.
                auto text = a.ChangeType(mor::com::VT_BSTR);
                line += " " + (text.ok() ? text.value().bstrVal() : std::string("?"));
            }
            heard.push_back(line);
        }
        return heard;
    }
};

TEST_F(OpenFileTest, RawFilesAndClipsOpenAtBlockZero) {
    const auto clipCopy = root.path() / "rec" / "Lone.60d";
    // The copy has a name without a header file beside it, so the clip is expected to open like a
    // raw file, with command 1 and disk map source 4 where SAMPLE.60D gives 2 and 1.
    std::filesystem::copy_file(root.path() / "rec" / "SAMPLE.60D", clipCopy);
    const auto kind32 = Write("kind32.dat", SampleBlock(1));
    auto three = SampleBlock(2);
    three.resize(kRecorderBlockBytes + kRecorderBlockBytes / 2, 0xEE); // 3 MB: one whole block
    const auto kind16 = Write("kind16.dat", three);
    struct Case {
        std::filesystem::path file;
        std::vector<std::string> events;
        uint8_t diskMapSource;
        // For the first kinds this is the number in the last event read as a character: '0' is 48
        // and a space is 32. Kind 16 leaves it 0.
        uint8_t unitKind;
        // One for each whole block. The last number of New2MBBlockLoaded is the index of the last
        // block, so three blocks give 2 and a single block gives 0.
        size_t miniHeaders;
    };
    // The two spaces at the end are an empty string argument: Heard puts a space before each
    // argument, so 3, "", 48 becomes "3  48".
    const std::string gsdc = "GenericStringDataCommand 3  ";
    const Case cases[] = {
        {root.path() / "rec" / "sample.raw",
         {"GenericCommand 11", "GenericCommand 1", "New2MBBlockLoaded 0 0 2", gsdc + "48 0 0"},
         4,
         '0',
         3},
        {root.path() / "rec" / "SAMPLE.60D",
         {"GenericCommand 11", "GenericCommand 2", "New2MBBlockLoaded 0 0 2", gsdc + "48 0 0"},
         1,
         '0',
         3},
        {clipCopy,
         {"GenericCommand 11", "GenericCommand 1", "New2MBBlockLoaded 0 0 2", gsdc + "48 0 0"},
         4,
         '0',
         3},
        {kind32,
         {"GenericCommand 11", "GenericCommand 1", "New2MBBlockLoaded 0 0 0", gsdc + "32 0 0"},
         4,
         ' ',
         1},
        {kind16,
         {"GenericCommand 11", "GenericCommand 1", "New2MBBlockLoaded 0 0 0", gsdc + "16 0 0"},
         4,
         0,
         1},
    };
    // One control opens all the files in turn, so each opening must replace what the previous one
    // left behind.
    auto c = Make();
    for (const Case& k : cases) {
        SCOPED_TRACE(k.file.string());
        sink->events.clear();
        EXPECT_EQ(c->OpenFile(k.file.string()), 0);
        EXPECT_EQ(Heard(), k.events);
        const LibraryState& lib = Library();
        EXPECT_TRUE(lib.SourceOpen);
        EXPECT_EQ(lib.SourceKind, 0);
        EXPECT_EQ(lib.DiskMapSource, k.diskMapSource);
        EXPECT_EQ(lib.UnitKind, k.unitKind);
        EXPECT_TRUE(lib.IsPal);
        EXPECT_EQ(lib.CurrentBlock, 0);
        // Each mini header takes 32 bytes, so three blocks give 96.
        EXPECT_EQ(c->MiniHeaderBuffer.size(), k.miniHeaders * 32);
        EXPECT_EQ(c->OpenFileName, k.file.string());
        EXPECT_GT(c->Block.FieldCount, 0);
        EXPECT_FALSE(c->NoAudioInBlock);
    }
    EXPECT_TRUE(prompts.Messages().empty());
    // The raw file's mini headers are its blocks' own; block 1 of the clip's header is the
    // clip's second block.
    const auto raw = c->MiniHeaderBuffer;
    ASSERT_EQ(c->OpenFile((root.path() / "rec" / "SAMPLE.60D").string()), 0);
    // Byte 13 of the second mini header, at 32 + 13 = 45. Its 0x20 is 32, the kind that sample
    // block 1 reports when opened alone.
    EXPECT_EQ(c->MiniHeaderBuffer[32 + 13], 0x20);
    EXPECT_EQ(c->CameraTitles[0], samplerecording::CameraTitle(0));
}

TEST_F(OpenFileTest, Kind48WithoutAudioSetsNoAudioInBlock) {
    auto block = SampleBlock(0);
    const size_t info = kBlockInfoAt;
    // The byte at info + 33 is the index of the last entry, not a count, hence <=. Entries are 4
    // bytes long and start at info + 36; in byte 2 of each only the two low bits stay.
    for (size_t h = 0; h <= block[info + 33]; ++h) {
        block[info + 36 + 4 * h + 2] &= 0x03; // keep the text sectors
    }
    // The edit above would make the stored CRC wrong and the file would be refused as damaged.
    // Four zero bytes count as no CRC, so the block is accepted.
    std::fill_n(&block[info + 1020], 4, 0); // the CRC: not present
    auto c = Make();
    EXPECT_EQ(c->OpenFile(Write("quiet.raw", block).string()), 0);
    EXPECT_TRUE(c->NoAudioInBlock);
}

TEST_F(OpenFileTest, TheControlEndingWhileBlockZeroLoadsEndsTheWait) {
    auto c = Make();
    const std::string raw = (root.path() / "rec" / "sample.raw").string();
    // The first opening proves that the file is good, so the failure of the second can only come
    // from the control ending.
    ASSERT_EQ(c->OpenFile(raw), 0);
    std::vector<std::string> captions;
    // The hook runs inside the wait for block 0, so Terminate is called while OpenFile is still on
    // the stack, as a container could do from a message.
    c->CDRead->processMessages = [&] {
        captions.push_back(c->CDRead->Caption());
        if (captions.back() == "3") {
            c->Terminate();
        }
    };
    EXPECT_EQ(c->OpenFile(raw), 1);
    // No other caption follows "3", so the wait does not go on counting after Terminate.
    EXPECT_EQ(captions.back(), "3");
    // OpenFile must undo what it had begun: the source is closed and the file handle released,
    // even though the control has ended meanwhile.
    EXPECT_FALSE(Library().SourceOpen);
    EXPECT_EQ(c->RecordedFileHandle, nullptr);
    EXPECT_EQ(prompts.Messages().back().text,
              "There is a problem reading from the selected file...");
}

TEST_F(OpenFileTest, DatabasesAndUnreadableFilesFailWithTheirMessages) {
    auto damaged = SampleBlock(0);
    damaged[kBlockInfoAt + 40] ^= 0x01; // the CRC no longer matches
    // The area after 0xF800 is 13089 bytes long and the record starts 0x3000 = 12288 bytes into
    // it, which leaves 801 bytes, too few for 400 records.
    auto badHeader = std::vector<uint8_t>(0xF800 + 13089, 0);
    badHeader[0xF800 + 0x3000] = 'A';
    badHeader[0xF800 + 0x3000 + 18] = 25; // 400 records: more than the area holds
    // The clip itself is a good copy; only the header file with the same base name is bad, so the
    // failure must come from the header.
    std::filesystem::copy_file(root.path() / "rec" / "SAMPLE.60D", root.path() / "rec" / "B.60D");
    Write("B.60H", badHeader);
    const std::string problem = "There is a problem reading from the selected file...";
    struct Case {
        std::string name;
        std::string text;
        std::string caption;
    };
    // The first three names belong to no file: the extension alone, in either case, decides the
    // message. The rest pass that test and fail on content, from a file of 1 MB, less than one
    // block, to a name of only three characters.
    const Case cases[] = {
        {"D:\\REC.RDB", problem + "\r\nPlease ensure that the chosen file contains Wavelet Data.",
         "Message"},
        {"D:\\REC.rdb", problem + "\r\nPlease ensure that the chosen file contains Wavelet Data.",
         "Message"},
        {"x.RQB", problem + "\r\nPlease ensure that the chosen file contains Sarovane Data.",
         "Message"},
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
        // Every failure must show exactly one message box, so the count is taken before each
        // opening.
        const size_t before = prompts.Messages().size();
        EXPECT_EQ(c->OpenFile(k.name), 1);
        ASSERT_EQ(prompts.Messages().size(), before + 1);
        EXPECT_EQ(prompts.Messages().back().text, k.text);
        EXPECT_EQ(prompts.Messages().back().caption, k.caption);
        EXPECT_FALSE(Library().SourceOpen);
    }
    // A text record past the block is told, not read.
    std::vector<uint8_t> block(kRecorderBlockBytes, 0);
    const uint8_t record[] = {0x20, 0x00, 0x08, 0x02, 0x00, 0x00, 0x01, 0x00};
    // The record starts 100 bytes before the end of the block, which is where ReadAtmText is told
    // to look.
    std::copy(std::begin(record), std::end(record), block.end() - 100);
    EXPECT_EQ(c->ReadAtmText(block, kRecorderBlockBytes - 100), "");
    EXPECT_EQ(prompts.Messages().back().text, "ATM Text Error: the text lies past the block");
    EXPECT_EQ(prompts.Messages().back().caption, "Message");
    // D:\RDB.DAT is a raw file's name (it is missing here).
    EXPECT_EQ(c->OpenFile("D:\\RDB.DAT"), 1);
    // The caption tells the two paths apart: a database name gives "Message", while a file that
    // was tried and could not be read gives "Error Message".
    EXPECT_EQ(prompts.Messages().back().caption, "Error Message");
}
