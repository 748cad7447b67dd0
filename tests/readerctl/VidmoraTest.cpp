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
#include "platform/win/WaveOut.h"
#include "readerctl/control/SharedTables.h"
#include "readerctl/control/UserTexts.h"
#include "readerctl/control/Vidmora.h"
#include "readerctl/control/VidmoraClass.h"
#include "readerctl/control/VidmoraIds.h"

#include <QColor>
#include <QImage>
#include <gtest/gtest.h>

using namespace mor::readerctl;
using mor::com::Variant;

namespace {

struct Heard {
    std::string name;
    std::vector<Variant> args;
};

class RecordingSink : public mor::com::IEventSink, public mor::com::IPropertyNotifySink {
public:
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
    std::vector<Heard> Named(const std::string& name) const {
        std::vector<Heard> found;
        for (const Heard& h : events) {
            if (h.name == name) {
                found.push_back(h);
            }
        }
        return found;
    }
    std::vector<Heard> events;
    std::vector<std::pair<mor::com::DISPID, std::string>> notices;
};

class VidmoraTest : public DriveRootTest {
protected:
    void SetUp() override {
        DriveRootTest::SetUp();
        mor::afx::test::EnsureQtApp();
        host.CreateEx(0, nullptr, "host", WS_POPUP, CRect(0, 0, 320, 260), nullptr, 0);
    }
    void TearDown() override {
        for (auto& c : controls) {
            c->Terminate();
        }
        controls.clear();
        host.DestroyWindow();
        SetTextProviderFn(nullptr);
        DriveRootTest::TearDown();
    }
    // Made as a container makes it: site and sinks first, then the window, Initialize and the
    // properties.
    std::shared_ptr<Vidmora> Make(bool userMode = true,
                                  const mor::com::PropertyBag* saved = nullptr) {
        auto control = std::make_shared<Vidmora>();
        sites.push_back(std::make_unique<mor::com::AmbientSite>(
            mor::com::AmbientProperties{.userMode = userMode}, &host));
        control->SetClientSite(sites.back().get());
        control->Advise(sink);
        control->AdvisePropertyNotify(sink);
        EXPECT_TRUE(control->CreateControlWindow(&host, {0, 0, 271, 231}));
        control->Initialize();
        if (saved) {
            control->ReadProperties(*saved);
        } else {
            control->InitProperties();
        }
        controls.push_back(control);
        return control;
    }
    Variant Get(Vidmora& c, std::string_view name) {
        auto v = c.GetProperty(name);
        EXPECT_TRUE(v.ok()) << name;
        return v.ok() ? v.value() : Variant();
    }
    Variant Call(Vidmora& c, std::string_view name, std::vector<Variant> args) {
        auto v = c.CallMethod(name, args);
        EXPECT_TRUE(v.ok()) << name;
        return v.ok() ? v.value() : Variant();
    }

    CWnd host;
    std::shared_ptr<RecordingSink> sink = std::make_shared<RecordingSink>();
    std::vector<std::unique_ptr<mor::com::AmbientSite>> sites;
    std::vector<std::shared_ptr<Vidmora>> controls;
    mor::afx::ScriptedPrompts prompts;
};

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
    EXPECT_EQ(c->tmrUpdate.Interval(), 5u);
    EXPECT_FALSE(c->tmrPTZ.Enabled());
    EXPECT_EQ(c->Picture1.BackColor(), 0x00FF8080u);
    EXPECT_EQ(Library().CamMap[0], (std::vector<uint8_t>{1, 2, 3, 4, 5, 6, 7, 0, 0}));
    EXPECT_EQ(Library().CamMap[3], (std::vector<uint8_t>{8, 9, 10, 11, 0}));
    EXPECT_EQ(Library().CamMap[10][15], 31);
    EXPECT_TRUE(Library().AudioAvailable);
    EXPECT_EQ(Library().EngineBaseInterval, 5);
    EXPECT_EQ(Tables().SelectedCamera, -1);
    EXPECT_TRUE(sink->Named("RecordingError").empty());
    // Initialize's two assignments told the container.
    EXPECT_EQ(sink->notices.size(), 2u);
    EXPECT_EQ(c->mnuCameraMap.Find("mnuEnhance")->caption, "Enhance");
    EXPECT_EQ(c->mnuCameraMap.Find("mnuAudio")->caption, "Play Audio  ");
}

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
    EXPECT_EQ(QColor(image.pixel(224, 192)), QColor(0x80, 0x80, 0xFF));
}

