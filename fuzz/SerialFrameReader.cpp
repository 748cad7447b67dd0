// Fuzz entry point for the serial frame reader: any bytes from the line, in any chunking.
// Checks that chunking never changes what comes out, that only well-formed frames come out,
// and that every frame can be answered without harm.
#include "console/devices/SerialFrameReader.h"
#include "console/devices/SerialAcknowledge.h"
#include "fuzz/FuzzChecks.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>
#include <vector>

using mor::devices::SerialFrame;
using mor::devices::SerialFrameReader;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);

    SerialFrameReader whole;
    std::vector<SerialFrame> wholeFrames;
    whole.Feed(bytes, wholeFrames);

    // Chunk sizes 1-7 chosen by the input itself.
    SerialFrameReader chunked;
    std::vector<SerialFrame> chunkedFrames;
    size_t at = 0;
    while (at < bytes.size()) {
        const size_t length = 1 + static_cast<unsigned char>(bytes[at]) % 7;
        chunked.Feed(bytes.substr(at, length), chunkedFrames);
        at += length;
    }
    if (wholeFrames != chunkedFrames || whole.droppedFrames() != chunked.droppedFrames() ||
        whole.skippedBytes() != chunked.skippedBytes()) {
        fuzzcheck::Fail("frames fed whole and in chunks read differently");
    }

    for (const SerialFrame& frame : wholeFrames) {
        if (!mor::devices::IsWellFormed(frame)) {
            fuzzcheck::Fail("a frame read that is not well formed");
        }
        const auto answer = mor::devices::AnswerToFrame(frame);
        const bool report = mor::devices::ReportAcknowledgeCode(frame.letter()).has_value();
        if (report && (!answer || answer->text().substr(0, 3) != frame.numberText())) {
            fuzzcheck::Fail("a report's answer missing or for another number");
        }
        if (mor::devices::IsGroupLetter(frame.letter()) &&
            !mor::devices::ParseGroupFrame(frame).has_value()) {
            fuzzcheck::Fail("a group frame that does not parse");
        }
    }
    return 0;
}
