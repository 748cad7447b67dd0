// Fuzz entry point for server mode serving a damaged recording to a viewer on loopback. A raw
// file of two blocks (fields made by the codec) is damaged by the input's patches, served, and
// the input's requests are handed to the server as its socket holder hands them over; a viewer
// collects every byte sent. The input: a first byte (its count of patches modulo 9; bit 7: the
// disk map came from a clip), 4 bytes a patch (where: bit 0 the block, bit 1 the first 64 KiB of
// the block rather than its block information; a 16-bit offset; the byte written), then the
// requests, each a length byte (modulo 16) and that many bytes.
//
// What the server promises: a request it does not know, or cannot read, is answered with
// nothing; a known one with its own reply and nothing else; a field sent is the file's bytes at
// that field's place in its block, wholly inside that place and before the block information,
// numbered as the position the server keeps; a field it cannot serve sends nothing and closes
// the file, and no field is sent while the file is closed.
#include "fuzz/DamagedRecording.h"
#include "fuzz/FuzzChecks.h"
#include "fuzz/QtForms.h"
#include "readerctl/FakeControlContext.h"
#include "support/LoopbackAddress.h"

#include "platform/codec/kelvadi.h"
#include "platform/vb/VbWinsock.h"
#include "readerctl/core/OwnedState.h"
#include "readerctl/core/SharedTables.h"
#include "readerctl/unitlink/ServerMode.h"
#include "readerctl/unitlink/UnitLink.h"
#include "readerctl/unitlink/UnitPacketReader.h"

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <fstream>
#include <memory>
#include <span>
#include <string>
#include <vector>

using fuzzcheck::Require;
using namespace mor::readerctl;

namespace {

using fuzzcheck::Bytes;

constexpr auto kDeadline = std::chrono::seconds(30);
constexpr size_t kBlockBytes = kelvadi::kBlockBytes;
// The status request: its reply of 10 bytes closes what the request before it was answered.
const Bytes kFence{0xFF, 0xFF, 5, 1, 0, 0, 0, 0};
const Bytes kFenceReply{0xFF, 0xFF, 105, 1, 0, 0, 0, 2, 1, 0};

// Whole packets (8-byte header and the length it gives) from `at` on; false while one is cut.
bool Packets(const Bytes& stream, size_t at, std::vector<Bytes>& packets) {
    packets.clear();
    while (at < stream.size()) {
        if (stream.size() - at < 8) {
            return false;
        }
        const size_t length = 8 + size_t(kelvadi::be32(stream.data() + at + 4));
        if (stream.size() - at < length) {
            return false;
        }
        packets.emplace_back(stream.begin() + std::ptrdiff_t(at),
                             stream.begin() + std::ptrdiff_t(at + length));
        at += length;
    }
    return true;
}

// The field reply against the file: the bytes of field h of block b at its place.
void CheckField(const Bytes& file, const Bytes& reply, const ServerMode& server) {
    Require(reply.size() >= ServerMode::kFieldReplyHeader && reply[2] == 101 && reply[3] == 0,
            "a field request answered with another reply");
    const size_t length = reply.size() - ServerMode::kFieldReplyHeader;
    Require(kelvadi::be32(reply.data() + 4) == length + 9, "a field reply's length is wrong");
    const int32_t block = kelvadi::be16(reply.data() + 10);
    const int32_t h = reply[9];
    Require(block == server.CurrentBlockNumber() && h == server.CurrentFieldIndex(),
            "the field sent is not the one at the server's position");
    const fuzzcheck::FieldPlace place = fuzzcheck::PlaceOfField(file, block, h);
    const uint64_t first = place.first;
    const uint64_t end = std::min<uint64_t>(place.next, kelvadi::kBlockInfoOffset);
    const std::span<const uint8_t> bytes(file.data() + size_t(block) * kBlockBytes, kBlockBytes);
    Require(length > 0 && first + length <= end,
            "a field sent runs past its place or into the block information");
    Require(std::equal(reply.begin() + ServerMode::kFieldReplyHeader, reply.end(),
                       bytes.begin() + std::ptrdiff_t(first)),
            "the field sent is not the file's bytes at its place");
}

// What a known request other than a field step is answered with.
void CheckReply(const RemoteRequest& request, const std::vector<Bytes>& got, uint8_t connectStatus,
                bool clipMap) {
    Bytes expected;
    switch (request.code) {
    case 101:
        if (clipMap) {
            expected = UnitPacketHeader(100, 0, uint32_t(Tables().DiskMapBytes.size()));
            expected.insert(expected.end(), Tables().DiskMapBytes.begin(),
                            Tables().DiskMapBytes.end());
        }
        break;
    case 102:
        expected = FrameUnitPacket(100, 1, Bytes(256, 0));
        break;
    case 104:
        expected = UnitPacketHeader(101, 1, uint32_t(ServerMode::kBlockReplyPayload));
        expected.resize(expected.size() + ServerMode::kBlockReplyPayload, 0);
        break;
    case 118:
        if (connectStatus == 0 || connectStatus == 1 || connectStatus == 10) {
            expected = FrameUnitPacket(105, 0, Bytes{1, 2, 2});
        }
        break;
    case 119:
        expected = kFenceReply;
        break;
    case 133:
        expected = UnitPacketHeader(106, 0, 0);
        break;
    default:
        fuzzcheck::Fail("a reply asked for that the server does not have");
    }
    Bytes all;
    for (const Bytes& packet : got) {
        all.insert(all.end(), packet.begin(), packet.end());
    }
    Require(all == expected, "a request answered with other bytes than its reply");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static fuzzcheck::QtForms forms("server-mode");
    static const std::string address = ProcessLoopbackAddress(3);
    static test::FakeControlContext& context = *new test::FakeControlContext;
    static UnitLink& link = *new UnitLink(context);
    mor::vb::VbWinsock::SetListenAddress(address);
    if (size == 0) {
        return 0;
    }
    // The file, damaged.
    size_t at = 0;
    const Bytes file = fuzzcheck::DamagedRecording(data, size, at);
    const bool sound = file == fuzzcheck::SoundRecording();
    const bool clipMap = (data[0] & 0x80) != 0;
    const auto path = forms.root() / "served.raw";
    {
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(file.data()), std::streamsize(file.size()));
        Require(out.good(), "the served file cannot be written");
    }
    Tables().DiskMapBytes = Bytes(48, 0x5A);
    SourceState source = context.Source();
    source.diskMap = clipMap ? DiskMapSource::Clip : DiskMapSource::UnitDisk;
    context.SetSource(source);

