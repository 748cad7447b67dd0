// recorder-unit: a simulated recorder unit on TCP, for tests and for trying the reader control
// without a unit. The options are listed by kUsage below.
//
// It answers the connection request (5/0) with the bytes given, the 2 MiB block request with
// that block of a raw recorded file as a 101/101 reply, and every other request with the reply
// packets of a hex file named after the request's class and type. As a mobile unit it plays a
// recorded file as its disk from where it is told (MobileDiskPlay.h). Every request goes to
// standard output as "<ms> request <hex>", and a protect, unprotect or erase also as the blocks
// it names ("<ms> erase blocks 100 to 101"). After each pass over its sockets it prints
// "at <bytes received> <bytes sent>", so a test knows when the unit has done all it will.
//
// Its clock is the steady clock, or with --virtual-time the time a test gives it on standard
// input ("time <ms>", answered "ok <ms>" once what fell due is sent), so that what it does
// over time (dripping) runs on the test's time.
// Standard input also takes "close" and "reset" (end the connection now), "silent" and "answer"
// (--silent-after), "announce" and "quit".
// The end of standard input does not end it: "quit", SIGTERM or SIGINT do (UnitInput.h).
// On the network beside its link it answers discovery and announces itself (Discovery.h).

#include "AlarmCallIn.h"
#include "DiskServing.h"
#include "MobileDiskPlay.h"
#include "SearchPages.h"
#include "platform/base/StreamAssembler.h"
#include "tools/recorder-unit/Discovery.h"
#include "tools/unit-sim/HexText.h"
#include "tools/unit-sim/LiveImages.h"
#include "tools/unit-sim/PacketWriter.h"
#include "tools/unit-sim/UnitInput.h"
#include "tools/unit-sim/UnitPacket.h"
#include "tools/unit-sim/UnitSockets.h"
#include "tools/unit-sim/WireText.h"

#include <arpa/inet.h>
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
#include <deque>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <memory>
#include <optional>
#include <span>
#include <sstream>
#include <string>
#include <vector>

