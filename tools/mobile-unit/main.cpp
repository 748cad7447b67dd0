// mobile-unit: a simulated mobile video unit on TCP. A vehicle in trouble calls the monitoring
// PC: from its own address it connects to the control's call port (--call), the control hangs
// up and calls back on the unit's port 1024, and the unit answers that call-back: the
// connection reply, its status with its identity, its reason for calling, its camera titles and
// the fields of a sample recording as upload images. Called directly, without --call, it
// answers the same way, as a unit of kind '@'. Several call-backs are served at once.
//
// Standard output: "listening <port>" first; then "<ms> called <addr>" per call made,
// "<ms> connected", "<ms> request <hex>", "<ms> closed", "<ms> reset" per call-back ("c<k>"
// after the time for the second call-back served at once and later ones), and
// "at <bytes received> <bytes sent>" after each pass. Standard input takes "time <ms>" (with
// --virtual-time, answered "ok <ms>"), "close", "reset" (end every call-back now), "silent",
// "answer" (--silent-after) and "quit".
// The end of standard input does not end it: "quit", SIGTERM or SIGINT do (UnitInput.h).

#include "platform/base/Seconds1960.h"
#include "platform/base/StreamAssembler.h"
#include "platform/codec/kelvadi.h"
#include "tools/unit-sim/HexText.h"
#include "tools/unit-sim/LiveImages.h"
#include "tools/unit-sim/PacketWriter.h"
#include "tools/unit-sim/UnitInput.h"
#include "tools/unit-sim/UnitPacket.h"
#include "tools/unit-sim/UnitSockets.h"
#include "tools/unit-sim/WireText.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