TEST_F(VidmoraTest, DisplayDepthGivesBytesPerPixel) {
    struct Case {
        int bits;
        int bytes;
    };
    for (const Case& k : {Case{16, 2}, Case{24, 3}, Case{32, 4}, Case{8, 0}}) {
        SCOPED_TRACE(k.bits);
        Library().DisplayBytesPerPixel = 0;
        mor::afx::ScopedDisplayInfo display({1024, 768, k.bits, 16, 8, 96});
        Make();
        EXPECT_EQ(Library().DisplayBitsPerPixel, k.bits);
        EXPECT_EQ(Library().DisplayBytesPerPixel, k.bytes);
    }
}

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
        Call(
            *c, "CustomWithString",
            {Variant::Integer(0), Variant::Long(0), Variant::Long(0), Variant::String("c:\\data")});
        Call(*c, "Custom", {Variant::Integer(111), Variant::Long(0), Variant::Long(0)});
        const std::pair<const char*, Variant> puts[] = {
            {"FileSaveFolder", Variant::String("e:\\x")},
            {"BusyConnecting", Variant::Boolean(true)}};
        for (const auto& [member, value] : puts) {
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
    sink->notices.clear();
    ASSERT_TRUE(c->PutProperty("waveletinfoenable", Variant::Boolean(true)).ok());
    auto byId = c->GetProperty(mor::com::DISPID{0x68030001});
    ASSERT_TRUE(byId.ok());
    EXPECT_TRUE(byId.value().boolVal());
    ASSERT_EQ(sink->notices.size(), 1u);
    EXPECT_EQ(sink->notices[0].first, 0x68030001);
    EXPECT_EQ(sink->notices[0].second, "WaveletInfoEnable");
    // A value that does not fit the stored Byte is refused.
    EXPECT_FALSE(c->PutProperty("PlayCamera", Variant::Integer(300)).ok());
    EXPECT_EQ(sink->notices.size(), 1u);
}

TEST_F(VidmoraTest, ScreenModesFollowTheSettingsAndTheVideoStandard) {
    WriteBytes(DataFolder() / "bwval.dat", "SHOW_RQ9_MENUS=1\r\n");
    auto c = Make();
    int layouts = 0;
    c->layOutScreens = [&](int) { ++layouts; };
    struct Case {
        const char* name;
        bool rq9;
        bool pal;
        const char* member;
        int16_t put;
        int16_t read;
    };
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
            c->Settings.Bandwidth.ShowRq9Menus = false;
        }
        Library().IsPal = k.pal;
        ASSERT_TRUE(c->PutProperty(k.member, Variant::Integer(k.put)).ok());
        EXPECT_EQ(Get(*c, k.member).iVal(), k.read);
    }
    EXPECT_EQ(layouts, 5);
    EXPECT_TRUE(c->CameraMaskRequest);
}

TEST_F(VidmoraTest, ResetPlayStateAndAControlWithoutAWindow) {
    auto c = Make();
    c->CameraTitles[3] = "Door";
    Library().SourceOpen = true;
    Library().BlockCount = 10;
    Library().CurrentBlock = 4;
    c->ResetPlayState();
    EXPECT_EQ(c->CameraTitles[3], "Camera 4");
    EXPECT_FALSE(Library().SourceOpen);
    EXPECT_EQ(Library().BlockCount, 0);
    EXPECT_EQ(Library().CurrentBlock, 0);

    // Created, initialised and ended without ever having a window.
    auto bare = std::make_shared<Vidmora>();
    bare->Initialize();
    bare->InitProperties();
    EXPECT_EQ(bare->GetControlWindow(), nullptr);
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
    for (const Case& k : {Case{32, ""}, Case{-1, ""}, Case{0, "Camera 1"}, Case{31, "Camera 32"}}) {
        SCOPED_TRACE(k.camera);
        EXPECT_EQ(Call(*c, "Get_Camera_Title", {Variant::Integer(k.camera)}).bstrVal(), k.title);
    }
}

TEST_F(VidmoraTest, ARefusingAudioDeviceIsReportedOnceAndTheControlWorks) {
    auto previous = mor::win::SetWaveOutFactory([] { return mor::win::MakeRefusingWaveOut(); });
    auto c = Make();
    mor::win::SetWaveOutFactory(previous);
    auto errors = sink->Named("RecordingError");
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors[0].args[0].iVal(), 100);
    EXPECT_EQ(errors[0].args[1].bstrVal(), "Unable to Initialize the Audio Device!");
    EXPECT_FALSE(Library().AudioAvailable);
    EXPECT_EQ(Library().Audio, nullptr);
    EXPECT_EQ(Call(*c, "Get_Camera_Title", {Variant::Integer(1)}).bstrVal(), "Camera 2");
}