namespace {

// Printed by --help and after most option errors. The misbehaviour and discovery options have
// texts of their own, which only --help adds.
constexpr const char* kUsage =
    "usage: recorder-unit [--listen ADDR:PORT] [--connect-reply HEX|none] [--recording FILE]\n"
    "                     [--disk-map] [--live FILE | --mobile-disk FILE]\n"
    "                     [--search-pages DIR] [--replies DIR] [--reply C/T=FILE]\n"
    "                     [--virtual-time] [--no-discovery] [other options below...]\n"
    "                     [misbehaviour...]\n"
    "\n"
    "It serves one client at a time on its TCP port: a second connection ends the first.\n"
    "Beside it, it answers the discovery question on UDP port 1024 of every address, which\n"
    "every recorder-unit of the machine shares: a second simulator on one machine answers\n"
    "the same questions, and may take those meant for the first, unless it is started with\n"
    "--no-discovery (or --discovery with another port).\n"
    "\n"
    "  --listen ADDR:PORT    where to listen (127.0.0.1:1024); port 0 takes a free port.\n"
    "                        The first line printed is \"listening <port>\"\n"
    "  --connect-reply HEX   payload of the 105/0 reply to a connection request (01 00 00);\n"
    "                        @FILE: the payload in a hex file; none: no answer\n"
    "  --recording FILE      a raw recorded file: request 104 gets its block as 101/101\n"
    "  --disk-map            the disk map request (0/0) gets the recording's mini headers\n"
    "                        as 100/0\n"
    "  --served-blocks FILE  every block served is appended to FILE (emptied at the start)\n"
    "  --block-flags N       the flags byte at the head of each 101/101 block (0): bits 0\n"
    "                        and 1 tell the disk view the disk holds new data\n"
    "  --replies DIR         other requests get the packets of DIR/<class>-<type>.hex\n"
    "                        (hex text, blanks ignored, # to the end of a line a comment;\n"
    "                        a missing file: no answer)\n"
    "  --reply C/T=FILE      a request of class C type T gets the packets of FILE instead\n"
    "  --delay C/T=MS        the replies to a request of class C type T go out MS later,\n"
    "                        and every reply after them waits too (a unit busy erasing)\n"
    "  --virtual-time        the clock moves only by \"time <ms>\" lines on standard input\n"
    "  --live FILE           serve a raw recorded file live (sample-recording --cameras 16):\n"
    "                        image requests (1/0, 1/1) get its fields one after another as\n"
    "                        101/0 in the header form of the kind the connection reply\n"
    "                        names, with the field's till text after its picture, or for\n"
    "                        a mobile unit ('@') as 101/102 with its mu-law;\n"
    "                        audio requests (11/0) get 111/0, camera titles (0/1) 100/1;\n"
    "                        the read-pointer request (1/102, of kind 0 1/2) puts play at\n"
    "                        that block and field, unanswered\n"
    "  --upper-cameras       with --live: a unit of 32 cameras, each field of cameras 1-16\n"
    "                        served again right after it as the camera 16 higher\n"
    "  --served-audio FILE   with --live: write every mu-law byte served to FILE\n"
    "  --served-fields FILE  with --live: write every field served to FILE, a line each:\n"
    "                        its camera, a space, its bytes in hex as the block holds them\n"
    "  --camera-title N=TEXT with --live: camera N's title in the titles reply (CAM 01 ..);\n"
    "                        its first 16 characters. Texts of the command line are UTF-8\n"
    "                        and go out in code page 1252\n"
    "  --image-quality N     with --live, a mobile unit: the quality its image trailers give\n"
    "                        (2); their vehicle is that of --vehicle (\"VAN 1\")\n"
    "  --search-pages DIR    the search (0/4, 0/104) gets DIR/page-0.hex, each more-results\n"
    "                        request (0/5) the next page (an empty page past the last); the\n"
    "                        progress query (0/6) 100/6 with 25, 50, .. 100, or a cancel\n"
    "  --call-in ADDR:PORT   a recorder with an alarm: call the monitor there from the\n"
    "                        listen address, then serve its call-back (see AlarmCallIn.h)\n"
    "  --alarm-info FILE     with --call-in: the alarm information (106/0) as hex; a --reply\n"
    "                        for a request of the call-back answers it in place of the call\n"
    "  --mobile-disk FILE    a mobile unit ('@': the connection reply 01 00 00 40 unless\n"
    "                        given) playing a raw recorded file as its disk: the disk map\n"
    "                        request (9/1) gets a 17-byte record a block as 109/1; the\n"
    "                        read-pointer request (1/102) puts play at that block and field;\n"
    "                        each image request (1/0, 1/1) gets the next or previous field\n"
    "                        in recorded order as 101/102 with its block number; past the\n"
    "                        end 102/4 (the played span is over). Titles, audio and\n"
    "                        --served-fields as with --live\n"
    "  --span-images N       with --mobile-disk: after N images from a read-pointer request\n"
    "                        the span is over (102/4); 0: the recording's end only (0)\n"
    "\n"
    "Standard input takes \"close\", \"reset\", \"silent\", \"answer\" (both: see\n"
    "--silent-after), \"announce\" and \"quit\". The end of standard input does not end the\n"
    "unit, so it may run in the background with nothing on it: \"quit\", SIGTERM or Ctrl-C\n"
    "ends it.\n";

using Clock = std::chrono::steady_clock;
using Bytes = std::vector<uint8_t>;

// What the command line asks for: main fills it in and then moves it into the RecorderUnit. An
// empty path or text means that the option was not given, and the code tests for just that before
// it uses one.
struct Options {
    std::string address = "127.0.0.1";
    int port = 1024;
    // No value means the connection request is left unanswered. The fourth byte, when there is
    // one, is the unit kind that the live images and the alarm call go by; these three bytes have
    // none, which counts as kind 0.
    std::optional<Bytes> connectReply = Bytes{1, 0, 0};
    std::filesystem::path recording;
    bool diskMap = false;
    // Goes out as the fifth byte of each 101/101 payload, between the block number and the block.
    uint8_t blockFlags = 0;
    std::filesystem::path servedBlocks;
    std::filesystem::path replies;
    // Files for single requests, by class * 256 + type; before the replies folder.
    std::map<int, std::filesystem::path> replyFiles;
    // How long the unit works on a request before it answers, by class * 256 + type.
    std::map<int, uint64_t> delays;
    bool virtualTime = false;
    // Set by --live and --mobile-disk alike; mobileDisk tells which of the two it was.
    std::filesystem::path live;
    // The live recording is also the mobile unit's disk, played in order.
    bool mobileDisk = false;
    uint64_t spanImages = 0;
    bool upperCameras = false;
    std::filesystem::path servedAudio;
    std::filesystem::path servedFields;
    uint8_t imageQuality = 2;
    // With --live: titles of the titles reply by camera from 0, in the unit's code page.
    std::map<uint8_t, std::string> cameraTitles;
    unitsim::Misbehaviour misbehaviour;
    recorderunit::DiscoveryOptions discovery;
    // Sends the unit's announcements again.
    std::function<int()> announce;
    std::filesystem::path searchPages;
    std::string callIn;
    // Read as a reply file is, its pieces joined into one payload. A file that cannot be read
    // gives an empty payload, which AlarmCallIn::Load then judges.
    std::filesystem::path alarmInfo;
};

using unitsim::BigEndian;
using unitsim::ClassType;
using unitsim::Hex;
using unitsim::Packet;
using unitsim::PacketsOfFile;
using unitsim::ParseHex;

// One client, one thread: Run polls, ReadClient cuts the bytes into frames, OnRequest logs each
// frame and queues what RepliesTo finds for it, and WriteDue sends what is due. Since nothing here
// runs at the same time as anything else, the members need no lock, but a step that blocks holds
// up the whole unit.
class RecorderUnit {
public:
    // m_options has to stay the first member: members are built in the order of their declaration,
    // and m_disk, m_writer and m_searchPages are built from it. The parameter itself is already
    // moved from by then, so they must read the member.
    explicit RecorderUnit(Options options)
        : m_options(std::move(options)), m_disk(m_options.recording, m_options.servedBlocks),
          m_writer(
              m_options.misbehaviour, [this] { return NowMs(); },
              [this](const std::string& line) {
                  std::printf("%llu %s\n", (unsigned long long)NowMs(), line.c_str());
              }),
          m_searchPages(m_options.searchPages, PacketsOfFile) {}

