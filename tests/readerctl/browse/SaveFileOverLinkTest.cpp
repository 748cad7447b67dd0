// The export window over a real link: the control connected to tools/recorder-unit serving the
// sample recording as its disk, on virtual time. The disk view's "Save as file" opens the window
// modal; the save dialog is answered from the script. From a recorder the blocks are asked for
// one at a time and the file holds exactly the blocks the unit served; from a mobile unit the
// span is played and its images go into a ".rqb" database, read back with the sqlite3 tool. A
// screenshot of the window is kept for people to look at.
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
#include <functional>
#include <iterator>
#include <sstream>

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
    // The control made in the host and connected to the unit at the address over a fast link,
    // on the test's time.
    void ConnectToUnit(const std::string& address) {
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
    }
    // A recorder of kind 'A' serving the sample recording's three blocks; the control
    // connected, the map asked for and the disk view shown.
    frmDiskView& Serve() {
        const std::string address = recorderpeer::OwnLoopbackAddress();
        unit = std::make_unique<recorderpeer::RecorderPeer>(
            address, std::vector<std::string>{"--connect-reply", "01 00 00 41", "--recording",
                                              (root.path() / "rec" / "sample.raw").string(),
                                              "--disk-map", "--served-blocks", served.string()});
        ConnectToUnit(address);
        Custom(101);
        Ticks(10);
        EXPECT_EQ(Tables().DiskMapCount, 3);
        Custom(151);
        frmDiskView* view = control->Browse().DiskViewWindow();
        EXPECT_NE(view, nullptr);
        return *view;
    }
    // Columns of the disk view's bar chosen with the mouse; the pop-up menu is left without a
    // pick.
    void Select(frmDiskView& view, float from, float to) {
        prompts.AnswerMenu(0);
        view.BarMouseDown(mor::vb::VbPictureBox::kLeftButton, from);
        view.BarMouseMove(mor::vb::VbPictureBox::kLeftButton, to);
        view.BarMouseUp(mor::vb::VbPictureBox::kLeftButton, to);
    }
    // "Save as file" with the save dialog answered by `fileName`. While the window is modal, a
    // timer of the test does what the operator does: Save, what `whileSaving` does as the window
    // saves, then what `finished` does and OK once it says it is done. Returns the labels in the
    // order they showed.
    std::vector<std::string> SaveAsFile(frmDiskView& view, const std::string& fileName,
                                        const std::function<void(frmSaveFile&)>& whileSaving,
                                        const std::function<void(frmSaveFile&)>& finished) {
        prompts.AnswerFileDialog(fileName);
        frmSaveFile& window = control->Browse().SaveFileWindow();
        std::vector<std::string> labels;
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
            switch (window.State()) {
            case frmSaveFile::SaveState::Idle:
                window.cmdSave_Click();
                break;
            case frmSaveFile::SaveState::Saving:
                if (whileSaving) {
                    whileSaving(window);
                }
                break;
            case frmSaveFile::SaveState::Finished:
                if (finished) {
                    finished(window);
                }
                window.cmdCancel_Click();
                break;
            }
        };
        operatorHand.SetEnabled(true);
        view.PopupMenu().Find("mnuSave")->onClick();
        operatorHand.SetEnabled(false);
        EXPECT_FALSE(window.Loaded());
        return labels;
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
    Select(view, 0.5f, 3.2f); // the three columns of the map
    ASSERT_EQ(view.LX - view.SX, 3);
    bool shot = false;
    const std::vector<std::string> labels =
        SaveAsFile(view, "c:\\exports\\evidence.60D", nullptr, [&](frmSaveFile& window) {
            if (!shot) {
                shot = true;
                EXPECT_TRUE(window.SaveScreenshot(
                    (fs::path(MOR_TEST_OUTPUT_DIR) / "export-window.png").string()));
            }
        });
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

// One export from a mobile unit: the selection's first and end index in the disk view, the
// images the unit plays of a span before it says the span is over (0: to the recording's end),
// and the blocks whose images the database then holds, whole or in part.
struct MobileCase {
    const char* name;
    float from, to; // the mouse on the disk view's bar
    int first, end;
    int spanImages;
    std::vector<int> storedBlocks;
    int imagesOfLastBlock; // 0: all of them
    int imagesServed;
};

std::ostream& operator<<(std::ostream& out, const MobileCase& c) {
    return out << c.name;
}

// The mobile unit's disk: the three blocks of the sample recording, eight cameras a block, two
// seconds of each camera.
constexpr int kMobileSeconds = 2;
constexpr int kMobileCameras = 8;
constexpr int kMobileImagesPerBlock = kMobileSeconds * kMobileCameras;

