// tools/mobile-unit as a process against a small control of the test's own on loopback: the
// unit calls the test's call port from its own address, the test calls back on the unit's port
// and checks every reply byte for byte against the layouts written out by hand below.
#include "support/LoopbackAddress.h"
#include "support/UnitProcess.h"

#include "tools/sample-recording/SampleRecording.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

namespace {

using Bytes = std::vector<uint8_t>;
using Clock = std::chrono::steady_clock;

constexpr auto kDeadline = std::chrono::seconds(30);

// ".." stands for a byte a layout leaves open (a clock, the peer's address).
constexpr const char* kAnyByte = "..";

Bytes FromHex(const std::string& text) {
    Bytes out;
    std::istringstream words(text);
    std::string pair;
    while (words >> pair) {
        out.push_back(pair == kAnyByte ? 0 : uint8_t(std::stoul(pair, nullptr, 16)));
    }
    return out;
}

// The bytes in hex; a byte that `pattern` leaves open (at the same place) shows as "..".
std::string ToHex(const Bytes& bytes, const std::string& pattern = "") {
    std::istringstream expected(pattern);
    std::string out;
    char pair[4];
    for (size_t i = 0; i < bytes.size(); ++i) {
        std::string wanted;
        expected >> wanted;
        std::snprintf(pair, sizeof pair, "%02X", bytes[i]);
        out += (i ? " " : "") + (wanted == kAnyByte ? wanted : std::string(pair));
    }
    return out;
}

uint32_t Be32(const Bytes& b, size_t at) {
    return uint32_t(b[at]) << 24 | uint32_t(b[at + 1]) << 16 | uint32_t(b[at + 2]) << 8 | b[at + 3];
}

Bytes ReadFile(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), {});
}

sockaddr_in Address(const std::string& host, int port) {
    sockaddr_in out{};
    out.sin_family = AF_INET;
    out.sin_port = htons(uint16_t(port));
    ::inet_pton(AF_INET, host.c_str(), &out.sin_addr);
    return out;
}

// Exactly `count` bytes, or what came before the peer closed or the deadline passed.
Bytes ReadBytes(int socket, size_t count) {
    Bytes out;
    const auto deadline = Clock::now() + kDeadline;
    while (out.size() < count && Clock::now() < deadline) {
        pollfd wait{socket, POLLIN, 0};
        if (::poll(&wait, 1, 100) <= 0) {
            continue;
        }
        uint8_t buffer[65536];
        const ssize_t got = ::read(socket, buffer, std::min(sizeof buffer, count - out.size()));
        if (got <= 0) {
            break;
        }
        out.insert(out.end(), buffer, buffer + got);
    }
    return out;
}

// One whole packet: its 8 header bytes and the payload they announce.
Bytes ReadPacket(int socket) {
    Bytes packet = ReadBytes(socket, 8);
    if (packet.size() == 8) {
        const Bytes body = ReadBytes(socket, Be32(packet, 4));
        packet.insert(packet.end(), body.begin(), body.end());
    }
    return packet;
}

// True when the peer closes within the deadline without sending anything more.
bool ClosesWithNothingMore(int socket) {
    return ReadBytes(socket, 1).empty();
}

void Send(int socket, const std::string& hex) {
    const Bytes frame = FromHex(hex);
    ASSERT_EQ(::send(socket, frame.data(), frame.size(), MSG_NOSIGNAL), ssize_t(frame.size()));
}

// The unit on its own address; the test's own sockets talk to it, so the waits pump nothing.
class MobileUnitProcess : public unitprocess::UnitProcess {
public:
    MobileUnitProcess(const std::string& address, const std::vector<std::string>& options)
        : UnitProcess(Words(address, options)) {
        EXPECT_TRUE(WaitForListening()) << "the unit did not start listening";
    }

private:
    static std::vector<std::string> Words(const std::string& address,
                                          const std::vector<std::string>& options) {
        std::vector<std::string> words{MOBILE_UNIT_PATH, "--listen", address + ":0"};
        words.insert(words.end(), options.begin(), options.end());
        return words;
    }
};

