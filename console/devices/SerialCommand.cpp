/*
 * Builds and edits the fixed 7-character commands: three address characters, a letter, two
 * parameter digits and the closing '~'. Each setter takes a command by value, checks its argument
 * and returns the changed copy or an error, so a refused value never leaves a half-edited command
 * behind. MakeSerialCommand() chains the setters from a template.
 */
#include "console/devices/SerialCommand.h"

#include "console/devices/SerialProtocolLog.h"
#include "platform/base/Format.h"

#include <algorithm>

namespace mor::devices {
namespace {

Error Refuse(std::string message) {
    LogSerialProblem("Serial command refused: " + message);
    return MakeError(std::move(message));
}

char Digit(int value) {
    return static_cast<char>('0' + value);
}

// Expects 0-999 and writes no terminator: 47 becomes "047".
void WriteThreeDigits(int number, char* out) {
    out[0] = Digit(number / 100);
    out[1] = Digit(number / 10 % 10);
    out[2] = Digit(number % 10);
}

} // namespace

// Checks just the length and the final '~'; the six characters before it are taken as they are.
// Failure is returned but not logged, so callers that want a trace must log it themselves.
Result<SerialCommand> SerialCommand::FromText(std::string_view text) {
    if (text.size() != Size || text.back() != End) {
        return MakeError(Format("not a serial command: \"%s\"", PrintableBytes(text).c_str()));
    }
    SerialCommand command;
    std::copy(text.begin(), text.end(), command.m_text.begin());
    return command;
}

Result<SerialCommand> SetCommandAddress(int number, SerialCommand command) {
    if (number < 0 || number > MaxCommandAddress) {
        return Refuse(Format("address %d outside 0-%d (%s)", number, MaxCommandAddress,
                             command.ToString().c_str()));
    }
    // From 1000 on, 'A' replaces the hundreds digit: 1047 is first written as "047" and then
    // becomes "A47". That leaves room for 1000-1099 only, as 1147 would come out the same.
    WriteThreeDigits(number % 1000, command.m_text.data());
    if (number >= 1000) {
        command.m_text[0] = 'A';
    }
    return command;
}

Result<SerialCommand> SetCommandNumber(int number, SerialCommand command) {
    if (number < 0 || number > MaxCommandNumber) {
        return Refuse(Format("number %d outside 0-%d (%s)", number, MaxCommandNumber,
                             command.ToString().c_str()));
    }
    WriteThreeDigits(number, command.m_text.data());
    return command;
}

Result<SerialCommand> SetCommandParameter(int number, SerialCommand command) {
    if (number < 0 || number > MaxCommandParameter) {
        return Refuse(Format("parameter %d outside 0-%d (%s)", number, MaxCommandParameter,
                             command.ToString().c_str()));
    }
    command.m_text[4] = Digit(number / 10);
    command.m_text[5] = Digit(number % 10);
    return command;
}

Result<SerialCommand> SetCommandLetter(char letter, SerialCommand command) {
    // Unsigned, so that a byte such as 0xE9 is logged as E9 and not sign-extended. A '~' is
    // refused because it would end the command early.
    const auto byte = static_cast<unsigned char>(letter);
    if (byte < 0x20 || byte >= 0x7f || letter == SerialCommand::End) {
        return Refuse(Format("command character 0x%02X (%s)", byte, command.ToString().c_str()));
    }
    command.m_text[3] = letter;
    return command;
}

Result<SerialCommand> MakeSerialCommand(int address, char letter, int parameter) {
    auto command = SetCommandAddress(address, DomeCommandTemplate);
    if (!command) {
        return command;
    }
    command = SetCommandLetter(letter, command.value());
    if (!command) {
        return command;
    }
    return SetCommandParameter(parameter, command.value());
}

// The stop of a motion is its letter in lower case: 'U' gives 'u'. The list holds capitals only,
// which the arithmetic below relies on; other characters have no stop.
std::optional<char> StopLetterFor(char motion) {
    static constexpr std::string_view kMotions = "UDLRIONFPCV";
    if (kMotions.find(motion) == std::string_view::npos) {
        return std::nullopt;
    }
    return static_cast<char>(motion - 'A' + 'a');
}

} // namespace mor::devices