class SaveRqbOverLinkTest : public SaveFileOverLinkTest,
                            public ::testing::WithParamInterface<MobileCase> {
protected:
    // A mobile unit playing the recording as its disk; the control connected, the disk map
    // taken and the disk view shown, as the map's reply shows it.
    frmDiskView& ServeMobile(int spanImages) {
        samplerecording::Options options;
        options.folder = root.path() / "mobile";
        options.secondsPerBlock = kMobileSeconds;
        options.cameras = kMobileCameras;
        std::string error;
        EXPECT_TRUE(samplerecording::WriteSampleRecording(options, error)) << error;
        const std::string address = recorderpeer::OwnLoopbackAddress();
        unit = std::make_unique<recorderpeer::RecorderPeer>(
            address,
            std::vector<std::string>{
                "--mobile-disk", (root.path() / "mobile" / "sample.raw").string(), "--span-images",
                std::to_string(spanImages), "--served-fields", servedFields.string(), "--reply",
                std::string("5/1=") + RECORDER_UNIT_FIXTURES + "/mobile/5-1.hex"});
        ConnectToUnit(address);
        Ticks(4); // the status and the camera titles
        Custom(101);
        Ticks(4);
        EXPECT_EQ(Tables().DiskMapCount, 3);
        frmDiskView* view = control->Browse().DiskViewWindow();
        EXPECT_NE(view, nullptr);
        return *view;
    }
    // The rows of the export as the sqlite3 tool prints them.
    std::string Sqlite(const fs::path& file, const std::string& sql) {
        const fs::path out = root.path() / "sqlite3.txt";
        const int status = programrunner::RunProgram(DAO_SQLITE3, {file.string(), sql}, out);
        EXPECT_EQ(status, 0) << sql;
        std::ifstream in(out);
        return {std::istreambuf_iterator<char>(in), {}};
    }
    size_t LinesOf(const fs::path& file) {
        std::ifstream in(file);
        std::string line;
        size_t lines = 0;
        while (std::getline(in, line)) {
            ++lines;
        }
        return lines;
    }

    fs::path servedFields = root.path() / "served-fields.txt";
};

TEST_P(SaveRqbOverLinkTest, SaveAsFileStoresTheImagesOfExactlyTheSelectedBlocks) {
    const MobileCase& c = GetParam();
    frmDiskView& view = ServeMobile(c.spanImages);
    Select(view, c.from, c.to);
    ASSERT_EQ(view.LX - view.SX, c.end - c.first);
    // The operator presses Play in the container once the window saves: the window stopped play
    // and put it at the selection's start.
    bool played = false;
    const std::vector<std::string> labels = SaveAsFile(
        view, "c:\\exports\\RQ900001.rqb",
        [&](frmSaveFile&) {
            if (!played) {
                played = true;
                Call("Play", {});
            }
        },
        nullptr);
    ASSERT_GE(labels.size(), 3u);
    EXPECT_EQ(labels[0], "Selected Filesize: " + std::to_string(2 * (c.end - c.first)) + " MB");
    EXPECT_EQ(labels[1], "Images Uploaded: 0");
    EXPECT_EQ(labels.back(), "File Saved Successfully");

    // Play went to the selection's first block, field 0.
    unit->CatchUp();
    const std::vector<std::string> requests = unit->Requests();
    char readPointer[64];
    std::snprintf(readPointer, sizeof readPointer, "FF FF 01 66 00 00 00 05 00 00 00 00 %02X",
                  c.first);
    EXPECT_NE(std::find(requests.begin(), requests.end(), readPointer), requests.end())
        << readPointer;
    EXPECT_EQ(LinesOf(servedFields), size_t(c.imagesServed));

    // The database holds the images of the selected blocks in played order, and nothing of a
    // block outside them: the sample's blocks lie a minute apart, so a row's time names its block.
    const std::vector<samplerecording::BlockPlan> plan =
        samplerecording::RawPlan(1, kMobileSeconds, kMobileCameras);
    std::ostringstream expected;
    for (size_t k = 0; k < c.storedBlocks.size(); ++k) {
        const bool last = k + 1 == c.storedBlocks.size();
        const int images =
            last && c.imagesOfLastBlock != 0 ? c.imagesOfLastBlock : kMobileImagesPerBlock;
        for (int n = 0; n < images; ++n) {
            expected << c.storedBlocks[k] << '|' << n % kMobileCameras << '\n';
        }
    }
    const fs::path file = root.path() / "c" / "exports" / "RQ900001.rqb";
    EXPECT_EQ(Sqlite(file, "SELECT (Time - " + std::to_string(plan[0].baseTime) +
                               ") / 60, \"Camera Number\" FROM RecordStream ORDER BY ID;"),
              expected.str());
    for (size_t i = 2; i + 1 < labels.size(); ++i) {
        EXPECT_TRUE(labels[i].starts_with("Images Uploaded: ")) << labels[i];
    }
    EXPECT_EQ(Sqlite(file, "PRAGMA integrity_check;"), "ok\n");
}

INSTANTIATE_TEST_SUITE_P(MobileUnit, SaveRqbOverLinkTest,
                         ::testing::Values(
                             // Block 0 first: the first image counts its block like any other.
                             MobileCase{"TwoBlocksEndAtTheFirstImageOfTheNext",
                                        0.5f,
                                        2.2f,
                                        0,
                                        2,
                                        0,
                                        {0, 1},
                                        0,
                                        2 * kMobileImagesPerBlock + 1},
                             MobileCase{"ASpanToTheLastBlockEndsWithTheRecording",
                                        1.5f,
                                        3.2f,
                                        1,
                                        3,
                                        0,
                                        {1, 2},
                                        0,
                                        2 * kMobileImagesPerBlock},
                             MobileCase{"TheUnitEndsTheSpanEarly",
                                        0.5f,
                                        3.2f,
                                        0,
                                        3,
                                        kMobileImagesPerBlock + 4,
                                        {0, 1},
                                        4,
                                        kMobileImagesPerBlock + 4}),
                         [](const ::testing::TestParamInfo<MobileCase>& info) {
                             return std::string(info.param.name);
                         });

} // namespace