namespace {

using unitsim::Bytes;
using unitsim::Packet;

// Turns the command line into one Options value and hands it to a MobileUnit, whose Run loads the
// recording, opens the listening socket, places the calls and then loops on poll. Bytes of a
// call-back go from Read through its StreamAssembler, which cuts them into requests; RepliesTo
// builds the packets for each request, and the call-back's PacketWriter holds them until WriteDue.
// Commands from the input act on the same list of call-backs, after a pass's socket reads and
// before its writes. A call-back that ends is only marked, by a socket of -1, and Run removes it
// at the end of the pass, so positions in the list hold until then.
constexpr const char* kUsage =
    "usage: mobile-unit [--listen ADDR:PORT] [--call ADDR:PORT] [--calls N] --recording FILE\n"
    "                   [identity...] [call...] [misbehaviour...]\n"
    "\n"
    "  --listen ADDR:PORT    where the call-back is answered (127.0.0.1:1024); port 0 takes a\n"
    "                        free port. The first line printed is \"listening <port>\"\n"
    "  --call ADDR:PORT      call the control there (its call port, 1026) from the listen\n"
    "                        address; without it the unit only answers\n"
    "  --calls N             make N calls at once (1)\n"
    "  --virtual-time        the clock moves only by \"time <ms>\" lines on standard input\n"
    "  --recording FILE      a raw recorded file (sample-recording): its fields are the images\n"
    "  --served-images FILE  the picture of every image served, as recorded, appended to FILE\n"
    "  --served-audio FILE   every mu-law byte served, to FILE\n"
    "  --reply C/T=FILE      a request of class C type T gets the packets of FILE (hex text)\n"
    "identity (the status reply 105/1 of a unit of type 4, model \"SAROVANE 9\", with this\n"
    "machine's clock; texts are UTF-8 here and go out in code page 1252):\n"
    "  --vehicle ID          the vehicle id (V12), also in the image trailers; any characters\n"
    "  --serial TEXT         the serial number (SIM0001), at most 20 characters\n"
    "  --mac HEX             the MAC address, 6 bytes (00A0C90102FF)\n"
    "  --ppc-version M.N     the PPC software version (3.5)\n"
    "  --disk-capacity W.D   the disk capacity (40.0)\n"
    "  --video pal|ntsc      the video standard (pal)\n"
    "  --audio on|off        whether the unit records sound (on)\n"
    "  --versions F,C,M      the FPGA, IO code and IO menu versions (300,2,3)\n"
    "call:\n"
    "  --kind N              the unit's kind in the connection reply (64, '@')\n"
    "  --ack                 the connection reply asks for an answer (2/1) to each 102/1\n"
    "  --reason N            the reason reply's byte 0: 1 an alarm, 0 nothing to report,\n"
    "                        other values end the call (1)\n"
    "  --alarm-time T        the alarm's time in seconds from 1960 (1419000000)\n"
    "  --read-pointer B.P    the reason reply's read pointer byte and position (1.77)\n"
    "  --camera-mask M       the reason reply's camera mask (0x0009)\n"
    "  --reason-word W       the reason reply's reason word (0x00000001)\n"
    "  --layout 1|2          images as 101/100 (1) or 101/102 (2, the default)\n"
    "  --image-quality N     the quality the image trailers give (2)\n"
    "  --images N            after N images the unit says the upload is over (109/8); 0: never\n"
    "  --send-102-1          a 102/1 after every image\n"
    "  --short C/T=N         the reply to C/T holds only its first N bytes\n"
    "  --words-past-body     every image's word count runs past the end of its message\n"
    "\n"
    "Standard input takes \"close\", \"reset\", \"silent\", \"answer\" (both: see\n"
    "--silent-after) and \"quit\". The end of standard input does not end the unit, so it may\n"
    "run in the background with nothing on it: \"quit\", SIGTERM or Ctrl-C ends it.\n";

using Clock = std::chrono::steady_clock;

// A unit of type 4 names its model in its status.
constexpr uint8_t kUnitType = 4;
// Goes into a status field of 20 bytes: its 10 characters take bytes 40-49 and the rest stays
// zero.
const std::string kModelName = "SAROVANE 9";

// What the command line asks for, with the defaults the usage text names. It is filled once in
// main and moved into the MobileUnit.
struct Options {
    std::string address = "127.0.0.1";
    int port = 1024;
    // Empty means that no call is made and the unit only listens.
    std::string call;
    int calls = 1;
    bool virtualTime = false;
    std::filesystem::path recording;
    std::filesystem::path servedImages;
    std::filesystem::path servedAudio;
    // Keyed by the request's class * 256 + type, the code RepliesTo computes: a file for 5/1
    // belongs under 1281. An entry here goes before the built-in answer to that request.
    std::map<int, std::filesystem::path> replyFiles;
    std::string vehicle = "V12";
    std::string serial = "SIM0001";
    Bytes mac{0x00, 0xA0, 0xC9, 0x01, 0x02, 0xFF};
    uint8_t ppcMajor = 3, ppcMinor = 5;
    uint8_t diskWhole = 40, diskDecimal = 0;
    bool pal = true;
    bool audio = true;
    uint16_t fpga = 300, ioCode = 2, ioMenu = 3;
    uint8_t kind = '@';
    bool ack = false;
    uint8_t reason = 1;
    uint32_t alarmTime = 1419000000;
    uint8_t readPointerByte = 1;
    uint32_t readPosition = 77;
    uint16_t cameraMask = 0x0009;
    uint32_t reasonWord = 1;
    int layout = 2;
    uint8_t imageQuality = 2;
    // 0 sets no limit; with N above 0 the request after the N-th image is told that the upload is
    // over.
    uint64_t images = 0;
    bool send1021 = false;
    // Body bytes to keep, the 8 header bytes not counted, keyed by the code of the request rather
    // than that of its reply.
    std::map<int, size_t> shortReplies;
    bool wordsPastBody = false;
    unitsim::Misbehaviour misbehaviour;
};

// One call-back of the control: its socket, its reader and its writer.
struct CallBack {
    // -1 once the call-back has ended. Check it before any read: the object stays in the list
    // until the end of Run's pass.
    int socket = -1;
    // 1 for a call-back that came while no other was held; Log prints the number only above 1.
    int number = 0;
    std::unique_ptr<mor::StreamAssembler> requests;
    std::unique_ptr<unitsim::PacketWriter> writer;
    // Images built for this call-back alone, so each call-back has its own count towards --images.
    uint64_t imagesServed = 0;
};

// Holds the listening socket, the calls made and the call-backs being served. It takes no lock:
// its handlers run one after another from Run's loop, and they share the clock, the byte totals
// and the list of call-backs.
class MobileUnit {
public:
    // Opens nothing yet; Run does that, so a failure there can become the program's exit code.
    explicit MobileUnit(Options options) : m_options(std::move(options)) {}
    int Run();

private:
    // Milliseconds since the unit was made, or the virtual clock, which stays at 0 until the first
    // "time" line. Log's times, the writers' clock and the powered-up field of the status all come
    // from here, so they agree with each other in both modes.
    uint64_t NowMs() const {
        if (m_options.virtualTime) {
            return m_virtualMs;
        }
        return uint64_t(
            std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - m_start).count());
    }
    // Prints one event line with the time in front. With a null call, or call-back 1, the line has
    // no "c<k>"; call-back 2 at 1500 ms gives "1500 c2 closed".
    void Log(const CallBack* call, const std::string& text) {
        if (call != nullptr && call->number > 1) {
            std::printf("%llu c%d %s\n", (unsigned long long)NowMs(), call->number, text.c_str());
        } else {
            std::printf("%llu %s\n", (unsigned long long)NowMs(), text.c_str());
        }
        // Out before any reply to it: a peer that has the reply also finds its request logged.
        std::fflush(stdout);
    }
    bool Listen();
    bool PlaceCalls();
    void Accept();
    void Read(CallBack& call);
    void End(CallBack& call, bool reset);
    void WriteDue(CallBack& call);
    std::vector<Bytes> RepliesTo(CallBack& call, uint8_t messageClass, uint8_t messageType);
    Bytes StatusReply(const CallBack& call) const;
    Bytes ReasonReply() const;
    bool RunCommand(const std::string& verb, std::istream& line);
    // Bytes sent over the whole run: those of call-backs already removed plus those of the ones
    // still in the list. An ended call-back counts through its writer until Run moves its figure
    // to m_sentByEnded, so the total neither drops nor counts it twice.
    uint64_t Sent() const {
        uint64_t sent = m_sentByEnded;
        for (const auto& call : m_callBacks) {
            sent += call->writer->Sent();
        }
        return sent;
    }