    // A server of its own for each input, and a viewer connected to it.
    auto server = std::make_unique<ServerMode>(context, link);
    bool connected = false;
    server->onViewerConnected = [&](const std::string&) { connected = true; };
    server->ServeFileToRemote(path.string());
    mor::vb::VbWinsock viewer;
    Bytes received;
    viewer.RemoteHost = address;
    viewer.RemotePort = ServerMode::kViewerPort;
    viewer.onDataArrival = [&](int32_t) {
        const Bytes got = viewer.GetData();
        received.insert(received.end(), got.begin(), got.end());
    };
    Require(viewer.Connect().number == 0, "the viewer cannot connect");
    Require(mor::afx::test::PumpUntil(
                [&] { return connected && viewer.State() == mor::vb::VbSocketState::Connected; },
                kDeadline),
            "the viewer was not connected within 30 s");

    uint8_t connectStatus = 0;
    while (at < size) {
        const size_t wanted = data[at++] % 16;
        const size_t length = std::min(wanted, size - at);
        const Bytes request(data + at, data + at + length);
        at += length;
        const bool wasOpen = server->FileOpen();
        const size_t before = received.size();
        server->HandleRemoteRequest(request);
        server->HandleRemoteRequest(kFence);
        std::vector<Bytes> got;
        Require(mor::afx::test::PumpUntil(
                    [&] {
                        return Packets(received, before, got) && !got.empty() &&
                               got.back() == kFenceReply;
                    },
                    kDeadline),
                "the status reply after a request did not come within 30 s");
        got.pop_back();
        const auto read = ReadRemoteRequest(request);
        if (!read.ok() || read.value().action == RemoteAction::None) {
            Require(got.empty(), "a request the server cannot read or does not know answered");
            continue;
        }
        const RemoteRequest& asked = read.value();
        if (asked.connectByte) {
            connectStatus = *asked.connectByte;
        }
        if (asked.action == RemoteAction::SendData) {
            CheckReply(asked, got, connectStatus, clipMap);
            continue;
        }
        // A field step.
        if (!wasOpen) {
            Require(got.empty() && !server->FileOpen(), "a field sent from no file");
            continue;
        }
        if (got.empty()) {
            Require(!sound, "a field of a sound file not served");
            Require(!server->FileOpen(), "a field not sent, yet the file stays open");
            continue;
        }
        Require(got.size() == 1 && server->FileOpen(), "a field step sent more than its field");
        CheckField(file, got.front(), *server);
    }
    viewer.Close();
    server.reset();
    return 0;
}
