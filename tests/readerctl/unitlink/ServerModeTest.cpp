// Server mode against a viewer on loopback: a raw recorded file written block by block, the
// server listening at the test's own loopback address, and the viewer a socket of the kit that
// sends requests as a remote viewer does and collects every byte of the replies.

#include "afx/AfxTestSupport.h"
#include "readerctl/DriveRootFixture.h"
#include "readerctl/unitlink/LinkTestContext.h"
#include "readerctl/unitlink/RecorderPeer.h"

#include "platform/afx/ScriptedPrompts.h"
#include "platform/codec/kelvadi.h"
#include "platform/vb/VbWinsock.h"
#include "platform/win/Warning.h"
#include "readerctl/core/SharedTables.h"
#include "readerctl/core/UserTexts.h"
#include "readerctl/unitlink/ServerMode.h"
#include "readerctl/unitlink/UnitLink.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

using namespace mor::readerctl;

using Bytes = std::vector<uint8_t>;

constexpr auto kDeadline = std::chrono::seconds(30);
constexpr uint32_t kFirstTime = 0x2A300000u;

uint32_t PlannedTime(uint32_t block, size_t field) {
    return kFirstTime + block * 100 + uint32_t(field);
}

Bytes TinyField(uint16_t camera) {
    kelvadi::Planes planes;
    planes.width = 16;
    planes.height = 8;
    planes.y.assign(size_t(planes.width * planes.height), uint8_t(90 + 7 * camera));
    kelvadi::EncodeParams params;
    params.camera = camera;
    params.lossless = true;
    Bytes field;
    EXPECT_EQ(kelvadi::encode_field(planes, params, field), kelvadi::Status::Ok);
    return field;
}

Bytes BuildBlock(uint32_t number, size_t fields, uint8_t videoStandard = 0) {
    kelvadi::BlockWriter writer(0x10, videoStandard, number);
    std::vector<Bytes> pictures;
    for (size_t i = 0; i < fields; ++i) {
        pictures.push_back(TinyField(uint16_t(i % 4)));
    }
    for (size_t i = 0; i < fields; ++i) {
        kelvadi::BlockFieldIn in;
        in.field = pictures[i];
        in.camera = uint8_t(i % 4);
        in.time = PlannedTime(number, i);
        EXPECT_EQ(writer.add(in), kelvadi::Status::Ok);
    }
    return writer.finish();
}

// Where field h starts in a block.
size_t FieldOffset(const Bytes& block, size_t h) {
    const auto info = std::span(block).subspan(kelvadi::kBlockInfoOffset, kelvadi::kBlockInfoBytes);
    kelvadi::BlockInfo read;
    kelvadi::FieldTables tables;
    EXPECT_EQ(kelvadi::read_block_info(info, read), kelvadi::Status::Ok);
    EXPECT_EQ(kelvadi::get_field_offsets(info, size_t(read.fieldCount) + 1, tables),
              kelvadi::Status::Ok);
    return (size_t(tables.start[h]) - 2) * kelvadi::kSectorBytes;
}

Bytes Request(uint8_t messageClass, uint8_t messageType, Bytes payload = {}) {
    const Bytes head{0xFF, 0xFF, messageClass, messageType, 0, 0, 0, uint8_t(payload.size())};
    payload.insert(payload.begin(), head.begin(), head.end());
    return payload;
}

