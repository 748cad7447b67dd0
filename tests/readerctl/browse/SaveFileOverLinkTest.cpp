// The export window over a real link: the control connected to tools/recorder-unit serving the
// sample recording as its disk, on virtual time. The disk view's "Save as file" opens the window
// modal; the save dialog is answered from the script; the blocks are asked for one at a time
// and the file holds exactly the blocks the unit served. A screenshot of the window is kept for
// people to look at.
#include "afx/AfxTestSupport.h"
#include "readerctl/DriveRootFixture.h"
#include "readerctl/control/ContainerSink.h"
#include "readerctl/unitlink/RecorderPeer.h"

#include "platform/afx/ScriptedPrompts.h"
#include "platform/com/DispatchObject.h"
#include "platform/vb/VbPictureBox.h"
#include "platform/vb/VbTimer.h"
#include "platform/vb/VirtualScheduler.h"
#include "platform/win/Clock.h"
#include "readerctl/browse/frmSaveFile.h"
#include "readerctl/control/Vidmora.h"
#include "readerctl/core/BlockTables.h"
#include "readerctl/core/DiskViewState.h"
#include "readerctl/core/SharedTables.h"
#include "tools/sample-recording/SampleRecording.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

namespace {

using namespace mor::readerctl;
using mor::com::Variant;
namespace fs = std::filesystem;

std::vector<uint8_t> FileBytes(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

class SaveFileOverLinkTest : public DriveRootTest {
protected:
    void SetUp() override {
        DriveRootTest::SetUp();
        ResetLibraryStateForTests();
        mor::afx::test::EnsureQtApp();
        host.CreateEx(0, nullptr, "host", WS_POPUP, CRect(0, 0, 320, 260), nullptr, 0);
        samplerecording::Options options;
        options.folder = root.path() / "rec";
        options.secondsPerBlock = 1;
        std::string error;
        ASSERT_TRUE(samplerecording::WriteSampleRecording(options, error)) << error;
        fs::create_directories(root.path() / "c" / "exports");
    }
    void TearDown() override {
        if (control) {
            control->Terminate();
            control.reset();
        }
        scheduler.beforeTimeMoves = nullptr;
        unit.reset();
        host.DestroyWindow();
        Tables() = SharedTables{};
        DriveRootTest::TearDown();
    }
    Variant Call(std::string_view name, std::vector<Variant> args) {
        auto v = control->CallMethod(name, args);
        EXPECT_TRUE(v.ok()) << name;
        return v.ok() ? v.value() : Variant();
    }
    void Custom(int16_t command, int32_t p1 = 0, int32_t p2 = 0) {
        Call("Custom", {Variant::Integer(command), Variant::Long(p1), Variant::Long(p2)});
    }
    void Ticks(int count) {
        for (int i = 0; i < count * 5; ++i) {
            scheduler.Advance(std::chrono::milliseconds(100));
        }
    }
    // A recorder of kind 'A' serving the sample recording's three blocks; the control
    // connected, the map asked for and the disk view shown.
    frmDiskView& Serve() {
        const std::string address = recorderpeer::OwnLoopbackAddress();
        unit = std::make_unique<recorderpeer::RecorderPeer>(
            address, std::vector<std::string>{"--connect-reply", "01 00 00 41", "--recording",
                                              (root.path() / "rec" / "sample.raw").string(),
                                              "--disk-map", "--served-blocks", served.string()});
        scheduler.beforeTimeMoves = [u = unit.get()](uint64_t ms) { u->MoveTime(ms); };
        control = std::make_shared<Vidmora>();
        site = std::make_unique<mor::com::AmbientSite>(
            mor::com::AmbientProperties{.userMode = true}, &host);
        control->SetClientSite(site.get());
        control->Advise(sink);
        control->AdvisePropertyNotify(sink);
        EXPECT_TRUE(control->CreateControlWindow(&host, {0, 0, 271, 231}));
        control->Initialize();
        control->InitProperties();
        Custom(125, 1); // a fast link: the engine asks for mini headers
        Variant hostName = Variant::String(address);
        EXPECT_EQ(Call("Connect",
                       {Variant::Ref(hostName, mor::com::VT_BSTR), Variant::Long(unit->Port())})
                      .iVal(),
                  1);
        Custom(101);
        Ticks(10);
        EXPECT_EQ(Tables().DiskMapCount, 3);
        Custom(151);
        frmDiskView* view = control->Browse().DiskViewWindow();
        EXPECT_NE(view, nullptr);
        return *view;
    }
    // The block requests the unit took, as hex.
    std::vector<std::string> BlockRequests() {
        unit->CatchUp();
        std::vector<std::string> found;
        for (const std::string& r : unit->Requests()) {
            if (r.starts_with("FF FF 01 67")) {
                found.push_back(r);
            }
        }
        return found;
    }

    mor::win::FakeClock clock{mor::win::MakeLocalTime(2026, 12, 15, 3, 0, 0)};
    mor::vb::VirtualScheduler scheduler{clock};
    mor::vb::ScopedScheduler virtualTime{scheduler};
    CWnd host;
    std::shared_ptr<mor::readerctl::test::ContainerSink> sink =
        std::make_shared<mor::readerctl::test::ContainerSink>();
    std::unique_ptr<mor::com::AmbientSite> site;
    std::shared_ptr<Vidmora> control;
    std::unique_ptr<recorderpeer::RecorderPeer> unit;
    fs::path served = root.path() / "served.bin";
    mor::afx::ScriptedPrompts prompts;
};

TEST_F(SaveFileOverLinkTest, SaveAsFileOfThreeBlocksGivesAFileEqualToTheServedBlocks) {
    frmDiskView& view = Serve();
    // The three columns of the map, with the mouse; the pop-up menu is left without a pick.
    prompts.AnswerMenu(0);
    view.BarMouseDown(mor::vb::VbPictureBox::kLeftButton, 0.5f);
    view.BarMouseMove(mor::vb::VbPictureBox::kLeftButton, 3.2f);
    view.BarMouseUp(mor::vb::VbPictureBox::kLeftButton, 3.2f);
    ASSERT_EQ(view.LX - view.SX, 3);

    // While the window is modal, a timer of the test does what the operator does: Save, then
    // OK once the window says the file is saved. The labels are noted as they show.
    prompts.AnswerFileDialog("c:\\exports\\evidence.60D");
    frmSaveFile& window = control->Browse().SaveFileWindow();
    std::vector<std::string> labels;
    bool shot = false;
    mor::vb::VbForm driver("driver");
    driver.Load();
    mor::vb::VbTimer operatorHand(driver, 100);
    operatorHand.onTimer = [&] {
        if (!window.Loaded()) {
            return;
        }
        const std::string label = window.StatusText();
        if (labels.empty() || labels.back() != label) {
            labels.push_back(label);
        }
        if (window.State() == frmSaveFile::SaveState::Idle) {
            window.cmdSave_Click();
        } else if (window.State() == frmSaveFile::SaveState::Finished) {
            if (!shot) {
                shot = true;
                EXPECT_TRUE(window.SaveScreenshot(
                    (fs::path(MOR_TEST_OUTPUT_DIR) / "export-window.png").string()));
            }
            window.cmdCancel_Click();
        }
    };
    operatorHand.SetEnabled(true);
    view.PopupMenu().Find("mnuSave")->onClick();
    operatorHand.SetEnabled(false);

    EXPECT_FALSE(window.Loaded());
    ASSERT_FALSE(labels.empty());
    EXPECT_EQ(labels.front(), "Selected Filesize: 6 MB");
    EXPECT_EQ(labels.back(), "File Saved Successfully");
    for (const std::string& label : labels) {
        EXPECT_TRUE(label == "Selected Filesize: 6 MB" || label == "Bytes Uploaded: 0MB" ||
                    label == "Bytes Uploaded: 2MB of 6MB" ||
                    label == "Bytes Uploaded: 4MB of 6MB" || label == "File Saved Successfully")
            << label;
    }
    EXPECT_EQ(BlockRequests(), (std::vector<std::string>{
                                   "FF FF 01 67 00 00 00 04 00 00 00 00",
                                   "FF FF 01 67 00 00 00 04 00 00 00 01",
                                   "FF FF 01 67 00 00 00 04 00 00 00 02",
                               }));
    const std::vector<uint8_t> saved = FileBytes(root.path() / "c" / "exports" / "evidence.60D");
    EXPECT_EQ(saved.size(), 3 * kRecorderBlockBytes);
    EXPECT_TRUE(saved == FileBytes(served)) << "the file is the blocks the unit served";
    EXPECT_TRUE(saved == FileBytes(root.path() / "rec" / "sample.raw"));
}

} // namespace