    Options m_options;
    std::unique_ptr<unitsim::LiveImages> m_live;
    Clock::time_point m_start = Clock::now();
    // Moves only forward: a "time" line with a smaller value leaves it as it is.
    uint64_t m_virtualMs = 0;
    int m_listen = -1;
    // The calls the unit made; the control hangs them up once it calls back.
    std::vector<int> m_calls;
    std::vector<std::unique_ptr<CallBack>> m_callBacks;
    // The highest number given since the list was last empty; Accept starts it again from 1.
    int m_callBacksSeen = 0;
    uint64_t m_received = 0;
    uint64_t m_sentByEnded = 0;
    // The totals as last printed in an "at" line. Run prints a new line only when the current
    // totals differ from this pair.
    uint64_t m_reportedReceived = 0;
    uint64_t m_reportedSent = 0;
};

bool MobileUnit::Listen() {
    m_listen = unitsim::ListenOn(m_options.address, m_options.port, "mobile-unit");
    return m_listen >= 0;
}

// Makes the calls one after another, each from the listen address, since that is where the control
// has to call back. The first failure ends it with false, and Run then gives up.
bool MobileUnit::PlaceCalls() {
    sockaddr_in source{};
    sockaddr_in target{};
    // Port 0 leaves the choice of the local port to the system, so several calls can go out from
    // the one address while the listening port stays with the listener.
    if (!unitsim::ParseAddress(m_options.address + ":0", source) ||
        !unitsim::ParseAddress(m_options.call, target)) {
        std::fprintf(stderr, "mobile-unit: bad address %s\n", m_options.call.c_str());
        return false;
    }
    // The connect blocks, so a call is known to be made before it is logged. Only then is the
    // socket set non-blocking, for the reads in Run's loop.
    for (int i = 0; i < m_options.calls; ++i) {
        const int call = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        if (::bind(call, reinterpret_cast<sockaddr*>(&source), sizeof source) != 0 ||
            ::connect(call, reinterpret_cast<sockaddr*>(&target), sizeof target) != 0) {
            // Reported before the close, which may itself change errno.
            std::fprintf(stderr, "mobile-unit: cannot call %s: %s\n", m_options.call.c_str(),
                         std::strerror(errno));
            ::close(call);
            return false;
        }
        ::fcntl(call, F_SETFL, ::fcntl(call, F_GETFL) | O_NONBLOCK);
        m_calls.push_back(call);
        Log(nullptr, "called " + m_options.call);
    }
    return true;
}