class ServerModeTest : public DriveRootTest {
protected:
    void SetUp() override {
        mor::afx::test::EnsureQtApp();
        DriveRootTest::SetUp();
        ResetLibraryStateForTests();
        mor::vb::VbWinsock::SetListenAddress(address);
        context.host.Load();
        // Six blocks of 4, 3, 2, 3, 2 and 3 fields.
        for (uint32_t b = 0; b < 6; ++b) {
            blocks.push_back(BuildBlock(b, std::vector<size_t>{4, 3, 2, 3, 2, 3}[b]));
        }
    }
    void TearDown() override {
        viewer.Close();
        server.reset();
        link.reset();
        context.host.Unload();
        mor::vb::VbWinsock::SetListenAddress("");
        DriveRootTest::TearDown();
    }
    std::filesystem::path WriteFile() {
        const std::filesystem::path file = root / "served.raw";
        std::ofstream out(file, std::ios::binary | std::ios::trunc);
        for (const Bytes& b : blocks) {
            out.write(reinterpret_cast<const char*>(b.data()), std::streamsize(b.size()));
        }
        EXPECT_TRUE(out.good());
        return file;
    }
    // Serves the file and connects the viewer.
    void Serve() {
        server->ServeFileToRemote(WriteFile().string());
        ASSERT_TRUE(server->FileOpen());
        viewer.RemoteHost = address;
        viewer.RemotePort = ServerMode::kViewerPort;
        viewer.onDataArrival = [this](int32_t) {
            const Bytes got = viewer.GetData();
            received.insert(received.end(), got.begin(), got.end());
        };
        ASSERT_TRUE(viewer.Connect().number == 0);
        ASSERT_TRUE(mor::afx::test::PumpUntil(
            [this] {
                return viewer.State() == mor::vb::VbSocketState::Connected &&
                       !context.events.Of<test::row::DisplayMessage>().empty() &&
                       context.events.Of<test::row::DisplayMessage>().back().message.starts_with(
                           "Connected to ");
            },
            kDeadline));
        context.events.rows.clear();
    }
    // Sends a request and waits until `count` more bytes came back; returns them.
    Bytes Ask(const Bytes& request, size_t count) {
        const size_t before = received.size();
        EXPECT_TRUE(viewer.SendData(request).number == 0);
        EXPECT_TRUE(
            mor::afx::test::PumpUntil([&] { return received.size() >= before + count; }, kDeadline))
            << "waiting for " << count << " bytes";
        return Bytes(received.begin() + std::ptrdiff_t(before), received.end());
    }
    // A request that gets no reply: the alarm history request after it is answered first.
    Bytes AskExpectingNothing(const Bytes& request) {
        EXPECT_TRUE(viewer.SendData(request).number == 0);
        const Bytes after = Ask(Request(6, 0), 8);
        return after;
    }
    std::vector<std::string> Messages() const {
        std::vector<std::string> texts;
        for (const auto& m : context.events.Of<test::row::DisplayMessage>()) {
            texts.push_back(m.message);
        }
        return texts;
    }
    // The field a reply carries, checked against the file's bytes at that field.
    void ExpectField(const Bytes& reply, uint32_t block, size_t field) {
        SCOPED_TRACE("block " + std::to_string(block) + " field " + std::to_string(field));
        const Bytes& source = blocks[block];
        const size_t at = FieldOffset(source, field);
        kelvadi::FieldHeader header;
        ASSERT_EQ(kelvadi::read_wavelet_header(source, at, header), kelvadi::Status::Ok);
        const size_t length = size_t(header.fieldWords) * 4;
        ASSERT_EQ(reply.size(), 17 + length);
        EXPECT_EQ(Bytes(reply.begin(), reply.begin() + 4), (Bytes{0xFF, 0xFF, 101, 0}));
        EXPECT_EQ(kelvadi::be32(reply.data() + 4), length + 9);
        EXPECT_EQ(reply[8], 0) << "PAL";
        EXPECT_EQ(reply[9], field);
        EXPECT_EQ(kelvadi::be16(reply.data() + 10), block);
        EXPECT_EQ(kelvadi::be32(reply.data() + 12), PlannedTime(block, field));
        EXPECT_EQ(reply[16], 0);
        // The served bytes are the file's bytes at the field, as they lie on disk.
        std::ifstream file(root / "served.raw", std::ios::binary);
        file.seekg(std::streamoff(block * kelvadi::kBlockBytes + at));
        Bytes onDisk(length);
        file.read(reinterpret_cast<char*>(onDisk.data()), std::streamsize(length));
        EXPECT_TRUE(Bytes(reply.begin() + 17, reply.end()) == onDisk);
    }
    // The next reply of the viewer's stream, whole.
    Bytes NextReply(const Bytes& request) {
        const size_t before = received.size();
        EXPECT_TRUE(viewer.SendData(request).number == 0);
        EXPECT_TRUE(mor::afx::test::PumpUntil(
            [&] {
                if (received.size() < before + 8) {
                    return false;
                }
                const size_t total = 8 + kelvadi::be32(received.data() + before + 4);
                return received.size() >= before + total;
            },
            kDeadline));
        return Bytes(received.begin() + std::ptrdiff_t(before), received.end());
    }