TEST_F(VidmoraTest, SettingsCommandsReportToTheContainer) {
    WriteBytes(DataFolder() / "bwval.dat",
               "SHOW_RQ8=1\rENABLE_PRODUCTION_MENUS=-1\rGENERIC_OEM=1\rBANDWIDTHLIMIT=250\r");
    auto c = Make();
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
    for (const char* left : {"Viewport", "Filename", "WaveletDisplayEnable", "Font", "ForeColor"}) {
        EXPECT_FALSE(bag.Contains(left)) << left;
    }
    // Through the text form, as a container keeps it.
    mor::com::PropertyBag reread = mor::com::PropertyBag::Parse(bag.Save());
    auto second = Make(true, &reread);
    EXPECT_EQ(Get(*second, "Search_Text").bstrVal(), "VOID");
    EXPECT_EQ(Get(*second, "BackColor").lVal(), 0x123456);
    EXPECT_EQ(Get(*second, "PlayCamera").iVal(), 7);
    EXPECT_EQ(second->Viewport.bVal(), 1);
    EXPECT_TRUE(Get(*second, "WaveletDisplayEnable").boolVal());

    mor::com::PropertyBag odd;
    odd.WriteProperty("PlayCamera", Variant::Integer(300), Variant::Integer(0));
    auto third = Make(true, &odd);
    EXPECT_EQ(Get(*third, "PlayCamera").iVal(), 0);
    EXPECT_EQ(third->Viewport.bVal(), 1);
}

// A text provider: getresourcestring(n) by late binding.
class Provider : public mor::com::DispatchObject {
public:
    enum class Kind { None = 0, Replaces, Raises, EmptyEnhance };
    explicit Provider(Kind kind) {
        using namespace mor::com;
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
        ++clsid.data1;
        if (k.kind != Provider::Kind::None) {
            Provider::Kind kind = k.kind;
            registry.RegisterClassObject(clsid, k.progId, mor::com::MakeClassFactory([kind] {
                                             return std::make_shared<Provider>(kind);
                                         }));
        }
        Call(
            *c, "CustomWithString",
            {Variant::Integer(191), Variant::Long(0), Variant::Long(0), Variant::String(k.progId)});
        EXPECT_EQ(GetResText(6009), k.text6009);
        EXPECT_EQ(c->mnuCameraMap.Find("mnuEnhance")->caption, k.enhance);
        registry.RevokeClassObject(clsid);
    }
    EXPECT_FALSE(HasTextProvider());
}

TEST_F(VidmoraTest, MemberWindowsCloseWithTheControl) {
    WriteBytes(DataFolder() / "bwval.dat", "SHOW_RQ9_MENUS=1\r\n");
    auto c = Make();
    Call(*c, "CustomWithString",
         {Variant::Integer(0), Variant::Long(0), Variant::Long(0), Variant::String("c:\\data")});
    Call(*c, "Custom", {Variant::Integer(111), Variant::Long(0), Variant::Long(0)});
    std::shared_ptr<MemberWindow> listener = c->FindMemberWindow("frmRQ9Listen");
    ASSERT_NE(listener, nullptr);
    ASSERT_NE(c->FindMemberWindow("frmRQ9Broadcast"), nullptr);
    EXPECT_TRUE(listener->Loaded());
    int reached = 0;
    EXPECT_TRUE(listener->CallControl([&](Vidmora&) { ++reached; }));
    // Running 111 again makes the listeners anew.
    Call(*c, "Custom", {Variant::Integer(111), Variant::Long(0), Variant::Long(0)});
    EXPECT_FALSE(listener->Loaded());
    EXPECT_NE(c->FindMemberWindow("frmRQ9Listen"), listener);
    listener = c->FindMemberWindow("frmRQ9Listen");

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
    EXPECT_EQ(reached, 1);
    EXPECT_TRUE(sink->events.empty());
}

TEST_F(VidmoraTest, ComesByClassIdentifierAndProgId) {
    RegisterVidmoraInProcess();
    auto byId = mor::com::ClassRegistry::Instance().CreateInstance(CLSID_Vidmora);
    ASSERT_TRUE(byId.ok()) << byId.error().message;
    auto control = mor::com::QueryInterface<mor::com::IControl>(byId.value());
    ASSERT_NE(control, nullptr);
    // 74 rows; with the puts of its 19 read-write properties, the interface's 93 entries.
    EXPECT_EQ(control->Members().size(), 74u);
    EXPECT_EQ(control->Events().size(), 25u);
    EXPECT_EQ(control->Members().front().name, "BackColor");
    EXPECT_EQ(control->Members().back().name, "m_def_Filename");
    EXPECT_NE(mor::com::QueryInterface<mor::com::IDispatch>(byId.value()), nullptr);
    auto byName = mor::com::CreateObject("Trevicon.Vidmora");
    EXPECT_TRUE(byName.ok());
    RevokeVidmoraInProcess();
}

} // namespace
