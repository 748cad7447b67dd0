// Fuzz entry point for the unit packet reader. The first input byte picks the stream (replies
// or a viewer's commands); the rest is what the unit sends. Checks that the packets and flags
// handed on do not depend on how TCP cut the bytes, that no packet is over its class's cap, and
// that a flush in the middle never makes the reader fail.
#include "readerctl/unitlink/UnitPacketReader.h"
#include "fuzz/FuzzChecks.h"
#include "tests/readerctl/SeamFakes.h"

#include "platform/win/Warning.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>
#include <string>
#include <vector>

namespace {

using mor::readerctl::UnitPacketReader;
using mor::readerctl::UnitPacketSink;
using mor::readerctl::UnitPacketStream;

struct Sink : mor::readerctl::FakeUnitPacketSink {
    std::vector<std::vector<uint8_t>> items;
    void GenericEvent(int16_t number, uint8_t value) override {
        items.push_back({0xE0, uint8_t(number), value});
    }
    void MessageDataReceived(uint8_t messageClass, uint8_t messageType,
                             const std::vector<uint8_t>& data) override {
        const mor::readerctl::UnitReplyAssembly assembly =
            UnitPacketReader::AssemblyOf(messageClass, messageType);
        if (data.size() > assembly.payloadCap) {
            fuzzcheck::Fail("a reply's payload beyond its cap");
        }
        std::vector<uint8_t> item{0xD0, messageClass, messageType};
        item.insert(item.end(), data.begin(), data.end());
        items.push_back(std::move(item));
    }
    void CommandReceived(const std::vector<uint8_t>& frame) override {
        constexpr size_t kHeader = UnitPacketReader::kHeaderBytes;
        if (frame.size() < kHeader || frame[0] != 0xFF || frame[1] != 0xFF ||
            frame.size() > kHeader + UnitPacketReader::CommandPayloadCap(frame[2], frame[3])) {
            fuzzcheck::Fail("a command frame of the wrong size or without its marker");
        }
        items.push_back(frame);
    }
};

std::vector<std::vector<uint8_t>> Run(UnitPacketStream stream, std::span<const uint8_t> bytes,
                                      size_t chunk, bool flush) {
    Sink sink;
    UnitPacketReader reader(sink, stream);
    for (size_t at = 0; at < bytes.size(); at += chunk) {
        reader.DataArrival(bytes.subspan(at, std::min(chunk, bytes.size() - at)));
        if (flush && bytes[at] % 5 == 0) {
            reader.FlushInputBuffers();
        }
    }
    return sink.items;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) {
        return 0;
    }
    mor::win::ScopedWarningHandler quiet([](std::string_view) {});
    const UnitPacketStream stream =
        (data[0] & 1) ? UnitPacketStream::Commands : UnitPacketStream::Replies;
    const std::span<const uint8_t> bytes(data + 1, size - 1);
    const auto whole = Run(stream, bytes, bytes.size() + 1, false);
    if (Run(stream, bytes, 1, false) != whole) {
        fuzzcheck::Fail("bytes fed one at a time read differently");
    }
    if (Run(stream, bytes, 1 + data[0] % 17, false) != whole) {
        fuzzcheck::Fail("bytes fed in chunks read differently");
    }
    Run(stream, bytes, 1 + data[0] % 11, true);
    return 0;
}