    int Run();

private:
    // With virtual time this is the last time given on standard input, 0 until the first;
    // otherwise the milliseconds since the unit was built. The writer gets its time from here too,
    // so log lines and due times agree.
    uint64_t NowMs() const {
        if (m_options.virtualTime) {
            return m_virtualMs;
        }
        return uint64_t(
            std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - m_start).count());
    }
    bool Listen();
    void Accept();
    void ReadClient();
    void OnRequest(const uint8_t* frame, size_t size);
    // The blocks a protect, unprotect or erase names, as "<ms> protect blocks A to B".
    void LogDiskOperation(uint8_t messageClass, uint8_t messageType, const uint8_t* payload,
                          size_t size);
    std::vector<Bytes> RepliesTo(uint8_t messageClass, uint8_t messageType, const uint8_t* payload,
                                 size_t size);
    void WriteDue();
    void EndClient(bool reset);
    bool RunCommand(const std::string& verb, std::istream& line);
    // Keeps the two totals it prints, so that Run can tell whether anything has moved since. The
    // flush matters to a test that reads the line through a pipe, where output is otherwise held
    // back.
    void Report() {
        m_reportedReceived = m_received;
        m_reportedSent = m_writer.Sent();
        std::printf("at %llu %llu\n", (unsigned long long)m_received,
                    (unsigned long long)m_writer.Sent());
        std::fflush(stdout);
    }

    Options m_options;
    // Has to be declared before m_play, which keeps a reference to it: members are destroyed in
    // reverse order, so the player goes first.
    std::unique_ptr<unitsim::LiveImages> m_live;
    std::unique_ptr<recorderunit::MobileDiskPlay> m_play;
    recorderunit::DiskServing m_disk;
    unitsim::PacketWriter m_writer;
    Clock::time_point m_start = Clock::now();
    // Moved by the "time" command and never backwards; read only with --virtual-time.
    uint64_t m_virtualMs = 0;
    int m_listen = -1;
    // -1 while nobody is connected; Accept and EndClient are the places that change it.
    int m_client = -1;
    // Made anew for each connection, so that half a frame left by one client is not joined to the
    // first bytes of the next.
    std::unique_ptr<mor::StreamAssembler> m_requests;
    // Counts over all connections; a new client does not set it back.
    uint64_t m_received = 0;
    uint64_t m_reportedReceived = 0;
    uint64_t m_reportedSent = 0;
    recorderunit::SearchPages m_searchPages;
    // Null without --call-in, which is how RepliesTo knows to pass it by.
    std::unique_ptr<recorderunit::AlarmCallIn> m_callIn;
};

bool RecorderUnit::Listen() {
    m_listen = unitsim::ListenOn(m_options.address, m_options.port, "recorder-unit");
    return m_listen >= 0;
}