// Takes one connection a pass. Others that wait keep the listening socket readable, so the next
// poll returns at once for them.
void MobileUnit::Accept() {
    const int socket = ::accept4(m_listen, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
    // A connection can be gone again between poll and accept; that is no reason to stop the unit.
    if (socket < 0) {
        return;
    }
    // Without this, small packets could be held back and merged by TCP, and the far end would not
    // see writes at the times the writer makes them.
    const int on = 1;
    ::setsockopt(socket, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
    auto call = std::make_unique<CallBack>();
    call->socket = socket;
    // Numbers are not used again while any call-back is held: with 1 and 2 open, and 1 then ended,
    // the next one is 3. Once the list is empty the next is 1 again, which Log prints without a
    // number.
    call->number = m_callBacks.empty() ? 1 : ++m_callBacksSeen;
    if (m_callBacks.empty()) {
        m_callBacksSeen = 1;
    }
    // The log callback below keeps this plain pointer. It stays good when m_callBacks grows or
    // shrinks, because the vector moves the unique_ptr and not the CallBack, and the writer that
    // holds the callback belongs to that same CallBack.
    CallBack* self = call.get();
    call->writer = std::make_unique<unitsim::PacketWriter>(
        m_options.misbehaviour, [this] { return NowMs(); },
        [this, self](const std::string& line) { Log(self, line); });
    call->writer->Start(socket);
    // Cuts the byte stream into whole requests, however the reads happen to split it. A header is
    // 8 bytes and begins with FF FF; a request may have up to 64 KiB of body.
    call->requests = std::make_unique<mor::StreamAssembler>(
        mor::StreamAssembler::Options{8,
                                      8 + 64 * 1024,
                                      mor::StreamAssembler::BadHeaderPolicy::SkipToSync,
                                      {std::byte{0xFF}, std::byte{0xFF}}},
        [](std::span<const std::byte> header, uint64_t) -> mor::Result<size_t> {
            if (header[0] != std::byte{0xFF} || header[1] != std::byte{0xFF}) {
                return mor::MakeError("no sync");
            }
            // Bytes 4-7 give the length of the body alone, so the 8 header bytes are added: a
            // length of 4 makes a request of 12 bytes.
            return 8 + size_t(unitsim::BigEndian(
                           reinterpret_cast<const uint8_t*>(header.data()) + 4, 4));
        });
    Log(self, "connected");
    m_callBacks.push_back(std::move(call));
}

// Closes the socket and stops the writer, but leaves the object in the list, because callers may
// be going through it. A second call does nothing, so each call-back logs a single "closed" or
// "reset".
void MobileUnit::End(CallBack& call, bool reset) {
    if (call.socket < 0) {
        return;
    }
    if (reset) {
        // Lingering switched on with a time of 0 makes close drop unsent data and send a TCP reset
        // in place of the normal end.
        const linger hard{1, 0};
        ::setsockopt(call.socket, SOL_SOCKET, SO_LINGER, &hard, sizeof hard);
    }
    ::close(call.socket);
    call.socket = -1;
    call.writer->Stop();
    Log(&call, reset ? "reset" : "closed");
}

// Reads until the socket has nothing more, which relies on its being non-blocking, as accept4 made
// it. Requests are answered only into the writer's queue here; WriteDue does the sending.
void MobileUnit::Read(CallBack& call) {
    uint8_t buffer[65536];
    for (;;) {
        const ssize_t got = ::read(call.socket, buffer, sizeof buffer);
        if (got > 0) {
            m_received += uint64_t(got);
            call.requests->Feed(std::as_bytes(std::span(buffer, size_t(got))),
                                [&](std::span<const std::byte> frame, uint64_t) {
                                    const auto* bytes =
                                        reinterpret_cast<const uint8_t*>(frame.data());
                                    // Logged before the reply is even queued, so the record keeps
                                    // the order in which things happened. Bytes 2 and 3, the class
                                    // and type, are there in any frame, as the smallest is 8
                                    // bytes.
                                    Log(&call, "request " + unitsim::Hex(bytes, frame.size()));
                                    call.writer->QueueReplies(bytes[2] * 256 + bytes[3],
                                                              RepliesTo(call, bytes[2], bytes[3]));
                                });
            if (call.socket < 0) {
                return;
            }
            continue;
        }
        // 0 is the far end's orderly close. EAGAIN means that all waiting bytes were taken, and
        // after EINTR the next poll reports the socket again; other errors end the call-back and
        // are logged as "closed" too.
        if (got == 0 || (errno != EAGAIN && errno != EINTR)) {
            End(call, false);
        }
        return;
    }
}

// The unit's clock as a unit keeps it: whole seconds since 01/01/1960, local time.
uint32_t UnitClockNow() {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    ::localtime_r(&now, &local);
    // A local time that cannot be converted goes out as 0.
    return mor::Seconds1960OfLocalTime(local).value_or(0);
}

// The status of a unit of type 4 (sixteen cameras, no archive); after its 103 bytes the PAL
// flag beside the audio bit of byte 102 and the three versions that a call reads.
Bytes MobileUnit::StatusReply(const CallBack& call) const {
    // Starts as zeros, so a field not written below, or the rest of a short text, is sent as zero
    // bytes. The size is 103 bytes (0-102) plus three versions of 2 bytes each.
    Bytes status(109, 0);
    status[0] = kUnitType;
    // The normal connection is the control's call-back, at access level 1; no live one.
    sockaddr_in peer{};
    // The peer's IPv4 address is copied as it stands, since sin_addr is already in network byte
    // order. If the peer cannot be had, bytes 2-5 stay zero.
    socklen_t length = sizeof peer;
    if (::getpeername(call.socket, reinterpret_cast<sockaddr*>(&peer), &length) == 0) {
        std::memcpy(status.data() + 2, &peer.sin_addr, 4);
    }
    status[6] = 10;
    kelvadi::put_be32(status.data() + 20, UnitClockNow());
    kelvadi::put_be32(status.data() + 24, uint32_t(NowMs() / 1000)); // powered up at start
    status[28] = m_options.ppcMajor;
    status[29] = m_options.ppcMinor;
    status[30] = m_options.diskWhole;
    status[31] = m_options.diskDecimal;
    // 32-39: no camera in alarm or without video, now or since the last request.
    const auto put = [&status](const std::string& text, size_t at, size_t width) {
        // Cuts a longer text at the field's width and adds no terminator, so a text that fills its
        // field ends right against the next one. A 20-character serial takes bytes 60-79 and the
        // MAC address follows at 80.
        std::copy_n(text.begin(), std::min(text.size(), width), status.begin() + long(at));
    };
    put(kModelName, 40, 20);
    put(m_options.serial, 60, 20);
    put(std::string(m_options.mac.begin(), m_options.mac.end()), 80, 6);
    put(m_options.vehicle, 86, 16);
    // PAL with sound gives 0x81, NTSC with sound 0x01, and NTSC without sound 0.
    status[102] = uint8_t((m_options.pal ? 0x80 : 0) | (m_options.audio ? 0x01 : 0));
    kelvadi::put_be16(status.data() + 103, uint16_t(m_options.fpga));
    kelvadi::put_be16(status.data() + 105, uint16_t(m_options.ioCode));
    kelvadi::put_be16(status.data() + 107, uint16_t(m_options.ioMenu));
    return status;
}

Bytes MobileUnit::ReasonReply() const {
    // The fields fill the 16 bytes with no gap: reason 0, pointer byte 1, position 2-5, camera
    // mask 6-7, reason word 8-11, alarm time 12-15. Changing the width of one moves those after
    // it.
    Bytes reason(16, 0);
    reason[0] = m_options.reason;
    reason[1] = m_options.readPointerByte;
    kelvadi::put_be32(reason.data() + 2, m_options.readPosition);
    kelvadi::put_be16(reason.data() + 6, uint16_t(m_options.cameraMask));
    kelvadi::put_be32(reason.data() + 8, m_options.reasonWord);
    kelvadi::put_be32(reason.data() + 12, m_options.alarmTime);
    return reason;
}

// Builds the packets that answer one request, trying a --reply file first, then the answers
// written out here, and last the LiveImages. Some requests rightly get an empty list. The --short
// cut comes after the choice, so it applies to replies from files as well.
std::vector<Bytes> MobileUnit::RepliesTo(CallBack& call, uint8_t messageClass,
                                         uint8_t messageType) {
    const int code = messageClass * 256 + messageType;
    std::vector<Bytes> replies;
    // The file is taken up anew for each request of this code. One that gives no packets is logged
    // and the request gets nothing, without falling back to the built-in answer. An image request
    // answered from a file does not count towards --images.
    if (const auto file = m_options.replyFiles.find(code); file != m_options.replyFiles.end()) {
        if (auto packets = unitsim::PacketsOfFile(file->second)) {
            replies = std::move(*packets);
        } else {
            Log(&call, "bad reply file " + file->second.string());
        }
    } else if (code == 5 * 256 + 0) {
        // With the default options the body is 01 00 00 40: no answer asked for, and kind '@',
        // which is 64 or 0x40.
        replies = {Packet(105, 0, {1, uint8_t(m_options.ack ? 0x10 : 0), 0, m_options.kind})};
    } else if (code == 5 * 256 + 1) {
        replies = {Packet(105, 1, StatusReply(call))};
    } else if (code == 9 * 256 + 9) {
        replies = {Packet(109, 9, ReasonReply())};
    } else if (code == 9 * 256 + 8) {
        replies = {Packet(109, 8, {})}; // the time is taken: nothing more to send
    } else if (code == 1 * 256 + 102) {
        // The start of the alarm's images: no reply, the image requests follow.
    } else if (code == 2 * 256 + 1) {
        // The control's answer to a 102/1.
    } else if (messageClass == 1 && messageType == 0 && m_options.images > 0 &&
               call.imagesServed >= m_options.images) {
        // This test has to come before the next branch, which takes the same request. With
        // --images 2 the first two requests raise the count to 2 and get images; the third and
        // later ones find 2 >= 2 and end up here.
        replies = {Packet(109, 8, {})}; // the upload is over
    } else if (messageClass == 1 && messageType == 0) {
        // Counted when the reply is built, not when it has been sent.
        ++call.imagesServed;
        replies = {m_live->UploadImage(m_options.layout, m_options.wordsPastBody)};
        if (m_options.send1021) {
            replies.push_back(Packet(102, 1, {}));
        }
    } else if (auto live = m_live->RepliesTo(messageClass, messageType, nullptr, 0, '@')) {
        // The fallback for requests not named above. An empty result means that LiveImages has no
        // answer either, and the request is only logged.
        replies = std::move(*live); // camera titles, sound, an image of the live view
    } else {
        Log(&call, "no reply");
    }
    // Shortens only the first packet and writes the new length into its header, so the packet is
    // still well formed and the next one starts where the reader expects it. With --short 5/1=103
    // the status goes from 8 + 109 to 8 + 103 bytes, without the versions. An N beyond the body
    // changes nothing.
    if (const auto cut = m_options.shortReplies.find(code);
        cut != m_options.shortReplies.end() && !replies.empty()) {
        Bytes& packet = replies.front();
        const size_t keep = std::min(packet.size() - 8, cut->second);
        packet.resize(8 + keep);
        kelvadi::put_be32(packet.data() + 4, uint32_t(keep));
    }
    return replies;
}

// Lets the writer send what is due by now, and ends the call-back when the writer says so, as a
// close or as a reset. It runs for every call-back on each pass, and directly from the "time" and
// "answer" commands.
void MobileUnit::WriteDue(CallBack& call) {
    const unitsim::PacketWriter::End end = call.writer->WriteDue();
    if (end != unitsim::PacketWriter::End::None) {
        End(call, end == unitsim::PacketWriter::End::Reset);
    }
}

// Carries out one line of standard input; false, for "quit" alone, ends Run's loop. A verb not
// known here is passed over without a message.
bool MobileUnit::RunCommand(const std::string& verb, std::istream& line) {
    if (verb == "time") {
        uint64_t ms = 0;
        line >> ms;
        // The clock moves before the writes, so all that falls due up to the new time is sent
        // before "ok" is printed. Whoever reads "ok" can therefore count on those writes having
        // been tried.
        m_virtualMs = std::max(m_virtualMs, ms);
        for (auto& call : m_callBacks) {
            WriteDue(*call);
        }
        // The totals are noted as reported, so Run does not print the same "at" line again at the
        // end of this pass.
        m_reportedReceived = m_received;
        m_reportedSent = Sent();
        std::printf("at %llu %llu\n", (unsigned long long)m_received,
                    (unsigned long long)m_reportedSent);
        std::printf("ok %llu\n", (unsigned long long)ms);
    } else if (verb == "close" || verb == "reset") {
        for (auto& call : m_callBacks) {
            if (call->socket >= 0) {
                // Read may find that the far end has closed and end the call-back itself; the End
                // below then does nothing.
                Read(*call); // what came is taken, so a close is a close, not a reset
            }
            End(*call, verb == "reset");
        }
    } else if (verb == "silent") {
        for (auto& call : m_callBacks) {
            call->writer->GoSilent();
        }
    } else if (verb == "answer") {
        for (auto& call : m_callBacks) {
            // Replies let go by this are written at once, without waiting for the end of the pass.
            if (call->writer->AnswerLate()) {
                WriteDue(*call);
            }
        }
    } else if (verb == "quit") {
        return false;
    }
    return true;
}

// Returns the exit code: 0 after a normal end, 1 when listening or poll fails, 2 when the
// recording, an output file or a call cannot be had. The recording and the output files come
// first, so a wrong path is found before the control is called.
int MobileUnit::Run() {
    std::string why;
    m_live = unitsim::LiveImages::Load(m_options.recording, why);
    if (!m_live) {
        std::fprintf(stderr, "mobile-unit: --recording: %s\n", why.c_str());
        return 2;
    }
    if (!m_options.servedAudio.empty() && !m_live->SetServedAudioFile(m_options.servedAudio)) {
        std::fprintf(stderr, "mobile-unit: cannot write %s\n", m_options.servedAudio.c_str());
        return 2;
    }
    if (!m_options.servedImages.empty() && !m_live->SetServedImagesFile(m_options.servedImages)) {
        std::fprintf(stderr, "mobile-unit: cannot write %s\n", m_options.servedImages.c_str());
        return 2;
    }
    m_live->SetVehicle(m_options.vehicle, m_options.imageQuality);
    if (!Listen()) {
        return 1;
    }
    // Only after Listen: the control may call back as soon as it has the call, and the connection
    // then waits at the listening socket until the loop accepts it.
    if (!m_options.call.empty() && !PlaceCalls()) {
        return 2;
    }
    std::fflush(stdout);
    unitsim::UnitInput input("mobile-unit");
    const auto onLine = unitsim::ByVerb(
        [this](const std::string& verb, std::istream& line) { return RunCommand(verb, line); });
    for (;;) {
        // The descriptors are rebuilt each pass in a fixed order: the listener, those of the
        // input, the calls made, the call-backs. The three start positions noted below tie each
        // result back to its owner, so a new group needs its own position here.
        std::vector<pollfd> fds{{m_listen, POLLIN, 0}};
        const size_t inputAt = fds.size();
        input.AddFds(fds);
        const size_t callsAt = fds.size();
        for (int call : m_calls) {
            fds.push_back({call, POLLIN, 0});
        }
        const size_t callBacksAt = fds.size();
        int timeoutMs = -1;
        for (const auto& call : m_callBacks) {
            // Writable is asked only while a write is due, or poll would spin on a drip.
            const bool due = call->writer->WriteWanted();
            fds.push_back({call->socket, short(POLLIN | (due ? POLLOUT : 0)), 0});
            const int wait = call->writer->WaitMs(m_options.virtualTime);
            // The shortest wait wins, and a negative one means that this writer has no time to
            // wait for: -1, 40 and 15 give 15. If all are negative the timeout stays -1.
            if (wait >= 0 && (timeoutMs < 0 || wait < timeoutMs)) {
                timeoutMs = wait;
            }
        }
        // A signal that interrupts poll is no failure. The results were set to 0 above, so the
        // socket steps find nothing to do and the pass goes on to the input.
        if (::poll(fds.data(), fds.size(), input.TimeoutMs(timeoutMs)) < 0 && errno != EINTR) {
            return 1;
        }
        if (fds[0].revents & POLLIN) {
            Accept();
        }
        // The calls carry nothing: the control hangs up once it has the unit's address.
        for (size_t i = m_calls.size(); i-- > 0;) {
            char drop[256];
            // Data is read and thrown away; 0 or an error means the call is over. Going backwards
            // keeps the positions of the calls still to be looked at, as erasing shifts only those
            // behind.
            if (fds[callsAt + i].revents && ::read(m_calls[i], drop, sizeof drop) <= 0) {
                ::close(m_calls[i]);
                m_calls.erase(m_calls.begin() + std::ptrdiff_t(i));
                Log(nullptr, "call hung up");
            }
        }
        // Bounded by the descriptors, not by the list: a call-back accepted in this pass is
        // already at the end of the list but was not polled. Nothing is removed before this loop,
        // so position i still names the same call-back in both.
        for (size_t i = 0; i + callBacksAt < fds.size(); ++i) {
            if (fds[callBacksAt + i].revents && m_callBacks[i]->socket >= 0) {
                Read(*m_callBacks[i]);
            }
        }
        if (!input.Take(fds, inputAt, onLine)) {
            break;
        }
        for (auto& call : m_callBacks) {
            WriteDue(*call);
        }
        // Ended call-backs leave; what they sent still counts.
        for (size_t i = m_callBacks.size(); i-- > 0;) {
            if (m_callBacks[i]->socket < 0) {
                // Added before the erase, which destroys the writer and its count. Sent() gives
                // the same total before and after.
                m_sentByEnded += m_callBacks[i]->writer->Sent();
                m_callBacks.erase(m_callBacks.begin() + std::ptrdiff_t(i));
            }
        }
        if (m_received != m_reportedReceived || Sent() != m_reportedSent) {
            m_reportedReceived = m_received;
            m_reportedSent = Sent();
            std::printf("at %llu %llu\n", (unsigned long long)m_received,
                        (unsigned long long)m_reportedSent);
        }
        std::fflush(stdout);
    }
    // Call-backs still open when "quit" or a signal comes are closed in the normal way and logged.
    for (auto& call : m_callBacks) {
        End(*call, false);
    }
    for (int call : m_calls) {
        ::close(call);
    }
    return 0;
}

// Splits at the first separator; false when there is none. The numbers may be decimal, 0x hex or,
// with a leading 0, octal, and a part without digits gives 0.
bool ParseTwo(const std::string& text, char separator, uint32_t& first, uint32_t& second) {
    const size_t at = text.find(separator);
    if (at == std::string::npos) {
        return false;
    }
    // The whole text is passed, as strtoul stops by itself at the separator: "1.77" gives 1 here
    // and 77 below.
    first = uint32_t(std::strtoul(text.c_str(), nullptr, 0));
    second = uint32_t(std::strtoul(text.c_str() + at + 1, nullptr, 0));
    return true;
}

} // namespace

int main(int argc, char** argv) {
    ::signal(SIGPIPE, SIG_IGN);
    Options options;
    // Does not return, so the code after a failed check can use the value as good.
    auto fail = [](const std::string& why) {
        std::fprintf(stderr, "mobile-unit: %s\n%s", why.c_str(), kUsage);
        std::exit(2);
    };
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        // Takes the argument after the option and steps i past it, so the loop does not read the
        // value as an option. Call it once for each value.
        auto next = [&]() -> std::string {
            if (i + 1 >= argc) {
                fail(arg + " needs a value");
            }
            return argv[++i];
        };
        // Base 0, so masks can be given in hex: 0x0009 and 9 are the same.
        auto number = [&]() { return uint32_t(std::strtoul(next().c_str(), nullptr, 0)); };
        uint32_t a = 0, b = 0;
        if (arg == "--listen") {
            const std::string value = next();
            // The last colon parts address and port. Without one, substr takes the whole value as
            // the address and the port is 1024.
            const size_t colon = value.rfind(':');
            options.address = value.substr(0, colon);
            options.port = colon == std::string::npos ? 1024 : std::atoi(value.c_str() + colon + 1);
        } else if (arg == "--call") {
            options.call = next();
        } else if (arg == "--calls") {
            // 0 still makes one call; to make none, leave out --call.
            options.calls = std::max(1, int(number()));
        } else if (arg == "--virtual-time") {
            options.virtualTime = true;
        } else if (arg == "--recording") {
            options.recording = next();
        } else if (arg == "--served-images") {
            options.servedImages = next();
        } else if (arg == "--served-audio") {
            options.servedAudio = next();
        } else if (arg == "--reply") {
            const std::string value = next();
            const size_t equals = value.find('=');
            const int code = unitsim::ClassType(value.substr(0, equals));
            if (equals == std::string::npos || code < 0) {
                fail("--reply takes C/T=FILE");
            }
            // A second --reply for the same class and type replaces the first.
            options.replyFiles[code] = value.substr(equals + 1);
        } else if (arg == "--vehicle" || arg == "--serial") {
            std::string error;
            const std::optional<std::string> text = unitsim::WireText(arg, next(), error);
            if (!text) {
                fail(error);
            }
            (arg == "--vehicle" ? options.vehicle : options.serial) = *text;
        } else if (arg == "--mac") {
            const std::optional<Bytes> mac = unitsim::ParseHex(next());
            if (!mac || mac->size() != 6) {
                fail("--mac takes 6 bytes of hex");
            }
            options.mac = *mac;
        } else if (arg == "--ppc-version") {
            if (!ParseTwo(next(), '.', a, b)) {
                fail("--ppc-version takes M.N");
            }
            options.ppcMajor = uint8_t(a), options.ppcMinor = uint8_t(b);
        } else if (arg == "--disk-capacity") {
            if (!ParseTwo(next(), '.', a, b)) {
                fail("--disk-capacity takes W.D");
            }
            options.diskWhole = uint8_t(a), options.diskDecimal = uint8_t(b);
        } else if (arg == "--video") {
            // Any value other than "pal" selects NTSC; --audio below likewise takes anything but
            // "on" as off.
            options.pal = next() == "pal";
        } else if (arg == "--audio") {
            options.audio = next() == "on";
        } else if (arg == "--versions") {
            const std::string value = next();
            const size_t second = value.find(',');
            // A missing first comma carries through as npos, so the one test below catches both.
            // In "300,2,3" the commas are at 3 and 5, and the numbers are read from 0, 4 and 6.
            const size_t third = second == std::string::npos ? second : value.find(',', second + 1);
            if (third == std::string::npos) {
                fail("--versions takes F,C,M");
            }
            options.fpga = uint16_t(std::strtoul(value.c_str(), nullptr, 0));
            options.ioCode = uint16_t(std::strtoul(value.c_str() + second + 1, nullptr, 0));
            options.ioMenu = uint16_t(std::strtoul(value.c_str() + third + 1, nullptr, 0));
        } else if (arg == "--kind") {
            options.kind = uint8_t(number());
        } else if (arg == "--ack") {
            options.ack = true;
        } else if (arg == "--reason") {
            options.reason = uint8_t(number());
        } else if (arg == "--alarm-time") {
            options.alarmTime = number();
        } else if (arg == "--read-pointer") {
            if (!ParseTwo(next(), '.', a, b)) {
                fail("--read-pointer takes B.P");
            }
            options.readPointerByte = uint8_t(a), options.readPosition = b;
        } else if (arg == "--camera-mask") {
            options.cameraMask = uint16_t(number());
        } else if (arg == "--reason-word") {
            options.reasonWord = number();
        } else if (arg == "--layout") {
            // Any number but 1 means layout 2.
            options.layout = number() == 1 ? 1 : 2;
        } else if (arg == "--image-quality") {
            options.imageQuality = uint8_t(number());
        } else if (arg == "--images") {
            options.images = number();
        } else if (arg == "--send-102-1") {
            options.send1021 = true;
        } else if (arg == "--short") {
            const std::string value = next();
            const size_t equals = value.find('=');
            const int code = unitsim::ClassType(value.substr(0, equals));
            if (equals == std::string::npos || code < 0) {
                fail("--short takes C/T=N");
            }
            options.shortReplies[code] = size_t(std::atol(value.c_str() + equals + 1));
        } else if (arg == "--words-past-body") {
            options.wordsPastBody = true;
        } else if (unitsim::TakeMisbehaviourOption(arg, next, options.misbehaviour)) {
        } else if (arg == "--help") {
            std::fputs(kUsage, stdout);
            std::fputs(unitsim::kMisbehaviourUsage, stdout);
            return 0;
        } else {
            fail("unknown option " + arg);
        }
    }
    // Checked after all options are read, so --help works without a recording.
    if (options.recording.empty()) {
        fail("--recording is needed");
    }
    return MobileUnit(std::move(options)).Run();
}
