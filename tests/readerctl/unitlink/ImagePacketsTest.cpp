// Image packets and unit audio through the link's reply dispatch: packets written by hand from
// their layouts, each kind of unit, the layout's camera filter, the stream's effects on the clip
// start, the disk and the video standard, damaged packets, and the sound they carry.

#include "readerctl/DriveRootFixture.h"
#include "readerctl/unitlink/LinkTestContext.h"
#include "support/HexFixture.h"

#include "platform/codec/kelvadi.h"
#include "platform/win/WaveOut.h"
#include "readerctl/SeamFakes.h"
#include "readerctl/core/DiskViewState.h"
#include "readerctl/core/LibraryAudio.h"
#include "readerctl/core/SharedTables.h"
#include "readerctl/core/UnitTimeText.h"
#include "readerctl/unitlink/ImagePackets.h"
#include "readerctl/unitlink/UnitReplies.h"
#include "tools/sample-recording/SampleRecording.h"
#include "win/ScopedTempDir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace mor::readerctl {
namespace {

namespace row = test::row;
// Folder that holds connect/mobile.hex, the connect reply the mobile unit tests hand to the unit
// program with an "@" in front of the path.
const std::string kFixtures = RECORDER_UNIT_FIXTURES;

// A wavelet field of 10 words in wire form: a grey 2 x 1 picture, lossless, of the camera given
// as two hex digits.
std::string Field(const std::string& camera) {
    // Ten words of four bytes make the 40 bytes the expectations below count. The word count is
    // the fourth word, so a case that wants a wrong length spells the field out by hand. The text
    // ends in a space, so more hex or a quoted text can be appended directly.
    return "57 00 00 00  00 01 09 04  00 00 00 " + camera + // tag | v1, 9 words, lossless | camera
           "  00 00 00 0A"                                  // W = 10
           "  00 02 00 01  01 01 00 00  7B 32 B8 90  00 00 00 00" // 2 x 1 | steps | CRC | 0
           "  00 00 00 01  84 20 00 00 ";                         // one section word | payload
}

// Hex with "#" comments to the end of a line and "|" between fields.
std::vector<uint8_t> Bytes(const std::string& hex) {
    // Strips the notes before the hex reader sees the text. Line breaks are copied through, and
    // quoted text keeps its quotes, because turning 'OK' into characters is left to fixture::Hex.
    std::string plain;
    bool comment = false;
    bool quoted = false;
    for (char c : hex) {
        if (c == '\n') {
            // A comment ends at the line break. A hex line with a note therefore needs its "\n"
            // before a Field() is appended, or the field would be swallowed as part of the note.
            comment = false;
        }
        // Quotes inside a comment are ignored. Without that, the apostrophe in a note such as "the
        // field's 40 bytes" would open a quoted text, and the hex on the following lines would be
        // taken as characters.
        if (c == '\'' && !comment) {
            quoted = !quoted;
        }
        // Inside quotes "#" is plain text. Outside them it starts a comment, and the flag then
        // drops each further character up to the line break.
        if (!quoted && (c == '#' || comment)) {
            comment = true;
            continue;
        }
        if (!quoted && c == '|') {
            continue;
        }
        plain += c;
    }
    // The hex reader gives std::byte while the link takes uint8_t, so the bytes are copied into a
    // vector of that type.
    const std::vector<std::byte> bytes = fixture::Hex(plain);
    return std::vector<uint8_t>(reinterpret_cast<const uint8_t*>(bytes.data()),
                                reinterpret_cast<const uint8_t*>(bytes.data()) + bytes.size());
}

// What reaches the display, one line a call.
struct RecordingDisplay : FakeDisplayService {
    void LayoutScreens(int32_t& layout) override {
        calls.push_back("layout " + std::to_string(layout));
    }
    bool DrawWaveletField(std::span<const uint8_t> field, std::string_view text,
                          uint8_t quality) override {
        // Camera, cell and time are not arguments of the draw; they are read from the shared
        // layout state. The recorded line therefore also proves that the reply code had set the
        // Shown fields before it called the display.
        const ScreenLayoutState& l = Layout();
        calls.push_back("draw camera " + std::to_string(l.ShownCamera) + " cell " +
                        std::to_string(l.ShownCell) + " bytes " + std::to_string(field.size()) +
                        " time " + std::to_string(l.ShownFieldTime) + " [" + std::string(text) +
                        "] " + std::to_string(quality));
        // A copy, because the span belongs to the caller. It holds the last field drawn, and each
        // draw replaces the one before.
        drawn.assign(field.begin(), field.end());
        return true;
    }
    void DrawEventFlags(uint8_t camera, uint8_t code) override {
        calls.push_back("flags " + std::to_string(camera) + " " + std::to_string(code));
    }
    void DrawQualityMark(uint8_t camera, uint8_t quality) override {
        calls.push_back("quality " + std::to_string(camera) + " " + std::to_string(quality));
    }
    std::vector<std::string> calls;
    std::vector<uint8_t> drawn;
};

// Records what goes to the disk view and the text log. The text log is present from the start, the
// disk view is not: a test that expects marker calls sets diskView first.
struct RecordingBrowse : FakeBrowseWindows {
    bool HasAtmTextLog() const override { return true; }
    void AddAtmText(const std::string& text, int16_t disk, int32_t block, uint8_t field,
                    uint32_t unitTime, uint8_t camera) override {
        calls.push_back("text " + text + " disk " + std::to_string(disk) + " block " +
                        std::to_string(block) + " field " + std::to_string(field) + " time " +
                        std::to_string(unitTime) + " camera " + std::to_string(camera));
    }
    bool HasDiskView() const override { return diskView; }
    void NewDataFlags(uint8_t flags) override {
        calls.push_back("new data " + std::to_string(flags));
    }
    void SetPlayMarker(int32_t position) override {
        calls.push_back("play marker " + std::to_string(position));
    }
    void SetRecordMarker(int32_t position) override {
        calls.push_back("record marker " + std::to_string(position));
    }
    bool diskView = false;
    std::vector<std::string> calls;
};

// Stands in for the control behind the reply handlers. It answers from plain fields a test can set
// and writes the calls it receives to a log in order. Tests derive from it where they need one
// more call recorded.
struct RecordingHost : FakeLiveImageControl {
    uint8_t VideoStandardCode() const override { return standard; }
    void TakeVideoStandard(uint8_t code) override {
        // The standard is kept as well as logged, so the next VideoStandardCode() gives the new
        // value, as a control that has really switched would. The test that sends the same NTSC
        // packet twice needs this to tell a single switch from a repeated one.
        standard = code;
        calls.push_back("standard " + std::to_string(code));
    }
    int32_t PlayCamera() const override { return playCamera; }
    bool ReportBlockAndField() const override { return withPosition; }
    BrowseWindows& Browse() override { return browse; }
    void StepOneField(bool forward) override {
        calls.push_back(forward ? "step forward" : "step back");
    }
    void ShowMessage(const std::string& text, const std::string& title) override {
        calls.push_back("message " + text + " | " + title);
        // Runs while ShowMessage has not yet returned, which stands for a box that is still open.
        // A test can look at the link's state at that moment or feed it another packet from inside
        // the call.
        if (onMessage) {
            onMessage();
        }
    }
    uint8_t standard = 0;
    int32_t playCamera = 0;
    bool withPosition = false;
    // Kept apart from the host's own log, so the order of browse calls can be compared without
    // messages and standard changes in between.
    RecordingBrowse browse;
    std::vector<std::string> calls;
    std::function<void()> onMessage;
};

// The link's test context with the recording display in place of its own. Tests reach the layout
// and the recorded calls through screen.
class ImageContext : public test::LinkTestContext {
public:
    DisplayService& Display() override { return screen; }
    RecordingDisplay screen;
};

// Link and reply handlers without a unit on the other end: Reply() hands a packet straight to the
// link, which passes it to the UnitReplies set here. What comes out is read from the recording
// display and host, the context's events and the caught warnings.
class ImagePacketsTest : public ::testing::Test {
protected:
    void SetUp() override {
        mor::afx::test::EnsureQtApp();
        // Requests, tables and disk view state are reached through functions of the library rather
        // than owned by this fixture, so they are reset before anything is built on them.
        ResetLibraryStateForTests();
        context.host.Load();
        link = std::make_unique<UnitLink>(context);
        replies = std::make_unique<UnitReplies>(context, *link, host);
        // The link is given a plain pointer and does not own the handlers. A test that puts in its
        // own UnitReplies has to set this one again before its own goes out of scope.
        link->SetReplyHandlers(replies.get());
        // A layout of sixteen cells, camera n in cell n; PAL.
        ScreenLayoutState& layout = context.screen.Layout();
        layout.SingleView = 0;
        layout.ScreenMode = 2;
        // Cameras 0 to 15 get a cell. Camera 0x11, which is 17, has none, and the cases with a
        // camera that is not on screen rely on that.
        for (uint8_t camera = 0; camera < 16; ++camera) {
            layout.CellOfCamera[camera] = camera;
        }
        SetKind('A');
    }
    void TearDown() override {
        // The order matters: the link lets go of the handlers before they are destroyed, the
        // handlers go before the link they refer to, and the context's host is unloaded last.
        link->SetReplyHandlers(nullptr);
        replies.reset();
        link.reset();
        context.host.Unload();
    }
    // Changes the kind of unit, which decides where the packet's header fields lie. It also sets
    // the control back to PAL, so a test that needs NTSC has to change the source after this call.
    // The rest of the source state is kept by editing a copy.
    void SetKind(uint8_t kind) {
        SourceState source = context.Source();
        source.unitKind = kind;
        source.isPal = true;
        context.SetSource(source);
    }
    // The reply as the socket facade hands it over, with a request outstanding.
    void Reply(uint8_t messageClass, uint8_t messageType, const std::vector<uint8_t>& payload) {
        // Arms a request first, so that a later check that none is pending shows the reply ended
        // it. Without this the check would pass even if the handler did nothing about the request.
        link->ArmRequestTimeout(10'000);
        link->HandleUnitMessage(messageClass, messageType, payload);
    }
    // Leaves out the layout, event flag and quality mark calls, so a test can compare the pictures
    // alone.
    std::vector<std::string> Draws() const {
        std::vector<std::string> draws;
        for (const std::string& call : context.screen.calls) {
            if (call.starts_with("draw")) {
                draws.push_back(call);
            }
        }
        return draws;
    }

    // Catches the library's warnings instead of letting them out. A dropped packet is reported
    // this way, so the tests count and search these lines.
    mor::win::ScopedWarningHandler quiet{
        [this](std::string_view text) { warnings.emplace_back(text); }};
    std::vector<std::string> warnings;
    ImageContext context;
    RecordingHost host;
    std::unique_ptr<UnitLink> link;
    std::unique_ptr<UnitReplies> replies;
};

// One packet and all that should come of it. The defaults describe a packet that is read without
// complaint but reports no image and no text, so a case spells out just what differs.
struct PacketCase {
    const char* name;
    uint8_t kind;
    uint8_t messageType; // of class 101
    std::string hex;
    // What the operator and the container see: the one draw, the WaveletInfo's camera, flags,
    // block and field, the text command; "" and -1 for none.
    std::string draw;
    // The camera as the packet counts it, from 0. The text command shows it counted from 1, so
    // infoCamera 2 goes with "Cam 3 > ".
    int infoCamera = -1;
    int infoFlags = 0;
    int infoBlock = 0;
    int infoField = 0;
    // The text is expected in two places: whole as the string command, and without its "Cam n > "
    // in the WaveletInfo row.
    std::string textCommand = {};
    // The layout: -1 the sixteen cells, else the one-camera layout showing that camera.
    int singleCamera = -1;
    // Block and field reach the WaveletInfo only when the host asks for them. With false they are
    // expected as 0 even though the packet carries them: the kind 'P' case holds block 300 and
    // field 3 and still expects 0 and 0.
    bool withPosition = false;
    // A damaged packet: the log line names this.
    std::string dropped = {};
};

// The field starts at byte 9 for kind 0, at 12 for 'P' and at 11 for 'A'. With audio, type 102, L
// stands at 12-15, T at 16, X at 18, A at 20, and the field follows at 22. Sizes have to agree
// twice: L 40 with A 4 needs 22 + 44 = 66 bytes of 62 present, while L 36 with T 4 does fill the
// 62 but is too short for the field's own 10 words. The top two bits of the flag byte are the
// event flags, so C0 gives 3, and D0 adds 0x10 for a text.
const PacketCase kPacketCases[] = {
    {"Kind0BlockInTwoBytesTimeAt4FlagsAt8FieldAt9", 0, 0,
     "00           # PAL\n"
     "07           # field 7\n"
     "01 2C        # block 300, 16 bits for a unit of kind 0\n"
     "00 0F 42 40  # time 1,000,000\n"
     "40           # event flags 1\n" +
         Field("05"),
     "draw camera 5 cell 5 bytes 40 time 1000000 [] 0", 5, 0, 300, 7, "", -1, true},
    {"KindPTimeAt7FlagsAt11FieldAt12AndByte6Ignored", 'P', 0,
     "00 03 | 00 00 01 2C  # block 300\n"
     "FF                   # byte 6: not read\n"
     "00 0F 42 40          # time\n"
     "C0                   # event flags 3\n" +
         Field("05"),
     "draw camera 5 cell 5 bytes 40 time 1000000 [] 0", 5, 3, 0, 0},
    {"FlagsD0WithSevenTextBytesOnCameraIndex2", 'A', 0,
     "00 00 00 00 00 4D 00 0F 42 40  # field 0, block 77, time\n"
     "D0                             # event flags 3, a text follows\n" +
         Field("02") + "'TOTAL 9'",
     "draw camera 2 cell 2 bytes 40 time 1000000 [] 0", 2, 3, 0, 0, "Cam 3 > TOTAL 9"},
    {"TheSameFromTheUnitsSecondType", 'A', 100, "00 00 00 00 00 4D 00 0F 42 40 00" + Field("02"),
     "draw camera 2 cell 2 bytes 40 time 1000000 [] 0", 2, 0, 0, 0},
    {"OneCameraLayoutDropsOtherCameras", 'A', 0, "00 00 00 00 00 4D 00 0F 42 40 00" + Field("05"),
     "", -1, 0, 0, 0, "", 2},
    {"OneCameraLayoutDrawsItsCameraInCell0", 'A', 0,
     "00 00 00 00 00 4D 00 0F 42 40 00" + Field("02"),
     "draw camera 2 cell 0 bytes 40 time 1000000 [] 0", 2, 0, 0, 0, "", 2},
    {"CameraWithoutACellIsNotDrawn", 'A', 0, "00 00 00 00 00 4D 00 0F 42 40 00" + Field("11"), "",
     -1},
    {"PacketWithAudioKeepsItsTrailerOutOfTheField", 'A', 102,
     "00 01 00 00 00 4D 00 0F 42 40  # field 1, block 77, time\n"
     "00 00                          # flags | not read\n"
     "00 00 00 28 00 08 00 03 00 00  # L 40, T 8, X 3, A 0\n" +
         Field("04") +
         "'x' 00 00 00 00 00 00 00     # a trailer of no kind that is read\n"
         "'ABC'                        # the text\n",
     "draw camera 4 cell 4 bytes 40 time 1000000 [] 0", 4, 0, 0, 0, "Cam 5 > ABC"},
    // Damaged packets: dropped, logged, nothing drawn.
    {"FieldWordsPastThePayload", 'A', 0,
     "00 00 00 00 00 4D 00 0F 42 40 00"
     "57 00 00 00 00 01 09 04 00 00 00 05  00 00 00 0B  # W = 11: 44 bytes, 40 there\n"
     "00 02 00 01 01 01 00 00 7B 32 B8 90 00 00 00 00 00 00 00 01 84 20 00 00",
     "", -1, 0, 0, 0, "", -1, false, "LengthPastEnd"},
    {"CameraThirtyTwo", 'A', 0, "00 00 00 00 00 4D 00 0F 42 40 00" + Field("20"), "", -1, 0, 0, 0,
     "", -1, false, "BadCamera"},
    {"ShorterThanItsHeader", 'P', 0, "00 00 00 00 01 2C FF 00", "", -1, 0, 0, 0, "", -1, false,
     "image time"},
    {"HeaderBaseOfAnotherKindFindsNoField", 0, 0, "00 00 00 00 00 4D 00 0F 42 40 00" + Field("05"),
     "", -1, 0, 0, 0, "", -1, false, "BadTag"},
    {"LTXAPastThePayload", 'A', 102,
     "00 01 00 00 00 4D 00 0F 42 40 00 00\n"
     "00 00 00 28 00 00 00 00 00 04  # L 40, A 4: 4 bytes of sound that are not there\n" +
         Field("04"),
     "", -1, 0, 0, 0, "", -1, false, "past the payload of 62 bytes"},
    {"FieldRunsIntoTheTrailer", 'A', 102,
     "00 01 00 00 00 4D 00 0F 42 40 00 00\n"
     "00 00 00 24 00 04 00 00 00 00  # L 36, T 4: the field's 40 bytes run into the trailer\n" +
         Field("04"),
     "", -1, 0, 0, 0, "", -1, false, "LengthPastEnd"},
};

// Joins the fixture to the table, so each row runs with a freshly built link, handlers and
// display.
class ImagePacketCases : public ImagePacketsTest,
                         public ::testing::WithParamInterface<PacketCase> {};

TEST_P(ImagePacketCases, ReadAsItsLayoutSays) {
    const PacketCase& c = GetParam();
    SetKind(c.kind);
    host.withPosition = c.withPosition;
    // The one-camera cases need both halves: SingleView on the layout, and the camera to show,
    // which comes from the host and not from the layout's cells.
    if (c.singleCamera >= 0) {
        context.screen.Layout().SingleView = 1;
        host.playCamera = c.singleCamera;
    }
    // Turned on before the reply, since the rows looked at below are WaveletInfo events.
    context.stored["WaveletInfoEnable"] = com::Variant::Boolean(true);
    Reply(101, c.messageType, Bytes(c.hex));

    EXPECT_FALSE(link->RequestPending()); // every packet ends its request
    EXPECT_EQ(Draws(),
              c.draw.empty() ? std::vector<std::string>{} : std::vector<std::string>{c.draw});
    const auto infos = context.events.Of<row::WaveletInfo>();
    // A camera that is not shown is not reported to the container either. The dropped packets fall
    // under this too.
    if (c.infoCamera < 0) {
        EXPECT_TRUE(infos.empty());
    } else {
        // An ASSERT, because the lines below index the first row and would read past an empty
        // list.
        ASSERT_EQ(infos.size(), 1u);
        EXPECT_EQ(infos[0].cameraNumber, c.infoCamera);
        // The four time bytes 00 0F 42 40 are 1,000,000 in each packet that gets this far, so the
        // expected date text is the same for them all.
        EXPECT_EQ(infos[0].timeStamp, GeneralDateText(1'000'000));
        EXPECT_EQ(infos[0].flags, c.infoFlags);
        EXPECT_EQ(infos[0].blockNumber, c.infoBlock);
        EXPECT_EQ(infos[0].fieldNumber, c.infoField);
        // The field alone, each word's bytes reversed as the databases keep it.
        const std::vector<uint8_t> field = infos[0].waveletData.bytes();
        ASSERT_EQ(field.size(), 40u);
        // The wire starts with 57 00 00 00. With the bytes of each word reversed the first word
        // reads 00 00 00 57, and the tag ends up at index 3.
        EXPECT_EQ(std::vector<uint8_t>(field.begin(), field.begin() + 4),
                  (std::vector<uint8_t>{0, 0, 0, 0x57}));
        // The container and the display are to get the same reversed bytes.
        EXPECT_EQ(field, context.screen.drawn);
    }
    const auto texts = context.events.Of<row::GenericStringCommand>();
    if (c.textCommand.empty()) {
        EXPECT_TRUE(texts.empty());
    } else {
        ASSERT_EQ(texts.size(), 1u);
        EXPECT_EQ(texts[0].command, 4);
        EXPECT_EQ(texts[0].str, c.textCommand);
        // Cuts the command after its "> ": "Cam 3 > TOTAL 9" has that mark at index 6, so the text
        // starts at 8 and "TOTAL 9" is left.
        EXPECT_EQ(infos.at(0).atmTextString, c.textCommand.substr(c.textCommand.find("> ") + 2));
    }
    if (c.dropped.empty()) {
        // A packet that is merely not shown must stay silent. The warning is kept for damaged
        // ones, which keeps the two kinds of "nothing drawn" apart.
        EXPECT_TRUE(warnings.empty()) << warnings.front();
    } else {
        ASSERT_EQ(warnings.size(), 1u);
        EXPECT_NE(warnings[0].find(c.dropped), std::string::npos) << warnings[0];
        EXPECT_NE(warnings[0].find("dropped"), std::string::npos) << warnings[0];
        // The whole call list is checked and not just the draws, so a packet must be found sound
        // before any part of it takes effect.
        EXPECT_TRUE(context.screen.calls.empty()); // not even its event flags
    }
}

// The row's name becomes part of the test's name, so it has to be unique and made of letters,
// digits and underscores, as the test library demands.
INSTANTIATE_TEST_SUITE_P(Packets, ImagePacketCases, ::testing::ValuesIn(kPacketCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(ImagePacketsTest, AClipWaitingForItsFirstBlockTakesThePacketsAndAsksForTheMap) {
    // A marker and not a block number: it says the clip starts at whatever block the next image
    // brings. The first packet replaces it with 0x4D, which is 77.
    link->Requests().ClipStartBlock = UnitRequests::kClipTakesNextImage;
    // Block 77 at 2-5.
    Reply(101, 0, Bytes("00 00 00 00 00 4D 00 0F 42 40 00" + Field("01")));
    EXPECT_EQ(link->Requests().ClipStartBlock, 77);
    EXPECT_TRUE(link->Requests().IsSet(RequestFlag::DiskHeaders101));
    // The next packet leaves it.
    link->Requests().Clear(RequestFlag::DiskHeaders101);
    Reply(101, 0, Bytes("00 00 00 00 00 4E 00 0F 42 40 00" + Field("01")));
    EXPECT_EQ(link->Requests().ClipStartBlock, 77);
    EXPECT_FALSE(link->Requests().IsSet(RequestFlag::DiskHeaders101));
}

TEST_F(ImagePacketsTest, TheStreamsVideoStandardIsTakenOnceAndTitlesAreAskedWhenTheyChanged) {
    // Byte 0 of the packet is the standard: 0 for PAL and 1 for NTSC. The host starts at 0, so the
    // first packet differs from it.
    host.standard = 0;
    // NTSC, and flag 0x08: the titles changed.
    const std::vector<uint8_t> ntsc = Bytes("01 00 00 00 00 4D 00 0F 42 40 08" + Field("01"));
    Reply(101, 0, ntsc);
    EXPECT_EQ(host.calls, (std::vector<std::string>{"standard 1"}));
    EXPECT_TRUE(link->Requests().IsSet(RequestFlag::CameraTitles102));
    // The control now shows NTSC.
    SourceState source = context.Source();
    // Reply code can learn the present standard from the host's code or from the source state.
    // Both say NTSC before the second packet, so a further "standard 1" would be a real repeat.
    source.isPal = false;
    context.SetSource(source);
    Reply(101, 0, ntsc);
    EXPECT_EQ(host.calls, (std::vector<std::string>{"standard 1"}));
}

TEST_F(ImagePacketsTest, PlaybackBlocksMoveTheDiskViewsMarkersAndTheTextLogTakesTheText) {
    // Playback of the unit's disk: block 77 lies at position 12 of the disk view.
    SourceState source = context.Source();
    // The map source has to be the unit's own disk and the disk view has to exist for the play
    // marker to move. The table then turns the block number into a position.
    source.diskMap = DiskMapSource::UnitDisk;
    context.SetSource(source);
    Tables().BlockPositionTable = {{77, 12}};
    host.browse.diskView = true;
    const std::vector<uint8_t> packet =
        Bytes("00 03 00 00 00 4D 00 0F 42 40 12" + Field("02") + "'OK'");
    Reply(101, 0, packet);
    Reply(101, 0, packet); // the same block: no second report
    // The new data flags and the text are passed on with each packet, while the marker moves when
    // the block changes. That is why the second packet adds two lines and not three.
    EXPECT_EQ(host.browse.calls,
              (std::vector<std::string>{"new data 2", "play marker 12",
                                        "text OK disk 0 block 77 field 3 time 1000000 camera 2",
                                        "new data 2",
                                        "text OK disk 0 block 77 field 3 time 1000000 camera 2"}));
    const auto loaded = context.events.Of<row::New2MBBlockLoaded>();
    // The event carries the position, 12, and not the block number 77, and the repeated block
    // raises no second one.
    ASSERT_EQ(loaded.size(), 1u);
    EXPECT_EQ(loaded[0].value, 12);
    // A block the view does not hold is position 0; after the end of the data, the same block
    // is reported again.
    replies->ForgetLastBlockShown();
    Tables().BlockPositionTable.clear();
    Reply(101, 0, packet);
    EXPECT_EQ(context.events.Of<row::New2MBBlockLoaded>().back().value, 0);
}

TEST_F(ImagePacketsTest, TheTrailersDiskSwitchIsFollowedUnlessTheUserChoseOne) {
    // The unit's kind and the trailer's first byte are both 'p' here. An earlier case sends a
    // trailer starting with 'x', and that one is passed over without a warning.
    SetKind('p');
    // Holds the recording's block and not the played one, so "record marker 5" can only come from
    // the trailer's 0x1234.
    Tables().BlockPositionTable = {{0x1234, 5}};
    host.browse.diskView = true;
    // L 0: no picture; a trailer of kind 'p': disk 2, recording at block 0x1234.
    const std::vector<uint8_t> packet =
        Bytes("00 00 00 00 00 4D 00 0F 42 40 00 00\n"
              "00 00 00 00 00 08 00 00 00 00  # L 0, T 8, X 0, A 0\n"
              "'p' 00 02 00 00 00 12 34       # kind, 0, disk 2, 0, block 0x1234\n");
    Reply(101, 102, packet);
    EXPECT_EQ(CurrentLink().selectedDisk, 2);
    EXPECT_TRUE(DiskView().VolumeChangedByUnit);
    // The block comes from the header, so it is reported even though L is 0 and there is no
    // picture.
    EXPECT_EQ(DiskView().LastReportedBlock, 0x4D); // the block played, not the recording's
    EXPECT_TRUE(link->Requests().IsSet(RequestFlag::DiskList148));
    EXPECT_TRUE(link->Requests().IsSet(RequestFlag::DiskHeaders101));
    EXPECT_EQ(host.browse.calls, (std::vector<std::string>{"record marker 5"}));
    // With no picture there is no draw to end the request, so the handler has to end it itself.
    EXPECT_FALSE(link->RequestPending());
    EXPECT_TRUE(Draws().empty());

    // The user chose disk 1 at the control: the unit's disk 2 is not followed, once.
    link->SetSelectedDisk(1);
    // The first packet left this true. It is set back so that the check further down shows what
    // the second packet did.
    DiskView().VolumeChangedByUnit = false;
    DiskView().VolumeChosenByUser = true;
    Reply(101, 102, packet);
    EXPECT_EQ(CurrentLink().selectedDisk, 1);
    EXPECT_FALSE(DiskView().VolumeChangedByUnit);
    // The user's choice holds back one switch and is used up by it. The same packet sent once more
    // moves the selection to disk 2 again.
    EXPECT_FALSE(DiskView().VolumeChosenByUser);
    Reply(101, 102, packet);
    EXPECT_EQ(CurrentLink().selectedDisk, 2);
}

// When the unit plays the block of the cycle's end entry, the play pointer goes back to the start
// entry. Start and end are indexes into DiskBlockTable and not block numbers.
TEST_F(ImagePacketsTest, TheDiskViewsPlayCycleStartsAgainAtItsLastBlock) {
    struct CycleHost : RecordingHost {
        void PositionPlayPointer(int32_t entry) override {
            calls.push_back("play pointer " + std::to_string(entry));
        }
    } cycling;
    UnitReplies handlers(context, *link, cycling);
    link->SetReplyHandlers(&handlers);
    // Three entries, so index 2 is the last valid one and holds block 77. An end of 3 is one past
    // the table and must be refused before it is used as an index.
    Tables().DiskBlockTable.assign(3, DiskBlockEntry{});
    Tables().DiskBlockTable[2].blockNumber = 77;
    // The cycle as the disk view's Play Cycle leaves it; only a running cycle with an end entry
    // restarts at that entry's block.
    struct Case {
        const char* name;
        bool cyclePlay;
        int32_t start;
        int32_t end;
        std::vector<std::string> calls;
    };
    // In the first case block 77 is entry 2, the end, so the pointer goes to entry 1. An end of -1
    // means the cycle runs to the end of the data and names no entry to compare with.
    const Case cases[] = {
        {"entries 1 to 2", true, 1, 2, {"play pointer 1"}},
        {"to the end of the data: the end reply restarts it", true, 1, -1, {}},
        {"an end past the table", true, 0, 3, {}},
        {"no cycle runs", false, 1, 2, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        cycling.calls.clear();
        DiskView().CyclePlay = c.cyclePlay;
        DiskView().CycleStartBlock = c.start;
        DiskView().CycleEndBlock = c.end;
        // Block 76 is not the block of the end entry, so it must not move the pointer. It also
        // makes 77 a change of block in each case, since the case before ended on 77.
        Reply(101, 0, Bytes("00 00 00 00 00 4C 00 0F 42 40 00" + Field("01"))); // block 76
        Reply(101, 0, Bytes("00 00 00 00 00 4D 00 0F 42 40 00" + Field("01"))); // block 77
        EXPECT_EQ(cycling.calls, c.calls);
    }
    // The local handlers are destroyed when this test returns, before TearDown runs. The link must
    // not keep a pointer to them.
    link->SetReplyHandlers(replies.get());
}

// The end of the unit's data (102/4) ends play unless a cycle runs to the last entry.
TEST_F(ImagePacketsTest, TheEndOfTheUnitsDataEndsPlayOutsideACycle) {
    struct EndHost : RecordingHost {
        void EndOfPlay() override { calls.push_back("end of play"); }
    } ending;
    UnitReplies handlers(context, *link, ending);
    link->SetReplyHandlers(&handlers);
    DiskView().CyclePlay = false;
    // The message has no payload; its class and type say everything.
    Reply(102, 4, {});
    EXPECT_EQ(ending.calls, (std::vector<std::string>{"end of play"}));
    ending.calls.clear();
    DiskView().CyclePlay = true;
    DiskView().CycleStartBlock = 0;
    DiskView().CycleEndBlock = -1;
    Reply(102, 4, {});
    EXPECT_TRUE(ending.calls.empty());
    DiskView().CyclePlay = false;
    link->SetReplyHandlers(replies.get());
}

// Sends three images through a host with an open record file and a running export. Both must take
// the pictures of cameras 2 and 3 and skip camera 17, which has no cell.
TEST_F(ImagePacketsTest, TheRecordFileAndTheExportTakeTheImagesOfCamerasOnScreen) {
    struct RecordFile : FakeUnitImageRecording {
        bool RecordFileOpen() const override { return true; }
        void RecordImage(const UnitImage& image, bool single) override {
            taken.push_back("camera " + std::to_string(image.camera) + " flags " +
                            std::to_string(image.flags) + " block " + std::to_string(image.block) +
                            " field " + std::to_string(image.fieldNumber) + " bytes " +
                            std::to_string(image.field.size()) + " first " +
                            std::to_string(image.field[3]) + (single ? " single" : " multi"));
            texts.push_back(image.text);
        }
        std::vector<std::string> taken;
        std::vector<std::u16string> texts;
    };
    struct Export : FakeExportWindow {
        MobileUnitDatabase* ExportDatabase() override { return &database; }
        int32_t NewImage(int32_t block) override {
            blocks.push_back(block);
            // A nonzero answer takes the image, which is then added to the database. The call with
            // kExportEnds brings no image and is answered with 0.
            return block == kExportEnds ? 0 : 1;
        }
        struct Full : FakeMobileUnitDatabase {
            // The first row is accepted with 0, the second is refused with -1. The export has to
            // notice the refusal and end itself.
            int32_t AddToDatabase(const MobileUnitRow&) override { return ++rows > 1 ? -1 : 0; }
            int rows = 0;
        } database;
        std::vector<int32_t> blocks;
    };
    struct Host : RecordingHost {
        UnitImageRecording& Recording() override { return file; }
        ExportWindow& Export() override { return exporter; }
        RecordFile file;
        // The word struct is needed: the member function Export above hides the type of the same
        // name inside this class.
        struct Export exporter;
    } recorder;
    UnitReplies handlers(context, *link, recorder);
    link->SetReplyHandlers(&handlers);
    // Camera 2 with a text "\xE9t\xE9", camera 17 has no cell.
    Reply(101, 0, Bytes("00 04 00 00 00 4D 00 0F 42 40 D0" + Field("02") + "E9 74 E9"));
    Reply(101, 0, Bytes("00 05 00 00 00 4D 00 0F 42 40 00" + Field("11")));
    Reply(101, 0, Bytes("00 06 00 00 00 4E 00 0F 42 40 00" + Field("03")));
    EXPECT_EQ(
        recorder.file.taken,
        (std::vector<std::string>{"camera 2 flags 208 block 77 field 4 bytes 40 first 87 multi",
                                  "camera 3 flags 0 block 78 field 6 bytes 40 first 87 multi"}));
    // The text as UTF-16 code units of its Windows-1252 characters.
    EXPECT_TRUE(recorder.file.texts == (std::vector<std::u16string>{u"\u00E9t\u00E9", u""}));
    // The export's database was full at the second image: the export ends.
    EXPECT_EQ(recorder.exporter.blocks, (std::vector<int32_t>{77, 78, ExportWindow::kExportEnds}));
    link->SetReplyHandlers(replies.get());
}

// ---- Sound -------------------------------------------------------------------------------------

class UnitAudioTest : public ImagePacketsTest {
protected:
    // The factory has to be exchanged before LibraryAudio::Create, or the library would open a
    // real sound device. The fixture keeps a plain pointer; the library owns the device.
    void SetUp() override {
        ImagePacketsTest::SetUp();
        previousFactory = win::SetWaveOutFactory([this] {
            auto made = std::make_unique<win::RecordingWaveOut>();
            device = made.get();
            return made;
        });
        LibraryAudio::Create(context);
        ASSERT_NE(device, nullptr);
    }
    void TearDown() override {
        // Sound is released first, while the context it was created with still exists, and the
        // earlier factory is put back afterwards. The device pointer is not to be used from here
        // on.
        LibraryAudio::Release();
        win::SetWaveOutFactory(std::move(previousFactory));
        ImagePacketsTest::TearDown();
    }
    // A packet with audio of camera 4 with `count` mu-law bytes 00 01 02 .. after the field.
    static std::vector<uint8_t> WithSound(uint16_t count, bool picture = true) {
        std::vector<uint8_t> packet =
            Bytes("00 01 00 00 00 4D 00 0F 42 40 00 00  # field 1, block 77, time, flags\n"
                  "00 00 00 00 00 00 00 00             # L, T 0, X 0 (L written below)\n");
        const uint32_t length = picture ? 40 : 0;
        // Bytes 12 to 15 hold L with the high byte first. 40 fits into the last of them, so
        // writing index 15 is enough.
        packet[15] = uint8_t(length);
        // A takes bytes 20 and 21, high byte first: 4000 is 0F A0. It has to be added before the
        // field, which starts at 22.
        packet.push_back(uint8_t(count >> 8));
        packet.push_back(uint8_t(count));
        if (picture) {
            const std::vector<uint8_t> field = Bytes(Field("04"));
            packet.insert(packet.end(), field.begin(), field.end());
        }
        for (uint16_t i = 0; i < count; ++i) {
            // The sound comes last, after the field, since T and X are 0. The values start again
            // at 00 after FF, so any count can be asked for.
            packet.push_back(uint8_t(i));
        }
        return packet;
    }
    // The samples to expect for the bytes WithSound() sends, two for each mu-law byte. They come
    // from the codec itself, so these comparisons show that the right bytes were passed on; the
    // decoded values are checked against written numbers in the test of the audio replies.
    static std::vector<uint8_t> Samples(uint16_t count) {
        std::vector<uint8_t> mulaw(count);
        for (uint16_t i = 0; i < count; ++i) {
            mulaw[i] = uint8_t(i);
        }
        std::vector<uint8_t> samples(2 * size_t(count));
        EXPECT_EQ(kelvadi::ulaw_to_linear_le(mulaw, samples), kelvadi::Status::Ok);
        return samples;
    }

    win::RecordingWaveOut* device = nullptr;
    win::WaveOutFactory previousFactory;
};

TEST_F(UnitAudioTest, FourThousandMuLawBytesQueueEightThousandBytesOfSamples) {
    Reply(101, 102, WithSound(4000));
    EXPECT_EQ(device->Written(), Samples(4000));
    EXPECT_EQ(replies->Images().Audio().AudioBuffer(), Samples(4000));
    // The length counts samples and not bytes: 4000, while the buffer beside it holds 8000 bytes.
    EXPECT_EQ(replies->Images().Audio().AudioLength(), 4000);
    EXPECT_EQ(replies->Images().Audio().LastPacketBlock, 77);
    EXPECT_FALSE(link->Requests().NoMoreAudio);
    EXPECT_EQ(Draws().size(), 1u);
}

TEST_F(UnitAudioTest, LiveSoundPlaysOnlyForEnableAudioTrueAndNotWhileHeld) {
    struct Case {
        const char* name;
        int16_t enable;
        bool hold;
        bool plays;
    };
    const Case cases[] = {
        {"EnableAudio(1) is recorded sound only", 1, false, false},
        {"EnableAudio(-1) is live sound too", -1, false, true},
        {"EnableAudio(0)", 0, false, false},
        {"AudioHold keeps it back", -1, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LibraryAudio::EnableAudio(c.enable);
        LibraryAudio::SetHold(c.hold);
        // The device keeps everything written to it over all the cases, so each case is measured
        // by what it adds: 400 mu-law bytes make 800.
        const size_t before = device->Written().size();
        Reply(101, 102, WithSound(400, false));
        EXPECT_EQ(device->Written().size() - before, c.plays ? 800u : 0u);
        // The samples are kept for the mobile unit's rows whether they play or not.
        EXPECT_EQ(replies->Images().Audio().AudioBuffer(), Samples(400));
        EXPECT_FALSE(link->RequestPending()); // L 0 ends the request itself
    }
    EXPECT_TRUE(Draws().empty());
}

TEST_F(UnitAudioTest, AudioRepliesQueueTheirSoundAndSayWhenTheUnitHasNoMore) {
    struct Case {
        const char* name;
        std::string hex;
        size_t queued;
        bool noMoreAudio;
        bool dropped;
    };
    // Byte 0 is nonzero on the last reply, bytes 1 and 2 are A, and the sound follows. The damaged
    // replies also count as the end of the sound: one promises 8 bytes and brings 4, the other
    // stops after 2 of its 3 header bytes.
    const Case cases[] = {
        {"four bytes, more to come", "00 | 00 04 | 00 80 FF 7F", 8, false, false},
        {"four bytes, the last", "01 | 00 04 | 00 80 FF 7F", 8, true, false},
        {"byte 0 is 0 and A is 0: nothing more", "00 | 00 00", 0, true, false},
        {"A past the payload", "00 | 00 08 | 00 80 FF 7F", 0, true, true},
        {"shorter than its header", "00 00", 0, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        warnings.clear();
        // Set to the opposite of what is expected, so the check passes only if the reply really
        // wrote the flag.
        link->Requests().NoMoreAudio = !c.noMoreAudio;
        const size_t before = device->Written().size();
        Reply(111, 0, Bytes(c.hex));
        EXPECT_EQ(device->Written().size() - before, c.queued);
        EXPECT_EQ(link->Requests().NoMoreAudio, c.noMoreAudio);
        EXPECT_EQ(warnings.size(), c.dropped ? 1u : 0u);
        EXPECT_FALSE(link->RequestPending());
    }
    // 00 80 FF 7F as samples: -32124, 32124, 0, 0.
    const std::vector<uint8_t> first(device->Written().begin(), device->Written().begin() + 8);
    // The first case's samples, low byte first: -32124 is 0x8284 and is stored as 84 82, and 32124
    // is 0x7D7C and is stored as 7C 7D.
    EXPECT_EQ(first, (std::vector<uint8_t>{0x84, 0x82, 0x7C, 0x7D, 0, 0, 0, 0}));
}

// ---- The mobile unit's database ----------------------------------------------------------------

// A database that keeps its rows' camera, flags, image and audio lengths, and refuses rows once
// it holds `capacity`.
struct RowDatabase : FakeMobileUnitDatabase {
    // The log belongs to the fixture and is shared by reference, so its lines can still be read
    // after the link has closed and dropped the database.
    explicit RowDatabase(std::vector<std::string>& log) : rows(log) {}
    int32_t AddToDatabase(const MobileUnitRow& row) override {
        // The whole log is counted, property lines included, and not just the rows. A test with a
        // small capacity therefore has to clear the log after connecting.
        if (int(rows.size()) >= capacity) {
            rows.push_back("refused");
            return -1;
        }
        rows.push_back("camera " + std::to_string(row.camera) + " flags " +
                       std::to_string(row.flags) + " time " + std::to_string(row.time) + " image " +
                       std::to_string(row.imageData.size()) + " audio " +
                       std::to_string(row.audioData.size()) + " [" + row.vehicleId + "] " +
                       std::to_string(row.imageQuality));
        return 0;
    }
    void SetDatabaseProperty(const std::string& name, const std::string& value) override {
        rows.push_back(name + " = " + value);
    }
    void CloseDatabase() override { rows.push_back("closed"); }
    std::vector<std::string>& rows;
    int capacity = 100;
};

// The reply handlers on a link with a unit program at the other end, connected as a mobile unit.
// That opens the recording database, which the factory replaces with a RowDatabase writing to
// rows.
class MobileImagesTest : public test::LinkPeerTest {
protected:
    void SetUp() override {
        // The drive root fixture puts drive c: under the temporary folder, so this is the folder
        // "c:\rq" of the settings below.
        std::filesystem::create_directories(root.path() / "c" / "rq");
        LinkPeerTest::SetUp();
        context.settings.Registry.EventFilePath = "c:\\rq";
        context.settings.Registry.EventFileName = "rq9.rqb";
        context.settings.Registry.AutoRecord = 1;
        // Set before connecting, because the database is opened while the link connects. The
        // capacity is read when the database is made, so changing it later affects the next
        // connection and not the present one.
        link->SetMobileDatabaseFactory([this] {
            auto database = std::make_unique<RowDatabase>(rows);
            database->capacity = capacity;
            return database;
        });
        replies = std::make_unique<UnitReplies>(context, *link, host);
        link->SetReplyHandlers(replies.get());
        StartUnit({"--connect-reply", "@" + kFixtures + "/connect/mobile.hex"});
        ASSERT_EQ(ConnectToUnit(), kConnected);
        ASSERT_TRUE(link->RqDatabaseOpen());
        // Drops whatever connecting wrote to the log, so the tests compare just what their own
        // packets cause.
        rows.clear();
        ScreenLayoutState& layout = context.display.Layout();
        layout.SingleView = 0;
        layout.ScreenMode = 10;
        // Camera 0 alone is on screen. Camera 5 can then stand for one that is not.
        layout.CellOfCamera.fill(kCameraNotShown);
        layout.CellOfCamera[0] = 0;
        SetPal();
    }
    // The control shows PAL, as the packets are.
    void SetPal() {
        SourceState source = context.Source();
        source.isPal = true;
        context.SetSource(source);
    }
    void TearDown() override {
        link->SetReplyHandlers(nullptr);
        replies.reset();
        LinkPeerTest::TearDown();
    }
    // A packet with audio of a mobile unit: its trailer names the vehicle and the quality.
    static std::vector<uint8_t> Packet(const std::string& camera, uint8_t standard = 0) {
        std::string trailer = "'@'";
        // The '@' is byte 0 and the 97 zeros fill bytes 1 to 97, so the vehicle starts at byte 98.
        // With its 15 bytes, five zeros and the quality at 118, the trailer is 119 bytes, the 0x77
        // given as T.
        for (int i = 1; i < 98; ++i) {
            trailer += " 00";
        }
        trailer += " 'VAN 12' 00 00 00 00 00 00 00 00 00  # vehicle, 15 bytes\n"
                   "00 00 00 00 00 02                    # 113-117 | quality 2 at 118\n";
        std::vector<uint8_t> packet =
            Bytes("00 00 00 00 00 4D 00 0F 42 40 40 00  # block 77, event flags 1\n"
                  "00 00 00 28 00 77 00 00 00 02        # L 40, T 119, X 0, A 2\n" +
                  Field(camera) + trailer + "FF FF  # two silent samples\n");
        // Byte 0 is the video standard, 1 for NTSC, written over the 0 in the hex.
        packet[0] = standard;
        return packet;
    }

    ScopedTempDir root;
    ScopedDriveRoot driveRoot{root.path()};
    std::vector<std::string> rows;
    int capacity = 100;
    RecordingHost host;
    std::unique_ptr<UnitReplies> replies;
};

TEST_F(MobileImagesTest, ImagesOnScreenAndOffItInLayout10GoIntoTheDatabaseWithTheirSound) {
    link->ArmRequestTimeout(10'000);
    link->HandleUnitMessage(101, 102, Packet("00"));
    link->HandleUnitMessage(101, 102, Packet("05"));    // not on screen, layout 10: kept
    link->HandleUnitMessage(101, 102, Packet("05", 1)); // NTSC: the database is told once
    link->HandleUnitMessage(101, 102, Packet("00", 1));
    // The database row gets all 15 bytes of the vehicle name, zeros included, so the expected text
    // needs the nine of them spelled out.
    const std::string vehicle = std::string("VAN 12") + std::string(9, '\0');
    const std::string row = " flags 1 time 1000000 image 40 audio 4 [" + vehicle + "] 2";
    // Two mu-law bytes make the 4 bytes of audio in each row. The format line stands between the
    // two NTSC rows and is not repeated for the second.
    EXPECT_EQ(rows, (std::vector<std::string>{"camera 0" + row, "camera 5" + row, "camera 5" + row,
                                              "Video Format = 1", "camera 0" + row}));
    EXPECT_FALSE(link->RequestPending());

    // Layout 12, a camera not on screen: neither kept nor shown.
    rows.clear();
    // The layout number decides about cameras off the screen: the same packet that was kept in
    // layout 10 leaves no row in layout 12.
    context.display.Layout().ScreenMode = 12;
    link->HandleUnitMessage(101, 102, Packet("05"));
    EXPECT_TRUE(rows.empty());
    // A plain packet never goes into the database.
    context.display.Layout().ScreenMode = 10;
    // Camera 0 is on screen and the layout is 10 again, so the message type is what keeps this
    // image out of the database.
    link->HandleUnitMessage(101, 0, Bytes("00 00 00 00 00 4D 00 0F 42 40 00" + Field("00")));
    EXPECT_TRUE(rows.empty());
}

TEST_F(MobileImagesTest, AFullDatabaseIsClosedAndSaidOnceAfterThePacketIsDone) {
    link->SetReplyHandlers(nullptr);
    replies.reset();
    rows.clear();
    capacity = 1;
    // The open database was made with a capacity of 100. Connecting again lets the factory make
    // one that holds a single row.
    link->Disconnect();
    ASSERT_EQ(ConnectToUnit(), kConnected);
    replies = std::make_unique<UnitReplies>(context, *link, host);
    link->SetReplyHandlers(replies.get());
    SetPal();
    context.stored["WaveletInfoEnable"] = com::Variant::Boolean(true);
    // The capacity is compared with the length of the log, so lines left from connecting would use
    // up the single place.
    rows.clear();
    // While the box is up the request is over, the image was reported, and a further packet
    // is handled without a second box.
    std::vector<std::string> atMessage;
    // Runs inside ShowMessage. Sending another packet from here checks that the closing was
    // complete before the box came up; otherwise the inner packet would meet the full database and
    // bring up a second box.
    host.onMessage = [&] {
        atMessage.push_back(link->RequestPending() ? "pending" : "not pending");
        atMessage.push_back(std::to_string(context.events.Of<row::WaveletInfo>().size()) +
                            " images");
        link->ArmRequestTimeout(10'000);
        link->HandleUnitMessage(101, 102, Packet("00"));
    };
    link->ArmRequestTimeout(10'000);
    link->HandleUnitMessage(101, 102, Packet("00"));
    link->HandleUnitMessage(101, 102, Packet("00"));
    // The first line is compared with itself, so this checks that exactly one row went in, the
    // next was refused and the database was then closed. The packet sent from within the box
    // leaves no line.
    EXPECT_EQ(rows, (std::vector<std::string>{rows.at(0), "refused", "closed"}));
    EXPECT_EQ(link->MobileDatabase(), nullptr);
    EXPECT_EQ(host.calls,
              (std::vector<std::string>{"message Recording has stopped because the maximum file "
                                        "size has been reached. | Message"}));
    // Both outer packets had reported their image before the box appeared, the refused one
    // included. The third event counted below belongs to the packet sent while it was open.
    EXPECT_EQ(atMessage, (std::vector<std::string>{"not pending", "2 images"}));
    EXPECT_EQ(context.events.Of<row::WaveletInfo>().size(), 3u);
}

TEST_F(MobileImagesTest, AMobileUnitServingLiveNamesItsVehicleInEveryRow) {
    // tools/recorder-unit as a mobile unit serving the sample live: its image trailers carry the
    // vehicle and the quality it was given.
    samplerecording::Options options;
    options.folder = root.path() / "rec";
    std::string error;
    // The unit program is started with this recording, so it has to be on disk first. On failure
    // the text in error tells why.
    ASSERT_TRUE(samplerecording::WriteSampleRecording(options, error)) << error;
    link->Disconnect();
    StartUnit({"--live", (root.path() / "rec" / "sample.raw").string(), "--vehicle", "VAN 42",
               "--image-quality", "3", "--connect-reply", "@" + kFixtures + "/connect/mobile.hex"});
    ASSERT_EQ(ConnectToUnit(), kConnected);
    ASSERT_TRUE(link->RqDatabaseOpen());
    SetPal();
    rows.clear();
    // An image asked for whenever none is awaited, until three came.
    for (int pass = 0; pass < 300 && rows.size() < 3; ++pass) {
        // A request goes out only when none is open, so each image is answered before the next is
        // asked for.
        if (!link->RequestPending()) {
            link->SendPreparedRequest(true);
        }
        Pass(10);
    }
    // Fifteen characters, the rest of the 15 zero bytes as the unit sent them.
    const std::string vehicle = std::string("VAN 42") + std::string(9, '\0');
    ASSERT_EQ(rows.size(), 3u);
    for (const std::string& row : rows) {
        // Only the end of each row is compared: the vehicle and the quality given on the command
        // line. Camera, time and sizes depend on the sample recording.
        EXPECT_TRUE(row.ends_with(" [" + vehicle + "] 3")) << row;
    }
}
} // namespace
} // namespace mor::readerctl