// The newcomer replaces the client there was. The old one has to be ended before m_client and the
// writer take the new descriptor, because EndClient closes whatever m_client holds and stops the
// writer. When accept fails the present client stays. The socket is nonblocking because ReadClient
// reads until there is nothing left.
void RecorderUnit::Accept() {
    const int client = ::accept4(m_listen, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
    if (client < 0) {
        return;
    }
    if (m_client >= 0) {
        EndClient(false); // one viewer at a time: the newest
    }
    // Sends small replies at once instead of letting TCP hold them back to join them with later
    // ones.
    const int on = 1;
    ::setsockopt(client, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
    m_client = client;
    m_writer.Start(client);
    // A frame is an 8-byte head and its payload. The head starts with FF FF, then class and type,
    // and its last four bytes give the payload length, most significant first: FF FF 05 00 00 00
    // 00 03 announces 8 + 3 = 11 bytes. After a head without the sync bytes the assembler looks
    // for the next FF FF.
    m_requests = std::make_unique<mor::StreamAssembler>(
        mor::StreamAssembler::Options{8,
                                      8 + 1024 * 1024,
                                      mor::StreamAssembler::BadHeaderPolicy::SkipToSync,
                                      {std::byte{0xFF}, std::byte{0xFF}}},
        [](std::span<const std::byte> header, uint64_t) -> mor::Result<size_t> {
            if (header[0] != std::byte{0xFF} || header[1] != std::byte{0xFF}) {
                return mor::MakeError("no sync");
            }
            return 8 + size_t(BigEndian(reinterpret_cast<const uint8_t*>(header.data()) + 4, 4));
        });
    std::printf("%llu connected\n", (unsigned long long)NowMs());
}

// Does nothing without a client, so callers need not know whether the connection has ended
// already. Socket, m_client and writer change together here, and other code should end a
// connection only through this method.
void RecorderUnit::EndClient(bool reset) {
    if (m_client < 0) {
        return;
    }
    if (reset) {
        // Lingering switched on with a time of 0 makes close drop unsent data and send a reset
        // instead of the orderly end.
        const linger hard{1, 0};
        ::setsockopt(m_client, SOL_SOCKET, SO_LINGER, &hard, sizeof hard);
    }
    ::close(m_client);
    m_client = -1;
    m_writer.Stop();
    std::printf("%llu %s\n", (unsigned long long)NowMs(), reset ? "reset" : "closed");
}

// Reads until the socket is empty, handling each whole frame as it comes. What a client sent
// before it closed is therefore handled before the close is seen. Replies are only queued here;
// WriteDue sends them.
void RecorderUnit::ReadClient() {
    uint8_t buffer[65536];
    for (;;) {
        const ssize_t got = ::read(m_client, buffer, sizeof buffer);
        if (got > 0) {
            m_received += uint64_t(got);
            m_requests->Feed(std::as_bytes(std::span(buffer, size_t(got))),
                             [this](std::span<const std::byte> frame, uint64_t) {
                                 OnRequest(reinterpret_cast<const uint8_t*>(frame.data()),
                                           frame.size());
                             });
            // Without a client there is no descriptor left to read, so the loop must not go round
            // again.
            if (m_client < 0) {
                return;
            }
            continue;
        }
        // A read of 0 bytes is the peer's orderly end, and an error other than these two ends the
        // connection as well. An empty socket or an interrupted read keeps it: poll reports the
        // socket again when there is more.
        if (got == 0 || (errno != EAGAIN && errno != EINTR)) {
            EndClient(false);
        }
        return;
    }
}

// Only writes the log line; whether the request is answered is up to RepliesTo.
void RecorderUnit::LogDiskOperation(uint8_t messageClass, uint8_t messageType,
                                    const uint8_t* payload, size_t size) {
    if (messageClass != 9) {
        return;
    }
    const char* name = messageType == 0    ? "protect"
                       : messageType == 6  ? "unprotect"
                       : messageType == 11 ? "erase"
                                           : nullptr;
    // The payload starts with the first and the last block, four bytes each: 00 00 00 64 00 00 00
    // 65 is logged as "blocks 100 to 101". A shorter payload gets no line of this kind, though its
    // "request" line is there.
    if (name != nullptr && size >= 8) {
        std::printf("%llu %s blocks %u to %u\n", (unsigned long long)NowMs(), name,
                    BigEndian(payload, 4), BigEndian(payload + 4, 4));
    } else if (messageType == 4) {
        std::printf("%llu erase disk\n", (unsigned long long)NowMs());
    }
}

// The frame comes with its 8-byte head. The length rule in Accept gives no frame fewer than 8
// bytes, which is what keeps the head reads and size - 8 within bounds.
void RecorderUnit::OnRequest(const uint8_t* frame, size_t size) {
    std::printf("%llu request %s\n", (unsigned long long)NowMs(), Hex(frame, size).c_str());
    // Out before any reply to it: a peer that has the reply also finds its request logged.
    std::fflush(stdout);
    const uint8_t messageClass = frame[2];
    const uint8_t messageType = frame[3];
    LogDiskOperation(messageClass, messageType, frame + 8, size - 8);
    // Class and type are joined into one key, the same way as main stores it: 9/11 is 9 * 256 + 11
    // = 2315.
    if (const auto delay = m_options.delays.find(messageClass * 256 + messageType);
        delay != m_options.delays.end()) {
        // Has to come before the replies are queued, so that the wait covers these replies and not
        // just later ones.
        m_writer.HoldFor(delay->second);
    }
    m_writer.QueueReplies(messageClass * 256 + messageType,
                          RepliesTo(messageClass, messageType, frame + 8, size - 8));
}

// Finds the answer by asking one source after another, and the first that takes the request wins:
// connection reply, disk map, block, alarm call-back, search pages, mobile disk, live images and
// at last the reply files. An empty list means no answer. The order is part of the behaviour, as
// several sources know the same requests: 0/4, for example, is a search only when a page folder
// was given.
std::vector<Bytes> RecorderUnit::RepliesTo(uint8_t messageClass, uint8_t messageType,
                                           const uint8_t* payload, size_t size) {
    if (messageClass == 5 && messageType == 0) {
        if (!m_options.connectReply) {
            std::printf("%llu silent\n", (unsigned long long)NowMs());
            return {};
        }
        return {Packet(105, 0, *m_options.connectReply)};
    }
    if (messageClass == 0 && messageType == 0 && m_options.diskMap) {
        return {Packet(100, 0, m_disk.DiskMap())};
    }
    // Three requests ask for a block: 1/3, 1/103 and 10/2. Without a recording they go on to the
    // sources below like any other request.
    const bool blockRequest = (messageClass == 1 && (messageType == 3 || messageType == 103)) ||
                              (messageClass == 10 && messageType == 2);
    if (blockRequest && !m_options.recording.empty()) {
        // 1/3 names the block in two bytes, the others in four, so 00 64 in a 1/3 and 00 00 00 64
        // in a 1/103 both mean block 100. A payload too short for its number asks for block 0.
        const uint32_t block = messageType == 3 && size >= 2 ? BigEndian(payload, 2)
                               : size >= 4                   ? BigEndian(payload, 4)
                                                             : 0;
        if (std::optional<Bytes> data = m_disk.Block(block)) {
            Bytes head;
            // The reply repeats the number the client asked for, even when the block was found by
            // its place in the file. Number, flags and block make 4 + 1 + 2097152 = 2097157 bytes
            // of payload.
            unitsim::PutBigEndian(head, block, 4);
            head.push_back(m_options.blockFlags);
            head.insert(head.end(), data->begin(), data->end());
            return {Packet(101, 101, head)};
        }
        // Logged and left unanswered; the reply files are not tried for it.
        std::printf("%llu no block %u\n", (unsigned long long)NowMs(), block);
        return {};
    }
    // A --reply for this request keeps the alarm call-back from answering. The other sources below
    // do not look at it and still come before the file.
    const bool replyGiven = m_options.replyFiles.contains(messageClass * 256 + messageType);
    if (m_callIn && !replyGiven) {
        if (auto replies = m_callIn->RepliesTo(messageClass, messageType, payload, size)) {
            return std::move(*replies);
        }
    }
    if (!m_options.searchPages.empty()) {
        if (auto pages = m_searchPages.RepliesTo(messageClass, messageType, payload, size)) {
            return *pages;
        }
    }
    // Asked before the live images, which are there as well with --mobile-disk: play takes the
    // disk map, the read pointer and the image requests, and whatever it declines, such as titles
    // and audio, goes on to m_live.
    if (m_play) {
        if (auto packets = m_play->RepliesTo(messageClass, messageType, payload, size)) {
            return std::move(*packets);
        }
    }
    if (m_live) {
        // The reference keeps the temporary alive to the end of this block, so reply stays valid
        // in the lines below whether or not there is a connection reply.
        const Bytes& reply = m_options.connectReply ? *m_options.connectReply : Bytes{};
        // A reply of fewer than four bytes, like the preset 01 00 00, names no kind and counts as
        // 0.
        const uint8_t kind = reply.size() > 3 ? reply[3] : 0;
        if (auto packets = m_live->RepliesTo(messageClass, messageType, payload, size, kind)) {
            return std::move(*packets);
        }
    }
    const auto single = m_options.replyFiles.find(messageClass * 256 + messageType);
    // Needed beside the open below: with neither a single file nor a folder, the path would be a
    // bare name such as "1-0.hex" and could pick up a file of the working directory.
    const bool hasFile = single != m_options.replyFiles.end() || !m_options.replies.empty();
    const std::filesystem::path file =
        single != m_options.replyFiles.end()
            ? single->second
            : m_options.replies /
                  (std::to_string(messageClass) + "-" + std::to_string(messageType) + ".hex");
    // Opened only to see whether it is there. A missing file is an ordinary "no reply", while one
    // that is there but does not parse is logged as a bad file.
    std::ifstream in(file);
    if (!hasFile || !in) {
        std::printf("%llu no reply\n", (unsigned long long)NowMs());
        return {};
    }
    std::optional<std::vector<Bytes>> packets = PacketsOfFile(file);
    if (!packets) {
        std::printf("%llu bad reply file %s\n", (unsigned long long)NowMs(), file.c_str());
        return {};
    }
    return *packets;
}

// The writer does not close the socket itself but says that the connection should end and how.
// Closing it through EndClient keeps m_client in step.
void RecorderUnit::WriteDue() {
    const unitsim::PacketWriter::End end = m_writer.WriteDue();
    if (end != unitsim::PacketWriter::End::None) {
        EndClient(end == unitsim::PacketWriter::End::Reset);
    }
}

// Returns false for "quit" alone, which ends the loop in Run. A verb it does not know is passed
// over in silence.
bool RecorderUnit::RunCommand(const std::string& verb, std::istream& line) {
    if (verb == "time") {
        uint64_t ms = 0;
        line >> ms;
        // An earlier time leaves the clock where it is: after "time 500", "time 300" keeps 500 and
        // is still answered "ok 300".
        m_virtualMs = std::max(m_virtualMs, ms);
        // First what fell due is written, then the totals, and "ok" last, so whoever waits for
        // "ok" has the effects of the new time behind it.
        WriteDue();
        Report();
        std::printf("ok %llu\n", (unsigned long long)ms);
    } else if (verb == "close" || verb == "reset") {
        if (m_client >= 0) {
            ReadClient(); // what came is taken, so a close is a close, not a reset
        }
        // ReadClient may have ended the connection already when the peer had closed it; this call
        // then does nothing.
        EndClient(verb == "reset");
    } else if (verb == "silent") {
        m_writer.GoSilent();
    } else if (verb == "answer") {
        // Late answers that are to go out are written now, not on the next pass.
        if (m_writer.AnswerLate()) {
            WriteDue();
        }
    } else if (verb == "announce" && m_options.announce) {
        m_options.announce();
    } else if (verb == "quit") {
        return false;
    }
    return true;
}

// Sets the unit up and then loops until "quit" or another end that UnitInput reports. The result
// is the exit code of the program: 0 after such an end, 1 when listening or poll fails, 2 when a
// file or the alarm call named by an option cannot be used.
int RecorderUnit::Run() {
    // Loaded before the port is opened, so a client cannot get in while the recording is not
    // ready, and a bad file ends the unit before it listens.
    if (!m_options.live.empty()) {
        std::string why;
        m_live = unitsim::LiveImages::Load(m_options.live, why);
        if (!m_live) {
            std::fprintf(stderr, "recorder-unit: --live: %s\n", why.c_str());
            return 2;
        }
        if (m_options.upperCameras) {
            m_live->AddUpperCameras();
        }
        if (!m_options.servedAudio.empty() && !m_live->SetServedAudioFile(m_options.servedAudio)) {
            std::fprintf(stderr, "recorder-unit: cannot write %s\n", m_options.servedAudio.c_str());
            return 2;
        }
        if (!m_options.servedFields.empty() &&
            !m_live->SetServedFieldsFile(m_options.servedFields)) {
            std::fprintf(stderr, "recorder-unit: cannot write %s\n",
                         m_options.servedFields.c_str());
            return 2;
        }
        const std::string& vehicle = m_options.discovery.vehicleId;
        // The vehicle is the one the discovery options announce; only the trailers of the images
        // fall back to "VAN 1", the announcement does not.
        m_live->SetVehicle(vehicle.empty() ? "VAN 1" : vehicle, m_options.imageQuality);
        for (const auto& [camera, title] : m_options.cameraTitles) {
            m_live->SetCameraTitle(camera, title);
        }
        if (m_options.mobileDisk) {
            // Plays the fields of m_live and has no copy of them, so m_live must not be replaced
            // after this.
            m_play = std::make_unique<recorderunit::MobileDiskPlay>(*m_live, m_options.spanImages);
        }
    }
    if (!Listen()) {
        return 1;
    }
    // Comes after Listen because the monitor calls back on the listening port, which has to be
    // open by the time it does.
    if (!m_options.callIn.empty()) {
        m_callIn = std::make_unique<recorderunit::AlarmCallIn>();
        if (m_options.connectReply && m_options.connectReply->size() > 3) {
            m_callIn->SetUnitKind((*m_options.connectReply)[3]);
        }
        std::optional<std::vector<Bytes>> info = PacketsOfFile(m_options.alarmInfo);
        Bytes payload;
        // PacketsOfFile gives the file in pieces, and the alarm information is all of them put
        // together in order.
        for (const Bytes& piece : info.value_or(std::vector<Bytes>{})) {
            payload.insert(payload.end(), piece.begin(), piece.end());
        }
        std::string why;
        // Call is tried only when Load has accepted the payload; either of them leaves its reason
        // in why.
        if (!m_callIn->Load(payload, why) ||
            !m_callIn->Call(m_options.address, m_options.callIn, why)) {
            std::fprintf(stderr, "recorder-unit: --call-in: %s\n", why.c_str());
            return 2;
        }
        std::printf("%llu called %s\n", (unsigned long long)NowMs(), m_options.callIn.c_str());
    }
    unitsim::UnitInput input("recorder-unit");
    const auto onLine = unitsim::ByVerb(
        [this](const std::string& verb, std::istream& line) { return RunCommand(verb, line); });
    for (;;) {
        // Built anew on each pass, as the client may have come or gone: the listening socket is at
        // 0, the client next if there is one, and the descriptors of the input after that.
        std::vector<pollfd> fds{{m_listen, POLLIN, 0}};
        // Equals inputAt below when there is no client, and that is how the read further down
        // knows that the entry at this index is not a client's.
        const size_t clientAt = fds.size();
        if (m_client >= 0) {
            // Writable is asked only while a write is due, or poll would spin on a drip.
            const bool due = m_writer.WriteWanted();
            fds.push_back({m_client, short(POLLIN | (due ? POLLOUT : 0)), 0});
        }
        const size_t inputAt = fds.size();
        input.AddFds(fds);
        // The writer's wait is how the loop wakes for a reply that falls due later. With virtual
        // time it is told so, as only a "time" line moves the clock then.
        const int timeoutMs = input.TimeoutMs(m_writer.WaitMs(m_options.virtualTime));
        // A signal that interrupts poll is no failure: no entry has events then, and the input
        // still gets its turn below.
        if (::poll(fds.data(), fds.size(), timeoutMs) < 0 && errno != EINTR) {
            return 1;
        }
        if (fds[0].revents & POLLIN) {
            Accept();
        }
        // The connection first: a request sent before a command to the unit is taken before it.
        if (m_client >= 0 && clientAt < inputAt && fds[clientAt].revents) {
            // When Accept has just replaced the client, the event belonged to the old one. Reading
            // the new socket does no harm, since a nonblocking read with nothing there returns at
            // once.
            ReadClient();
        }
        if (!input.Take(fds, inputAt, onLine)) {
            break;
        }
        // Comes after the reads and the commands, so replies queued in this pass can still leave
        // in it, and the totals below include them.
        WriteDue();
        // Nothing is printed for a pass that moved no bytes, so the "at" lines come only with
        // traffic or a "time" command.
        if (m_received != m_reportedReceived || m_writer.Sent() != m_reportedSent) {
            Report();
        }
        // Lines such as "connected" and "closed" do not flush by themselves; they have to be out
        // before poll may sleep for long.
        std::fflush(stdout);
    }
    // A client still connected at the end gets an orderly close and the log its line.
    EndClient(false);
    return 0;
}

} // namespace

// Reads the options, starts discovery, sends the first announcements and runs the unit. SIGPIPE is
// ignored so that a write to a connection the peer has closed returns an error instead of ending
// the process. A bad option ends the program with code 2 before any socket is opened.
int main(int argc, char** argv) {
    ::signal(SIGPIPE, SIG_IGN);
    Options options;
    // Remembers that the option was there, since the value alone cannot tell "none" or the preset
    // bytes from a choice left open; the mobile disk's own reply below depends on it.
    bool connectReplyGiven = false;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        // Takes the argument after the option and moves i past it, so an option must call it
        // exactly once for each value. It does not return when there is none.
        auto next = [&]() -> std::string {
            if (i + 1 >= argc) {
                std::fprintf(stderr, "recorder-unit: %s needs a value\n%s", arg.c_str(), kUsage);
                std::exit(2);
            }
            return argv[++i];
        };
        if (arg == "--listen") {
            const std::string value = next();
            // The last colon parts address and port. With no colon substr takes the whole value,
            // and the port is 1024.
            const size_t colon = value.rfind(':');
            options.address = value.substr(0, colon);
            options.port = colon == std::string::npos ? 1024 : std::atoi(value.c_str() + colon + 1);
        } else if (arg == "--connect-reply") {
            std::string value = next();
            // The text of the file takes the place of the value and goes through the same hex
            // parser as text from the command line.
            if (value.size() > 1 && value[0] == '@') {
                std::ifstream in(value.substr(1));
                if (!in) {
                    std::fprintf(stderr, "recorder-unit: cannot read %s\n", value.c_str() + 1);
                    return 2;
                }
                value.assign(std::istreambuf_iterator<char>(in), {});
            }
            connectReplyGiven = true;
            // Both "none" and bad hex leave no value, so the test that follows has to look at the
            // text again to tell them apart.
            options.connectReply = value == "none" ? std::nullopt : ParseHex(value);
            if (value != "none" && !options.connectReply) {
                std::fprintf(stderr, "recorder-unit: bad hex %s\n", value.c_str());
                return 2;
            }
        } else if (arg == "--recording") {
            options.recording = next();
        } else if (arg == "--disk-map") {
            options.diskMap = true;
        } else if (arg == "--served-blocks") {
            options.servedBlocks = next();
        } else if (arg == "--replies") {
            options.replies = next();
        } else if (arg == "--reply") {
            const std::string value = next();
            // The first equals sign counts, so the file name may hold others. Without one substr
            // passes the whole value on, and "1/102" alone would look like a good code; that is
            // why npos is tested as well.
            const size_t equals = value.find('=');
            const int code = ClassType(value.substr(0, equals));
            if (equals == std::string::npos || code < 0) {
                std::fprintf(stderr, "recorder-unit: --reply takes C/T=FILE\n%s", kUsage);
                return 2;
            }
            // A second --reply for the same request replaces the first.
            options.replyFiles[code] = value.substr(equals + 1);
        } else if (arg == "--delay") {
            const std::string value = next();
            const size_t equals = value.find('=');
            const int code = ClassType(value.substr(0, equals));
            if (equals == std::string::npos || code < 0) {
                std::fprintf(stderr, "recorder-unit: --delay takes C/T=MS\n%s", kUsage);
                return 2;
            }
            // Text that does not start with a number gives 0, which is no delay.
            options.delays[code] = std::strtoull(value.c_str() + equals + 1, nullptr, 10);
        } else if (arg == "--live" || arg == "--mobile-disk") {
            // Both options fill the same field, so a second one of either kind is refused instead
            // of quietly replacing the first recording.
            if (!options.live.empty()) {
                std::fprintf(stderr,
                             "recorder-unit: one recording: --live or --mobile-disk, once\n");
                return 2;
            }
            options.live = next();
            options.mobileDisk = arg == "--mobile-disk";
        } else if (arg == "--span-images") {
            options.spanImages = std::strtoull(next().c_str(), nullptr, 10);
        } else if (arg == "--upper-cameras") {
            options.upperCameras = true;
        } else if (arg == "--served-audio") {
            options.servedAudio = next();
        } else if (arg == "--served-fields") {
            options.servedFields = next();
        } else if (arg == "--block-flags") {
            // Only the low eight bits are kept: 257 becomes 1.
            options.blockFlags = uint8_t(std::atoi(next().c_str()));
        } else if (arg == "--image-quality") {
            options.imageQuality = uint8_t(std::atoi(next().c_str()));
        } else if (arg == "--camera-title") {
            const std::string value = next();
            const size_t equals = value.find('=');
            const int camera = std::atoi(value.substr(0, equals).c_str());
            // Set beforehand for a missing equals sign or a camera out of range, the cases in
            // which WireText is not called.
            std::string error = "--camera-title takes N=TEXT, N from 1 to 32";
            const std::optional<std::string> title =
                equals == std::string::npos || camera < 1 || camera > 32
                    ? std::nullopt
                    : unitsim::WireText(arg, value.substr(equals + 1), error);
            if (!title) {
                std::fprintf(stderr, "recorder-unit: %s\n%s", error.c_str(), kUsage);
                return 2;
            }
            // Cameras count from 1 on the command line and from 0 in the map: "--camera-title
            // 1=Door" is stored under 0.
            options.cameraTitles[uint8_t(camera - 1)] = *title;
        } else if (arg == "--search-pages") {
            options.searchPages = next();
        } else if (arg == "--virtual-time") {
            options.virtualTime = true;
        } else if (unitsim::TakeMisbehaviourOption(arg, next, options.misbehaviour)) {
        } else if (arg == "--call-in") {
            options.callIn = next();
        } else if (arg == "--alarm-info") {
            options.alarmInfo = next();
        } else if (std::string error; recorderunit::TakeDiscoveryOption(arg, next, ParseHex,
                                                                        options.discovery, error)) {
            // The option was one of discovery's, but its value was bad. The message is tested
            // apart from the result, as the function returns true for a known option either way.
            if (!error.empty()) {
                std::fprintf(stderr, "recorder-unit: %s\n%s", error.c_str(), kUsage);
                return 2;
            }
        } else if (arg == "--help") {
            std::fputs(kUsage, stdout);
            std::fputs(unitsim::kMisbehaviourUsage, stdout);
            std::fputs(recorderunit::kDiscoveryUsage, stdout);
            return 0;
        } else {
            std::fprintf(stderr, "recorder-unit: unknown option %s\n%s", arg.c_str(), kUsage);
            return 2;
        }
    }
    // Done after all options are read, so that --connect-reply counts whether it stands before or
    // after --mobile-disk.
    if (options.mobileDisk && !connectReplyGiven) {
        options.connectReply = Bytes{1, 0, 0, '@'};
    }
    // Set after the loop for the same reason; an address put in earlier could miss a later
    // --listen.
    options.discovery.address = options.address;
    // Works on its own copy of the options. It has to outlive the RecorderUnit, whose announce
    // function refers to it; the unit below is a temporary and is gone before this object is
    // destroyed.
    recorderunit::Discovery discovery(options.discovery);
    // Not fatal: the port may be in use by another program, and the TCP side does not need it.
    if (!discovery.Start()) {
        std::fprintf(stderr, "recorder-unit: going on without answering discovery\n");
    }
    options.announce = [&discovery] { return discovery.Announce(); };
    // The first announcements leave before Run opens the listening port; later ones come from the
    // "announce" command.
    discovery.Announce();
    return RecorderUnit(std::move(options)).Run();
}
