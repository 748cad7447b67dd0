// Fuzz entry point for the text log's lines: a till's text of any bytes split into lines and
// stamped. The input is
//   byte 0       bit 0 show the time stamp, bit 1 show the camera number
//   bytes 1-4    the image's unit time, big-endian
//   byte 5       the camera, from 0
//   the rest     the text
// Every line ending (CR, LF, or CR LF as one) ends exactly one line, so the lines are one more
// than the endings; no line holds an ending or starts or ends with a blank; each line shows as
// the stamp in angle brackets and the line, or as the line alone without a stamp; the log's
// rows are those lines, each with the place of its image.
#include "fuzz/FuzzChecks.h"
#include "readerctl/browse/AtmTextFixtures.h"
#include "readerctl/browse/frmATMText.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

using namespace mor::readerctl;

namespace {

size_t Endings(const std::string& text) {
    size_t endings = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\r') {
            ++endings;
            if (i + 1 < text.size() && text[i + 1] == '\n') {
                ++i;
            }
        } else if (text[i] == '\n') {
            ++endings;
        }
    }
    return endings;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 6) {
        return 0;
    }
    const bool showTime = (data[0] & 1) != 0;
    const bool showCamera = (data[0] & 2) != 0;
    const uint32_t unitTime = uint32_t(data[1]) << 24 | uint32_t(data[2]) << 16 |
                              uint32_t(data[3]) << 8 | uint32_t(data[4]);
    const uint8_t camera = data[5];
    const std::string text(reinterpret_cast<const char*>(data + 6), size - 6);

    const std::vector<std::string> lines = AtmTextLines(text);
    FUZZ_CHECK(lines.size() == Endings(text) + 1);
    for (const std::string& line : lines) {
        FUZZ_CHECK(line.find_first_of("\r\n") == std::string::npos);
        FUZZ_CHECK(line.empty() || (line.front() != ' ' && line.back() != ' '));
    }
    const std::string prefix = AtmLinePrefix(showTime, showCamera, unitTime, camera);
    FUZZ_CHECK(prefix.empty() == (!showTime && !showCamera));
    if (showCamera) {
        const std::string number = std::to_string(int(camera) + 1);
        FUZZ_CHECK(prefix.size() >= number.size() &&
                   prefix.compare(prefix.size() - number.size(), number.size(), number) == 0);
    }

    // The log as playback fills it, without its window.
    test::NoAtmTextEvents events;
    frmATMText log(events);
    log.AddText(text, 1, 2, 3, unitTime, camera);
    if (text.empty()) {
        FUZZ_CHECK(log.LineCount() == 0);
        return 0;
    }
    FUZZ_CHECK(log.LineCount() == int(lines.size()));
    for (int i = 0; i < log.LineCount(); ++i) {
        // A log without its window has no boxes checked: the lines stand alone.
        FUZZ_CHECK(log.LineAt(i).shown == lines[size_t(i)]);
        FUZZ_CHECK(log.IndexText(i) == "1,2,3," + std::to_string(int(camera)));
        FUZZ_CHECK(AtmShownLine(prefix, lines[size_t(i)]) ==
                   (prefix.empty() ? lines[size_t(i)] : "<" + prefix + "> " + lines[size_t(i)]));
    }
    return 0;
}