// The control's side: the call port the unit calls, and the call-backs to the unit.
class MobileUnitTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        folder = new std::filesystem::path(std::filesystem::temp_directory_path() /
                                           ("mobile-unit-test-" + std::to_string(::getpid())));
        std::filesystem::create_directories(*folder);
        samplerecording::Options options;
        options.folder = *folder;
        std::string error;
        ASSERT_TRUE(samplerecording::WriteSampleRecording(options, error)) << error;
    }
    static void TearDownTestSuite() {
        std::filesystem::remove_all(*folder);
        delete folder;
    }
    void TearDown() override {
        for (int socket : sockets) {
            ::close(socket);
        }
        std::filesystem::remove(servedImages);
    }

    // The unit's options with the sample recording and the served images file.
    std::vector<std::string> With(std::vector<std::string> options) const {
        options.insert(options.end(), {"--recording", (*folder / "sample.raw").string(),
                                       "--served-images", servedImages.string()});
        return options;
    }
    // A call port on the control's address; its port number.
    int ListenForCalls() {
        callPort = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockets.push_back(callPort);
        sockaddr_in address = Address(control, 0);
        EXPECT_EQ(::bind(callPort, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
        EXPECT_EQ(::listen(callPort, 8), 0);
        socklen_t length = sizeof address;
        ::getsockname(callPort, reinterpret_cast<sockaddr*>(&address), &length);
        return ntohs(address.sin_port);
    }
    // Takes a call; the address it came from.
    std::string TakeCall() {
        pollfd wait{callPort, POLLIN, 0};
        if (::poll(&wait, 1, int(std::chrono::milliseconds(kDeadline).count())) != 1) {
            return "";
        }
        sockaddr_in from{};
        socklen_t length = sizeof from;
        const int call =
            ::accept4(callPort, reinterpret_cast<sockaddr*>(&from), &length, SOCK_CLOEXEC);
        sockets.push_back(call);
        char text[INET_ADDRSTRLEN] = {};
        ::inet_ntop(AF_INET, &from.sin_addr, text, sizeof text);
        return text;
    }
    int CallBack(const std::string& host, int port) {
        const int socket = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockets.push_back(socket);
        sockaddr_in address = Address(host, port);
        EXPECT_EQ(::connect(socket, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
        return socket;
    }

    static inline std::filesystem::path* folder = nullptr;
    const std::string unit = ProcessLoopbackAddress(2);
    const std::string control = ProcessLoopbackAddress(3);
    const std::filesystem::path servedImages =
        std::filesystem::temp_directory_path() /
        ("mobile-unit-served-" + std::to_string(::getpid()) + ".bin");
    int callPort = -1;
    std::vector<int> sockets;
};

// The road of an alarm call, as the control walks it: connection, status, reason, titles, the
// start of the images, two images.
TEST_F(MobileUnitTest, TheUnitCallsAndAnswersTheCallBackByTheLayouts) {
    const int port = ListenForCalls();
    MobileUnitProcess process(unit, With({"--call", control + ":" + std::to_string(port), "--ack",
                                          "--vehicle", "V12", "--alarm-time", "1419000000"}));
    ASSERT_EQ(TakeCall(), unit); // the call comes from the unit's own address
    const int io = CallBack(unit, process.Port());

    Send(io, "FF FF 05 00 00 00 00 05 02 00 00 00 00");
    // 105/0: granted, AckFlag (0x10 in byte 1), kind '@'.
    EXPECT_EQ(ToHex(ReadPacket(io)), "FF FF 69 00 00 00 00 04 01 10 00 40");

    Send(io, "FF FF 05 01 00 00 00 00");
    const Bytes status = ReadPacket(io);
    const std::string expectedStatus =
        "FF FF 69 01 00 00 00 6D"                                      // 105/1, 109 bytes
        " 04 00 .. .. .. .. 0A 00 00 00 00"                            // 0-10 type 4, links
        " 00 00 00 00 00 00 00 00 00"                                  // 11-19 not recording
        " .. .. .. .. .. .. .. .."                                     // 20-27 clock, power-up
        " 03 05"                                                       // 28-29 PPC 3.05
        " 28 00"                                                       // 30-31 disk 40.0 GB
        " 00 00 00 00 00 00 00 00"                                     // 32-39 no alarm
        " 53 41 52 4F 56 41 4E 45 20 39 00 00 00 00 00 00 00 00 00 00" // 40-59 "SAROVANE 9"
        " 53 49 4D 30 30 30 31 00 00 00 00 00 00 00 00 00 00 00 00 00" // 60-79 "SIM0001"
        " 00 A0 C9 01 02 FF"                                           // 80-85 MAC
        " 56 31 32 00 00 00 00 00 00 00 00 00 00 00 00 00"             // 86-101 "V12"
        " 81"                                                          // 102 PAL, audio
        " 01 2C 00 02 00 03";                                          // FPGA 300, IO 2, menu 3
    EXPECT_EQ(ToHex(status, expectedStatus), expectedStatus);
    // The normal connection is the call-back, from the control's side of it.
    ASSERT_EQ(status.size(), 8u + 109u);
    sockaddr_in callBack{};
    socklen_t length = sizeof callBack;
    ASSERT_EQ(::getsockname(io, reinterpret_cast<sockaddr*>(&callBack), &length), 0);
    EXPECT_EQ(std::memcmp(status.data() + 8 + 2, &callBack.sin_addr, 4), 0);
    // The unit's clock: seconds since 1960 in local time, now; powered up as it started.
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    ::localtime_r(&now, &local);
    const int64_t unitNow = int64_t(::timegm(&local)) + 315619200;
    EXPECT_LE(std::abs(int64_t(Be32(status, 8 + 20)) - unitNow), 600);
    EXPECT_LE(Be32(status, 8 + 24), 600u);

    Send(io, "FF FF 09 09 00 00 00 00");
    // 109/9: an alarm, read pointer 1 at 77, cameras 0x0009, reason word 1, time 1419000000.
    EXPECT_EQ(ToHex(ReadPacket(io)),
              "FF FF 6D 09 00 00 00 10 01 01 00 00 00 4D 00 09 00 00 00 01 54 94 38 C0");

    Send(io, "FF FF 00 01 00 00 00 00");
    const Bytes titles = ReadPacket(io);
    ASSERT_GE(titles.size(), 8u + 16);
    EXPECT_EQ(ToHex(Bytes(titles.begin(), titles.begin() + 24)),
              "FF FF 64 01 00 00 01 40 43 41 4D 20 30 31 00 00 00 00 00 00 00 00 00 00")
        << "100/1: twenty titles of 16 bytes, the first \"CAM 01\"";

    Send(io, "FF FF 01 66 00 00 00 05 01 00 00 00 4D"); // the start of the images: no reply
    Send(io, "FF FF 01 00 00 00 00 03 64 00 0F");
    const Bytes image = ReadPacket(io);
    ASSERT_GE(image.size(), 8u + 22);
    const Bytes body(image.begin() + 8, image.end());
    EXPECT_EQ(ToHex(Bytes(image.begin(), image.begin() + 4)), "FF FF 65 66"); // 101/102
    const uint32_t pictureBytes = Be32(body, 12);                             // E
    const size_t trailerBytes = size_t(body[16]) << 8 | body[17];
    const size_t soundBytes = size_t(body[20]) << 8 | body[21];
    EXPECT_EQ(trailerBytes, 119u);
    EXPECT_EQ(body[18] << 8 | body[19], 0) << "no text";
    ASSERT_EQ(body.size(), 22 + pictureBytes + trailerBytes + soundBytes);
    EXPECT_EQ(Be32(body, 34) * 4, pictureBytes) << "W at 34-37 covers the picture";
    EXPECT_EQ(body[pictureBytes + 22], 0x40) << "the trailer at E+22";
    EXPECT_EQ(std::string(body.begin() + pictureBytes + 120, body.begin() + pictureBytes + 123),
              "V12");
    EXPECT_EQ(body[pictureBytes + 123], 0) << "the vehicle zero-padded to 15 bytes";
    EXPECT_EQ(body[pictureBytes + 140], 2) << "the image quality";
    const Bytes served = ReadFile(servedImages);
    EXPECT_EQ(served, Bytes(body.begin() + 22, body.begin() + 22 + pictureBytes))
        << "the served images file holds the picture as sent";

    EXPECT_EQ(process.Requests(),
              (std::vector<std::string>{
                  "FF FF 05 00 00 00 00 05 02 00 00 00 00", "FF FF 05 01 00 00 00 00",
                  "FF FF 09 09 00 00 00 00", "FF FF 00 01 00 00 00 00",
                  "FF FF 01 66 00 00 00 05 01 00 00 00 4D", "FF FF 01 00 00 00 00 03 64 00 0F"}));
}

} // namespace

namespace {

struct UploadCase {
    const char* name;
    std::vector<std::string> options;
    // What the image request gets: the first bytes of the reply, in hex.
    const char* head;
    // Whether the picture's word count lies in the message.
    bool wordsInBody;
};

class MobileUnitUploadTest : public MobileUnitTest,
                             public ::testing::WithParamInterface<UploadCase> {};

// Called directly, with no call of its own, the unit answers as a unit of kind '@'; each image
// request gets the next field in the layout asked for.
TEST_P(MobileUnitUploadTest, TheImageRequestGetsTheLayoutAskedFor) {
    const UploadCase& upload = GetParam();
    MobileUnitProcess process(unit, With(upload.options));
    const int io = CallBack(unit, process.Port());
    Send(io, "FF FF 01 00 00 00 00 03 64 00 0F");
    const Bytes image = ReadPacket(io);
    const std::string head = upload.head;
    ASSERT_GE(image.size(), 8u + 22);
    EXPECT_EQ(ToHex(image).substr(0, head.size()), head);
    const Bytes body(image.begin() + 8, image.end());
    const Bytes served = ReadFile(servedImages);
    // The picture starts at 11 in the first layout (H = 2), at 22 in the second; its word
    // count lies 12 bytes in.
    const size_t start = image[3] == 100 ? 11 : 22;
    ASSERT_GE(body.size(), start + served.size());
    EXPECT_EQ(Bytes(body.begin() + ptrdiff_t(start), body.begin() + ptrdiff_t(start + 12)),
              Bytes(served.begin(), served.begin() + 12));
    EXPECT_EQ(start + size_t(Be32(body, start + 12)) * 4 <= body.size(), upload.wordsInBody);
}

INSTANTIATE_TEST_SUITE_P(
    Layouts, MobileUnitUploadTest,
    ::testing::Values(
        // 101/102: standard 1, field 0, block, time, flags, 0, L, T = 119, X = 0, A = 400.
        UploadCase{"second", {}, "FF FF 65 66", true},
        // 101/100: standard, field, block, time, flags, then the picture at once.
        UploadCase{"first", {"--layout", "1"}, "FF FF 65 64", true},
        UploadCase{"wordsPastTheBody", {"--words-past-body"}, "FF FF 65 66", false},
        UploadCase{
            "firstWordsPastTheBody", {"--layout", "1", "--words-past-body"}, "FF FF 65 64", false}),
    [](const auto& info) { return std::string(info.param.name); });

struct ReplyCase {
    const char* name;
    std::vector<std::string> options;
    std::vector<std::string> requests;
    // Every byte the unit sends back, in hex; "closed" at the end when it then hangs up.
    std::string replies;
};

class MobileUnitReplyTest : public MobileUnitTest,
                            public ::testing::WithParamInterface<ReplyCase> {};

TEST_P(MobileUnitReplyTest, TheRepliesAreByteExact) {
    const ReplyCase& reply = GetParam();
    MobileUnitProcess process(unit, With(reply.options));
    const int io = CallBack(unit, process.Port());
    for (const std::string& request : reply.requests) {
        Send(io, request);
    }
    const bool closes = reply.replies.ends_with(" closed");
    const std::string pattern =
        closes ? reply.replies.substr(0, reply.replies.size() - 7) : reply.replies;
    const Bytes expected = FromHex(pattern);
    EXPECT_EQ(ToHex(ReadBytes(io, expected.size()), pattern), ToHex(expected, pattern));
    if (closes) {
        EXPECT_TRUE(ClosesWithNothingMore(io));
    }
    EXPECT_TRUE(process.WaitForLine(" request ", reply.requests.size()));
    EXPECT_EQ(process.Requests(), reply.requests);
}

INSTANTIATE_TEST_SUITE_P(
    Replies, MobileUnitReplyTest,
    ::testing::Values(
        // Without --ack the connection reply asks for nothing; kind 0 when told.
        ReplyCase{"plainConnection",
                  {"--kind", "0"},
                  {"FF FF 05 00 00 00 00 05 02 00 00 00 00"},
                  "FF FF 69 00 00 00 00 04 01 00 00 00"},
        // Reason 0: the time message is answered by the end of the upload.
        ReplyCase{"reasonZero",
                  {"--reason", "0"},
                  {"FF FF 09 09 00 00 00 00", "FF FF 09 08 00 00 00 04 54 94 38 C0"},
                  "FF FF 6D 09 00 00 00 10 00 01 00 00 00 4D 00 09 00 00 00 01 54 94 38 C0"
                  " FF FF 6D 08 00 00 00 00"},
        ReplyCase{"reasonTwo",
                  {"--reason", "2", "--read-pointer", "2.258", "--camera-mask", "0x8001",
                   "--reason-word", "0x01020304", "--alarm-time", "1"},
                  {"FF FF 09 09 00 00 00 00"},
                  "FF FF 6D 09 00 00 00 10 02 02 00 00 01 02 80 01 01 02 03 04 00 00 00 01"},
        // Short replies keep their first bytes and say so in their length.
        ReplyCase{"shortStatus",
                  {"--short", "5/1=3"},
                  {"FF FF 05 01 00 00 00 00"},
                  "FF FF 69 01 00 00 00 03 04 00 .."},
        ReplyCase{"shortReason",
                  {"--short", "9/9=15"},
                  {"FF FF 09 09 00 00 00 00"},
                  "FF FF 6D 09 00 00 00 0F 01 01 00 00 00 4D 00 09 00 00 00 01 54 94 38"},
        // The status of a vehicle id with path characters, cut to its 16 bytes; NTSC, silent.
        ReplyCase{"pathInTheVehicleId",
                  {"--vehicle", "../../etc/passwd-and-more", "--video", "ntsc", "--audio", "off",
                   "--serial", "ABCDEFGHIJKLMNOPQRSTUVWXYZ", "--mac", "010203040506",
                   "--ppc-version", "4.12", "--disk-capacity", "120.5", "--versions", "65535,0,1"},
                  {"FF FF 05 01 00 00 00 00"},
                  "FF FF 69 01 00 00 00 6D"
                  " 04 00 .. .. .. .. 0A 00 00 00 00 00 00 00 00 00 00 00 00 00 .. .. .. .."
                  " .. .. .. .. 04 0C 78 05 00 00 00 00 00 00 00 00"
                  " 53 41 52 4F 56 41 4E 45 20 39 00 00 00 00 00 00 00 00 00 00"
                  " 41 42 43 44 45 46 47 48 49 4A 4B 4C 4D 4E 4F 50 51 52 53 54" // 20 letters
                  " 01 02 03 04 05 06"
                  " 2E 2E 2F 2E 2E 2F 65 74 63 2F 70 61 73 73 77 64" // ../../etc/passwd
                  " 00 FF FF 00 00 00 01"},
        // Texts of the command line are UTF-8 and go out in 1252, a byte a character.
        ReplyCase{"utf8TextsGoOutIn1252",
                  {"--vehicle", "Caf\u00E9 \u20AC5", "--serial", "Ren\u00E9e \u2019", "--video",
                   "ntsc", "--audio", "off", "--mac", "010203040506", "--ppc-version", "4.12",
                   "--disk-capacity", "120.5", "--versions", "65535,0,1"},
                  {"FF FF 05 01 00 00 00 00"},
                  "FF FF 69 01 00 00 00 6D"
                  " 04 00 .. .. .. .. 0A 00 00 00 00 00 00 00 00 00 00 00 00 00 .. .. .. .."
                  " .. .. .. .. 04 0C 78 05 00 00 00 00 00 00 00 00"
                  " 53 41 52 4F 56 41 4E 45 20 39 00 00 00 00 00 00 00 00 00 00"
                  " 52 65 6E E9 65 20 92 00 00 00 00 00 00 00 00 00 00 00 00 00" // Renée ’
                  " 01 02 03 04 05 06"
                  " 43 61 66 E9 20 80 35 00 00 00 00 00 00 00 00 00" // Café €5
                  " 00 FF FF 00 00 00 01"},
        // Misbehaviour: junk before the sync of every reply; two replies in one write; half a
        // reply and then the close.
        ReplyCase{"junkBeforeTheSync",
                  {"--junk", "3"},
                  {"FF FF 05 00 00 00 00 05 02 00 00 00 00"},
                  "00 11 22 FF FF 69 00 00 00 00 04 01 00 00 40"},
        ReplyCase{"closeMidReply",
                  {"--close-on", "9/9"},
                  {"FF FF 09 09 00 00 00 00"},
                  "FF FF 6D 09 00 00 00 10 01 01 00 00 closed"},
        ReplyCase{"dripped",
                  {"--write-bytes", "1"},
                  {"FF FF 05 00 00 00 00 05 02 00 00 00 00", "FF FF 09 08 00 00 00 04 00 00 00 00"},
                  "FF FF 69 00 00 00 00 04 01 00 00 40 FF FF 6D 08 00 00 00 00"}),
    [](const auto& info) { return std::string(info.param.name); });

// A 102/1 after every image when asked, in the same write as the image with --two-per-write;
// after the images asked for, the unit says the upload is over.
TEST_F(MobileUnitTest, ImagesComeWithA1021AndEndWithTheUploadOver) {
    MobileUnitProcess process(unit, With({"--send-102-1", "--two-per-write", "--images", "1"}));
    const int io = CallBack(unit, process.Port());
    Send(io, "FF FF 01 00 00 00 00 03 64 00 0F");
    const Bytes image = ReadPacket(io);
    EXPECT_EQ(ToHex(Bytes(image.begin(), image.begin() + 4)), "FF FF 65 66");
    EXPECT_EQ(ToHex(ReadPacket(io)), "FF FF 66 01 00 00 00 00");
    Send(io, "FF FF 02 01 00 00 00 00"); // the control's answer: nothing comes back
    Send(io, "FF FF 01 00 00 00 00 03 64 00 0F");
    EXPECT_EQ(ToHex(ReadPacket(io)), "FF FF 6D 08 00 00 00 00");
}

// Three calls at once, from the one address: each call-back is served on its own, and the log
// tells them apart.
TEST_F(MobileUnitTest, SeveralCallsAreServedAtOnce) {
    const int port = ListenForCalls();
    MobileUnitProcess process(
        unit, With({"--call", control + ":" + std::to_string(port), "--calls", "3"}));
    std::vector<int> callBacks;
    for (int i = 0; i < 3; ++i) {
        ASSERT_EQ(TakeCall(), unit);
        callBacks.push_back(CallBack(unit, process.Port()));
    }
    for (int io : callBacks) {
        Send(io, "FF FF 05 00 00 00 00 05 02 00 00 00 00");
    }
    for (int io : callBacks) {
        EXPECT_EQ(ToHex(ReadPacket(io)), "FF FF 69 00 00 00 00 04 01 00 00 40");
    }
    ::close(callBacks[1]); // one call ends; the others go on
    sockets.erase(std::find(sockets.begin(), sockets.end(), callBacks[1]));
    EXPECT_TRUE(process.WaitForLine(" closed"));
    Send(callBacks[2], "FF FF 09 08 00 00 00 04 00 00 00 00");
    EXPECT_EQ(ToHex(ReadPacket(callBacks[2])), "FF FF 6D 08 00 00 00 00");
    EXPECT_TRUE(process.WaitForLine(" called ", 3));
    EXPECT_TRUE(process.WaitForLine(" c3 request FF FF 09 08"));
    EXPECT_EQ(process.Requests().size(), 4u);
}

} // namespace
