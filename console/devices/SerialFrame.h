#pragma once
// A 5-byte frame from the interface unit: '@', a letter, and three decimal digits (the point
// or module number), or for the group letters 'L' and 'M' a group character and two
// hexadecimal digits (the mask of 8 inputs, bit 0 the group's first).

#include "platform/base/Result.h"

#include <array>
#include <cstddef>
#include <optional>
#include <string_view>

namespace mor::devices {

namespace FrameLetter {
inline constexpr char AlarmActive = 'V';
inline constexpr char AlarmNormal = 'W';
inline constexpr char Trouble = 'S';
inline constexpr char TroubleEnded = 'U';
inline constexpr char ModuleDown = 'P';
inline constexpr char ModuleRestored = 'Q';
inline constexpr char Test = 'T';
inline constexpr char AlarmGroup = 'L';
inline constexpr char TroubleGroup = 'M';
} // namespace FrameLetter

struct SerialFrame {
    static constexpr size_t Size = 5;
    static constexpr char Start = '@';

    // "@W000" until a frame has been read, as the link's frame buffer starts.
    std::array<char, Size> bytes{'@', 'W', '0', '0', '0'};

    // Exactly five bytes, taken as they are (IsWellFormed says whether they make a frame).
    static Result<SerialFrame> FromText(std::string_view text);

    char letter() const { return bytes[1]; }
    std::string_view text() const { return {bytes.data(), bytes.size()}; }
    // Bytes 2-4: the number characters, echoed in the acknowledge.
    std::string_view numberText() const { return {bytes.data() + 2, 3}; }

    bool operator==(const SerialFrame&) const = default;
};

bool IsGroupLetter(char letter);

// Whether `byte` may stand at `position` (0-4) of a frame whose letter is `letter` (the letter
// is not looked at for positions 0 and 1). The frame reader checks each byte with this as it
// arrives, so a frame cut short by the next '@' is seen at once.
bool FrameByteFits(size_t position, char byte, char letter);

// '@', an ASCII letter, then three digits, or for 'L'/'M' a printable group character and two
// upper-case hexadecimal digits.
bool IsWellFormed(const SerialFrame& frame);

// The point or module number of a single-point frame: bytes 2-4 when all three are digits.
std::optional<int> FrameNumber(const SerialFrame& frame);

struct GroupFrame {
    char letter = 0;
    int groupCharacter = 0; // byte 2 as 0-255
    int mask = 0;           // bytes 3-4, 0-255
};

// The parts of an 'L' or 'M' frame; nullopt for other letters or a mask that is not hexadecimal.
std::optional<GroupFrame> ParseGroupFrame(const SerialFrame& frame);

} // namespace mor::devices
