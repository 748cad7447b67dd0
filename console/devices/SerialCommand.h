#pragma once
// A 7-character command to the interface unit: a 3-character address, a command character, a
// 2-character parameter and '~'. Commands are values: a sender starts from a template, sets
// its own copy's fields and queues that copy, so no two threads ever write one buffer.
//
// Numbers outside what the form can carry are refused (an error, and a line to the serial
// log hook) rather than cut to fit, so a command never reaches a wrong camera or monitor.

#include "platform/base/Result.h"

#include <array>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace mor::devices {

class SerialCommand {
public:
    static constexpr size_t Size = 7;
    static constexpr char End = '~';

    // A fixed command or template, checked while compiling.
    consteval explicit SerialCommand(const char (&text)[Size + 1]) : m_text{} {
        if (text[Size - 1] != End || text[Size] != '\0') {
            throw "a serial command has 7 characters and ends with '~'";
        }
        for (size_t i = 0; i < Size; ++i) {
            m_text[i] = text[i];
        }
    }

    // Exactly seven characters ending with '~'.
    static Result<SerialCommand> FromText(std::string_view text);

    std::string_view text() const { return {m_text.data(), m_text.size()}; }
    std::string ToString() const { return std::string(text()); }
    std::string_view address() const { return {m_text.data(), 3}; }
    char letter() const { return m_text[3]; }
    std::string_view parameter() const { return {m_text.data() + 4, 2}; }

    bool operator==(const SerialCommand&) const = default;

private:
    SerialCommand() = default;
    friend Result<SerialCommand> SetCommandAddress(int, SerialCommand);
    friend Result<SerialCommand> SetCommandNumber(int, SerialCommand);
    friend Result<SerialCommand> SetCommandParameter(int, SerialCommand);
    friend Result<SerialCommand> SetCommandLetter(char, SerialCommand);

    std::array<char, Size> m_text{};
};

// Starting forms of the commands. Whoever must remember the last address written (the dome
// command of the view) keeps a copy of its own.
inline constexpr SerialCommand DomeCommandTemplate{"000U00~"};
inline constexpr SerialCommand StopTemplate{"000u00~"};
inline constexpr SerialCommand SecondStopTemplate{"000l00~"};
inline constexpr SerialCommand AuxCommandTemplate{"000U00~"};
inline constexpr SerialCommand CameraToMonitorTemplate{"000#00~"};
inline constexpr SerialCommand DomeProgramTemplate{"000)00~"};
inline constexpr SerialCommand DialogBarTemplate{"000^01~"};
inline constexpr SerialCommand AcknowledgeTemplate{"123+01~"};
inline constexpr SerialCommand RestoreCallUpTemplate{"000\\00~"};
inline constexpr SerialCommand SetCallUpTemplate{"000[00~"};
inline constexpr SerialCommand DownloadHandshakeTemplate{"085e00~"};
// Fixed commands.
inline constexpr SerialCommand TestReply{"000>00~"};
inline constexpr SerialCommand InitialStateCommand{"000+63~"};
inline constexpr SerialCommand EpromVersionQuery{"000&45~"};
inline constexpr SerialCommand DateTimeQuery{"000&55~"};
// Keeps the unit's command rate between the commands of a macro.
inline constexpr SerialCommand FillerCommand{"000 00~"};

inline constexpr int MaxCommandAddress = 1099;
inline constexpr int MaxCommandNumber = 999;
inline constexpr int MaxCommandParameter = 99;

// Characters 0-2: 0-9 give 00d, 10-99 0dd, 100-999 ddd, and 1000-1099 the letter A followed
// by the last two digits (A00-A99).
Result<SerialCommand> SetCommandAddress(int number, SerialCommand command);
// Characters 0-2 as three digits, never the A form: frame acknowledges and alarm call-ups.
Result<SerialCommand> SetCommandNumber(int number, SerialCommand command);
// Characters 4-5: 0-9 give 0d, 10-99 dd.
Result<SerialCommand> SetCommandParameter(int number, SerialCommand command);
// Character 3: any printable character other than '~' (blank is the filler's letter).
Result<SerialCommand> SetCommandLetter(char letter, SerialCommand command);

// address, letter and parameter set on the dome command's form.
Result<SerialCommand> MakeSerialCommand(int address, char letter, int parameter);

// The stop letter of a motion started by U D L R I O N F P C V.
std::optional<char> StopLetterFor(char motion);

} // namespace mor::devices
