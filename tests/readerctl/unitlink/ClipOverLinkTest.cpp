// A clip recorded over a real link: the link to tools/recorder-unit serving the sample
// recording as its disk, the disk map asked for as the engine asks for it once the clip's first
// image came, and the blocks asked for and saved one by one. The clip holds exactly the blocks
// the unit served.

#include "readerctl/unitlink/DiskClipRig.h"
#include "readerctl/unitlink/LinkFixture.h"

#include "readerctl/core/SharedTables.h"
#include "tools/sample-recording/SampleRecording.h"

#include <fstream>
#include <iterator>

namespace {

using namespace mor::readerctl;
using namespace diskcliprig;
namespace row = mor::readerctl::test::row;
namespace fs = std::filesystem;

std::vector<uint8_t> FileBytes(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

class ClipOverLinkTest : public linkfixture::UnitLinkTest {
protected:
    void SetUp() override {
        UnitLinkTest::SetUp();
        fs::create_directories(root.path() / "c" / "clips");
        samplerecording::Options options;
        options.folder = root.path() / "rec";
        options.secondsPerBlock = 1;
        std::string error;
        ASSERT_TRUE(samplerecording::WriteSampleRecording(options, error)) << error;
        replies = std::make_unique<DiskAndClipReplies>(context, *link);
        link->SetReplyHandlers(&replies->handlers);
    }
    void TearDown() override {
        link->SetReplyHandlers(nullptr);
        replies.reset();
        UnitLinkTest::TearDown();
    }
    // Lets the link run until the clip stopped (or a generous number of passes went by).
    void RunUntilStopped() {
        for (int pass = 0; pass < 200 && context.events.Of<row::RecordingStopped60D>().empty();
             ++pass) {
            Pass(10);
        }
    }

    ScopedDriveRoot root;
    std::unique_ptr<DiskAndClipReplies> replies;
};

TEST_F(ClipOverLinkTest, ThreeBlocksFromTheFirstImagesBlockEqualWhatTheUnitServed) {
    const fs::path served = root.path() / "served.bin";
    StartUnit({"--recording", (root.path() / "rec" / "sample.raw").string(), "--disk-map",
               "--served-blocks", served.string(), "--connect-reply", "01 00 00 41"});
    ASSERT_EQ(ConnectToUnit(), kConnected);
    ClipRecorder& clip = replies->clip;
    ASSERT_EQ(clip.Open_Record_File_60D("c:\\clips\\evidence.60D", false), 0);
    ASSERT_EQ(clip.Start_Recording_60D(3, false), 0);
    // The first image shown came from block 0; the engine then asks for the disk map.
    clip.ImageShown(0);
    ASSERT_TRUE(link->Requests().IsSet(RequestFlag::DiskHeaders101));
    link->Requests().Clear(RequestFlag::DiskHeaders101);
    link->ArmRequestTimeout(10'000);
    link->SendUnitCommand(101, 0, 0);
    RunUntilStopped();

    const auto blocks = context.events.Of<row::Recorded60DBlock>();
    ASSERT_EQ(blocks.size(), 3u);
    for (int32_t i = 0; i < 3; ++i) {
        EXPECT_EQ(blocks[size_t(i)].blockCount, i + 1);
        EXPECT_EQ(blocks[size_t(i)].total, 3);
    }
    EXPECT_EQ(context.events.Of<row::RecordingStopped60D>(),
              std::vector<row::RecordingStopped60D>{{3}});
    EXPECT_TRUE(context.events.Of<row::RecordingError>().empty());
    EXPECT_FALSE(clip.ClipRecording());
    EXPECT_FALSE(link->RequestPending());

    const std::vector<uint8_t> clipBytes = FileBytes(root.path() / "c" / "clips" / "evidence.60D");
    EXPECT_EQ(clipBytes.size(), 3 * kClipBlockBytes);
    EXPECT_TRUE(clipBytes == FileBytes(served));
    EXPECT_TRUE(clipBytes == FileBytes(root.path() / "rec" / "sample.raw"));
    // The unit was asked for its disk map, then for blocks 0, 1 and 2.
    std::vector<std::string> blockRequests;
    for (const std::string& request : peer->Requests()) {
        if (request.starts_with("FF FF 00 00") || request.starts_with("FF FF 01 67")) {
            blockRequests.push_back(request);
        }
    }
    EXPECT_EQ(blockRequests, (std::vector<std::string>{
                                 "FF FF 00 00 00 00 00 00",
                                 "FF FF 01 67 00 00 00 04 00 00 00 00",
                                 "FF FF 01 67 00 00 00 04 00 00 00 01",
                                 "FF FF 01 67 00 00 00 04 00 00 00 02",
                             }));
}

} // namespace