    const std::string address = recorderpeer::OwnLoopbackAddress();
    test::LinkTestContext context;
    std::unique_ptr<UnitLink> link = std::make_unique<UnitLink>(context);
    std::unique_ptr<ServerMode> server = std::make_unique<ServerMode>(context, *link);
    mor::vb::VbWinsock viewer;
    Bytes received;
    std::vector<Bytes> blocks;
    mor::afx::ScriptedPrompts prompts;
    std::vector<std::string> warnings;
    mor::win::ScopedWarningHandler collect{
        [this](std::string_view text) { warnings.emplace_back(text); }};
};

TEST_F(ServerModeTest, EachRequestGetsItsMessageAndItsReply) {
    Serve();
    struct Case {
        const char* name;
        Bytes request;
        std::string message; // "" none
        Bytes reply;         // empty: none
        size_t replyLength = 0;
    };
    Tables().DiskMapBytes = Bytes(64, 0x5A);
    SourceState source = context.Source();
    source.diskMap = DiskMapSource::UnitDisk;
    context.SetSource(source);
    const std::vector<Case> cases{
        {"disk map from a unit", Request(0, 0), "Received Miniheader Request", {}},
        {"titles", Request(0, 1), "Camera Titles Request", {}, 8 + 256},
        {"read pointer", Request(1, 2, {3, 0x01, 0x00}), "Position read pointer: 3 256", {}},
        {"camera mask", Request(1, 4), "Multiscreen Camera Mask:", {}},
        {"connection 10",
         Request(5, 0, {10}),
         "Connection Request",
         {0xFF, 0xFF, 105, 0, 0, 0, 0, 3, 1, 2, 2}},
        {"connection 20", Request(5, 0, {20}), "Connection Request", {}},
        // As a control connects: its mode and its password digest.
        {"connection as the control sends it",
         Request(5, 0, {0, 0x12, 0x34, 0x56, 0x78}),
         "Connection Request",
         {0xFF, 0xFF, 105, 0, 0, 0, 0, 3, 1, 2, 2}},
        {"live connection as the control sends it",
         Request(5, 0, {10, 0, 0, 0, 0}),
         "Connection Request",
         {0xFF, 0xFF, 105, 0, 0, 0, 0, 3, 1, 2, 2}},
        {"the alarm monitor's connection",
         Request(5, 0, {3, 0, 0, 0, 0}),
         "Connection Request",
         {}},
        {"status", Request(5, 1), "Status Request", {0xFF, 0xFF, 105, 1, 0, 0, 0, 2, 1, 0}},
        {"class unknown", Request(9, 0), "", {}},
        {"type unknown", Request(1, 9), "", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        context.events.rows.clear();
        const size_t before = received.size();
        if (!c.reply.empty()) {
            EXPECT_EQ(Ask(c.request, c.reply.size()), c.reply);
        } else if (c.replyLength != 0) {
            const Bytes reply = Ask(c.request, c.replyLength);
            ASSERT_EQ(reply.size(), c.replyLength);
            EXPECT_EQ(Bytes(reply.begin(), reply.begin() + 8),
                      (Bytes{0xFF, 0xFF, 100, 1, 0, 0, 1, 0}));
            EXPECT_EQ(std::count(reply.begin() + 8, reply.end(), 0), 256);
        } else {
            // Nothing comes before the alarm history reply that follows.
            EXPECT_EQ(AskExpectingNothing(c.request), (Bytes{0xFF, 0xFF, 106, 0, 0, 0, 0, 0}));
        }
        std::vector<std::string> expected;
        if (!c.message.empty()) {
            expected.push_back(c.message);
        }
        if (c.reply.empty() && c.replyLength == 0) {
            expected.push_back("Alarm History Request");
        }
        EXPECT_EQ(Messages(), expected);
        EXPECT_GT(received.size(), before);
    }

    // The disk map of a clip with its header file goes as a header and the map.
    source.diskMap = DiskMapSource::Clip;
    context.SetSource(source);
    Bytes expected{0xFF, 0xFF, 100, 0, 0, 0, 0, 64};
    expected.insert(expected.end(), 64, 0x5A);
    EXPECT_EQ(Ask(Request(0, 0), expected.size()), expected);

    // A 2 MiB block request.
    context.events.rows.clear();
    const Bytes block = Ask(Request(1, 3, {0x00, 0x07}), 2'097'163);
    ASSERT_EQ(block.size(), 2'097'163u);
    EXPECT_EQ(Bytes(block.begin(), block.begin() + 8),
              (Bytes{0xFF, 0xFF, 101, 1, 0x00, 0x20, 0x00, 0x03}));
    EXPECT_EQ(std::count(block.begin() + 8, block.end(), 0), 2'097'155);
    EXPECT_EQ(Messages(), std::vector<std::string>{"Send 2MB block: 7"});
}

TEST_F(ServerModeTest, ServedFieldsAreTheFilesBytesStepByStepAcrossBlocks) {
    Serve();
    // Forward through blocks 0 and 1 (4 and 3 fields).
    std::vector<std::pair<uint32_t, size_t>> forward;
    for (uint32_t b = 0; b < 2; ++b) {
        for (size_t h = 0; h < (b == 0 ? 4u : 3u); ++h) {
            forward.emplace_back(b, h);
        }
    }
    for (const auto& [b, h] : forward) {
        ExpectField(NextReply(Request(1, 0)), b, h);
    }
    // Each message names the field sent: field 0 first, field 2 of block 1 last.
    EXPECT_EQ(Messages().front(), "Sending Wavelet number: 0");
    EXPECT_EQ(Messages().back(), "Sending Wavelet number: 2");
    // Back across the block edge: the last field of block 0.
    ExpectField(NextReply(Request(1, 1)), 1, 1);
    ExpectField(NextReply(Request(1, 1)), 1, 0);
    ExpectField(NextReply(Request(1, 1)), 0, 3);
    EXPECT_TRUE(warnings.empty()) << warnings.front();
}

// Requests that come together are answered one after the other in their order: fields of
// blocks not read yet, a 2 MiB reply larger than the socket takes at once, and the replies
// between them.
TEST_F(ServerModeTest, RequestsThatComeTogetherAreAnsweredInTheirOrder) {
    Serve();
    struct Step {
        Bytes request;
        std::string message;
        int32_t block = -1; // the field served, or -1: another reply
        size_t field = 0;
        size_t replyBytes = 0; // of another reply
    };
    const std::string sending = "Sending Wavelet number: ";
    std::vector<Step> steps;
    // Forward through block 0 (4 fields) into blocks 1 and 2, which are read on the way.
    for (const auto& [b, h] :
         std::vector<std::pair<int32_t, size_t>>{{0, 0}, {0, 1}, {0, 2}, {0, 3}, {1, 0}, {1, 1}}) {
        steps.push_back({Request(1, 0), sending + std::to_string(h), b, h});
    }
    steps.push_back({Request(5, 1), "Status Request", -1, 0, 10});
    steps.push_back({Request(1, 0), sending + "2", 1, 2});
    steps.push_back({Request(1, 3, {0x00, 0x07}), "Send 2MB block: 7", -1, 0, 2'097'163});
    steps.push_back({Request(1, 0), sending + "0", 2, 0});
    steps.push_back({Request(1, 1), sending + "2", 1, 2});
    steps.push_back({Request(0, 1), "Camera Titles Request", -1, 0, 8 + 256});
    steps.push_back({Request(1, 0), sending + "0", 2, 0});
    Bytes together;
    for (const Step& s : steps) {
        together.insert(together.end(), s.request.begin(), s.request.end());
    }
    ASSERT_TRUE(viewer.SendData(together).number == 0);
    // The replies, cut at the lengths their headers give.
    std::vector<Bytes> replies;
    ASSERT_TRUE(mor::afx::test::PumpUntil(
        [&] {
            replies.clear();
            size_t at = 0;
            while (received.size() - at >= 8) {
                const size_t length = 8 + kelvadi::be32(received.data() + at + 4);
                if (received.size() - at < length) {
                    break;
                }
                replies.emplace_back(received.begin() + std::ptrdiff_t(at),
                                     received.begin() + std::ptrdiff_t(at + length));
                at += length;
            }
            return replies.size() >= steps.size();
        },
        kDeadline));
    ASSERT_EQ(replies.size(), steps.size());
    std::vector<std::string> messages;
    for (size_t i = 0; i < steps.size(); ++i) {
        SCOPED_TRACE("request " + std::to_string(i));
        const Step& s = steps[i];
        messages.push_back(s.message);
        if (s.block >= 0) {
            ExpectField(replies[i], uint32_t(s.block), s.field);
        } else {
            EXPECT_EQ(replies[i].size(), s.replyBytes);
        }
    }
    EXPECT_EQ(Messages(), messages);
    EXPECT_TRUE(warnings.empty()) << warnings.front();
}

// The socket errors of server mode reach the operator as the link's do: a viewer that closes
// its connection is told as "ERROR: 0" and the holder's text.
// The viewer takes its video standard from a field reply: a field recorded in NTSC says so,
// whatever this control displays.
TEST_F(ServerModeTest, AFieldReplyCarriesTheStandardItsBlockWasRecordedIn) {
    blocks = {BuildBlock(0, 2, 1)};
    Serve();
    const Bytes reply = NextReply(Request(1, 0));
    ASSERT_GT(reply.size(), 17u);
    EXPECT_EQ(reply[8], 1);
    EXPECT_EQ(reply[9], 0);
}

TEST_F(ServerModeTest, AViewerClosingItsConnectionIsToldToTheOperator) {
    Serve();
    viewer.Close();
    const std::string told = "ERROR: 0" + GetResText(6335);
    EXPECT_TRUE(mor::afx::test::PumpUntil(
        [&] {
            const std::vector<std::string> messages = Messages();
            return std::find(messages.begin(), messages.end(), told) != messages.end();
        },
        kDeadline))
        << ::testing::PrintToString(Messages());
}

TEST_F(ServerModeTest, TheEdgesOfTheFileServeTheirFieldAgain) {
    Serve();
    // At field 0 of block 5, back: block 4's last field.
    ASSERT_TRUE(server->PositionAt(5, 0));
    ExpectField(NextReply(Request(1, 1)), 4, 1);
    // At the last field of the last block, forward: that field again.
    ASSERT_TRUE(server->PositionAt(5, 2));
    ExpectField(NextReply(Request(1, 0)), 5, 2);
    ExpectField(NextReply(Request(1, 0)), 5, 2);
    // At the first field of block 0, back: that field again.
    ASSERT_TRUE(server->PositionAt(0, 0));
    ExpectField(NextReply(Request(1, 1)), 0, 0);
}

TEST_F(ServerModeTest, AFieldPastItsPlaceInTheBlockIsAReadFailureAndNothingIsSent) {
    // Field 1 of block 0 claims more words than lie before field 2.
    const size_t at = FieldOffset(blocks[0], 1);
    kelvadi::put_be32(blocks[0].data() + at + 12, 40'000);
    Serve();
    ExpectField(NextReply(Request(1, 0)), 0, 0);
    EXPECT_EQ(AskExpectingNothing(Request(1, 0)), (Bytes{0xFF, 0xFF, 106, 0, 0, 0, 0, 0}));
    ASSERT_EQ(prompts.Messages().size(), 1u);
    EXPECT_EQ(prompts.Messages()[0].text, "There has been a problem reading from the selected "
                                          "file. Please reselect a file to play.");
    EXPECT_EQ(prompts.Messages()[0].caption, "Warning Message");
    EXPECT_FALSE(server->FileOpen());
    EXPECT_FALSE(context.Source().open);
    ASSERT_FALSE(warnings.empty());
    EXPECT_NE(warnings.back().find("runs past its place"), std::string::npos) << warnings.back();
    // A further field request finds no file: the same failure, still nothing sent.
    EXPECT_EQ(AskExpectingNothing(Request(1, 0)), (Bytes{0xFF, 0xFF, 106, 0, 0, 0, 0, 0}));
}

TEST_F(ServerModeTest, TheListenerTakesTheLoopbackWhenTheListenAddressIsTheWildcard) {
    mor::vb::VbWinsock::SetListenAddress("");
    server->ServeFileToRemote(WriteFile().string());
    EXPECT_EQ(mor::vb::VbWinsock::ListenAddress(), "0.0.0.0") << "the setting is left as it was";
    // Bound to the wildcard it would take a viewer at any address of the machine; bound to
    // 127.0.0.1 it refuses one at the test's own loopback address.
    viewer.RemoteHost = address;
    viewer.RemotePort = ServerMode::kViewerPort;
    bool connected = false;
    viewer.onConnect = [&] { connected = true; };
    ASSERT_TRUE(viewer.Connect().number == 0);
    EXPECT_TRUE(mor::afx::test::PumpUntil(
        [&] { return connected || viewer.State() == mor::vb::VbSocketState::Error; }, kDeadline));
    EXPECT_FALSE(connected);
}

} // namespace
