/*
 * Checks which bytes may stand where in a 5-byte frame and reads the number or the group mask out
 * of a whole one. FrameByteFits holds the rule for a single byte, and IsWellFormed applies it to
 * all five. FromText checks the length alone, so the two parsers test the digits they use
 * themselves and give nullopt when one does not fit.
 */
#include "console/devices/SerialFrame.h"

#include <algorithm>

namespace mor::devices {
namespace {

bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

bool IsAsciiLetter(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

// The unit writes the mask with upper-case digits only.
int HexValue(char c) {
    if (IsDigit(c)) {
        return c - '0';
    }
    if (c >= 'A' && c <= 'F') {
        return c - 'A' + 10;
    }
    return -1;
}

} // namespace

Result<SerialFrame> SerialFrame::FromText(std::string_view text) {
    if (text.size() != Size) {
        return MakeError("a serial frame has 5 bytes, not " + std::to_string(text.size()));
    }
    SerialFrame frame;
    std::copy(text.begin(), text.end(), frame.bytes.begin());
    return frame;
}

bool IsGroupLetter(char letter) {
    return letter == FrameLetter::AlarmGroup || letter == FrameLetter::TroubleGroup;
}

bool FrameByteFits(size_t position, char byte, char letter) {
    switch (position) {
    case 0:
        return byte == SerialFrame::Start;
    case 1:
        return IsAsciiLetter(byte);
    case 2:
        // A group character may be any printable byte, '@' (group 32) included.
        return IsGroupLetter(letter) ? (byte >= 0x20 && byte <= 0x7e) : IsDigit(byte);
    case 3:
    case 4:
        // In an 'L' frame '0' and 'A' pass here but 'a' does not, since HexValue gives -1 for
        // lower case.
        return IsGroupLetter(letter) ? HexValue(byte) >= 0 : IsDigit(byte);
    default:
        return false;
    }
}

bool IsWellFormed(const SerialFrame& frame) {
    for (size_t i = 0; i < SerialFrame::Size; ++i) {
        if (!FrameByteFits(i, frame.bytes[i], frame.letter())) {
            return false;
        }
    }
    return true;
}

std::optional<int> FrameNumber(const SerialFrame& frame) {
    int number = 0;
    // "013" builds up as 0, 1, 13. The letter is not looked at, so a caller has to know that it
    // holds a single-point frame.
    for (char c : frame.numberText()) {
        if (!IsDigit(c)) {
            return std::nullopt;
        }
        number = number * 10 + (c - '0');
    }
    return number;
}

std::optional<GroupFrame> ParseGroupFrame(const SerialFrame& frame) {
    if (!IsGroupLetter(frame.letter())) {
        return std::nullopt;
    }
    const int high = HexValue(frame.bytes[3]);
    const int low = HexValue(frame.bytes[4]);
    if (high < 0 || low < 0) {
        return std::nullopt;
    }
    // The cast keeps a group byte of 0x80 or more from turning negative where char is signed. Mask
    // digits "1F" give 1 * 16 + 15 = 31.
    return GroupFrame{frame.letter(), static_cast<unsigned char>(frame.bytes[2]), high * 16 + low};
}

} // namespace mor::devices
