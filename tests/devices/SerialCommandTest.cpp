/*
 * Checks the building and reading of seven-character commands: three characters of address, a
 * letter, two parameter digits and '~'. The Set functions fill one field of a template and leave
 * the rest alone, while MakeSerialCommand fills all three. A number that does not fit its field is
 * refused rather than cut, and the refusal goes to a process-wide log hook. Callers must check
 * ok() before they read value().
 */
#include "console/devices/SerialCommand.h"

#include "console/devices/SerialProtocolLog.h"

#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <vector>

namespace {

using namespace mor::devices;

// Shared by two tables that fill text differently: address rows give three characters and a '~',
// parameter rows just the two digits.
struct NumberCase {
    const char* name;
    int number;
    const char* text; // nullptr: refused
};

// Numbers up to 999 are padded to three digits. From 1000 to 1099 the letter A replaces the first
// two digits, so 1023 becomes A23; 1100 has no such form.
TEST(SerialCommand, AddressEncoding) {
    const NumberCase cases[] = {
        {"one digit", 7, "007~"},
        {"two digits", 42, "042~"},
        {"three digits", 511, "511~"},
        {"zero", 0, "000~"},
        {"largest three-digit", 999, "999~"},
        {"four digits take the letter A", 1000, "A00~"},
        {"A and the third and fourth digits", 1023, "A23~"},
        {"last A address", 1099, "A99~"},
        // These once came out as the address of another device (1523 as A23).
        {"beyond the A range", 1100, nullptr},
        {"would alias A23", 1523, nullptr},
        {"negative", -1, nullptr},
        {"huge", INT_MAX, nullptr},
    };
    for (const NumberCase& c : cases) {
        SCOPED_TRACE(c.name);
        auto command = SetCommandAddress(c.number, CameraToMonitorTemplate);
        if (c.text == nullptr) {
            EXPECT_FALSE(command.ok());
            continue;
        }
        ASSERT_TRUE(command.ok()) << command.error().message;
        // Only characters 0-2 change.
        EXPECT_EQ(command.value().text(), std::string(c.text, 3) + "#00~");
    }
}

// Two digits are all the field holds, so 5 becomes 000U05~ and 100 is refused.
TEST(SerialCommand, ParameterEncoding) {
    const NumberCase cases[] = {
        {"one digit", 5, "05"},    {"two digits", 63, "63"},       {"zero", 0, "00"},
        {"largest", 99, "99"},     {"three digits", 100, nullptr}, {"cut to 12 once", 123, nullptr},
        {"negative", -5, nullptr},
    };
    for (const NumberCase& c : cases) {
        SCOPED_TRACE(c.name);
        auto command = SetCommandParameter(c.number, DomeCommandTemplate);
        if (c.text == nullptr) {
            EXPECT_FALSE(command.ok());
            continue;
        }
        ASSERT_TRUE(command.ok()) << command.error().message;
        EXPECT_EQ(command.value().text(), std::string("000U") + c.text + "~");
    }
}

// This form stops at 999, where SetCommandAddress would go on to write 1000 as A00.
TEST(SerialCommand, NumberFormNeverUsesTheLetterA) {
    EXPECT_EQ(SetCommandNumber(12, AcknowledgeTemplate).value().text(), "012+01~");
    EXPECT_EQ(SetCommandNumber(999, RestoreCallUpTemplate).value().text(), "999\\00~");
    EXPECT_FALSE(SetCommandNumber(1000, RestoreCallUpTemplate).ok());
    EXPECT_FALSE(SetCommandNumber(-1, RestoreCallUpTemplate).ok());
}

// A blank is a valid letter, as the filler 000 00~ needs it.
TEST(SerialCommand, WholeCommandsFromTheirParts) {
    struct Case {
        const char* name;
        int address;
        char letter;
        int parameter;
        const char* text;
    } cases[] = {
        {"camera 12 to monitor 3", 12, '#', 3, "012#03~"},
        {"dome 1023 to preset 5", 1023, 'E', 5, "A23E05~"},
        {"sequence 2 on monitor 1", 2, '$', 0, "002$00~"},
        {"filler keeps its blank", 0, ' ', 0, "000 00~"},
        {"multiplexer key", 17, '%', 1, "017%01~"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto command = MakeSerialCommand(c.address, c.letter, c.parameter);
        ASSERT_TRUE(command.ok()) << command.error().message;
        EXPECT_EQ(command.value().text(), c.text);
        EXPECT_EQ(command.value().letter(), c.letter);
    }
}

// The brackets in a logged line show the command as far as it was built. Address 1100 fails first,
// leaving 000U00~ untouched; parameter 100 fails last, when 012# is already in place. '~' is
// refused as a letter because it ends a command, and a control character is refused too.
TEST(SerialCommand, RefusalsAreLoggedAndBuildNothing) {
    std::vector<std::string> lines;
    auto previous = SetSerialLogHook([&](std::string_view line) { lines.emplace_back(line); });
    auto badAddress = MakeSerialCommand(1100, '#', 3);
    auto badParameter = MakeSerialCommand(12, '#', 100);
    auto badLetter = MakeSerialCommand(12, '~', 1);
    auto controlLetter = MakeSerialCommand(12, '\n', 1);
    // Put back before the checks, because the hook refers to the local vector.
    SetSerialLogHook(previous);

    EXPECT_FALSE(badAddress.ok());
    EXPECT_FALSE(badParameter.ok());
    EXPECT_FALSE(badLetter.ok());
    EXPECT_FALSE(controlLetter.ok());
    // Stops the test if lines are missing, since the next checks index into them.
    ASSERT_EQ(lines.size(), 4u);
    EXPECT_EQ(lines[0], "Serial command refused: address 1100 outside 0-1099 (000U00~)");
    EXPECT_EQ(lines[1], "Serial command refused: parameter 100 outside 0-99 (012#00~)");
}

// Both conditions count: 012U00~~ ends correctly but has eight characters, and 012U00x has seven
// but the wrong ending.
TEST(SerialCommand, FromTextTakesOnlySevenCharactersEndingInTilde) {
    EXPECT_EQ(SerialCommand::FromText("012U00~").value().text(), "012U00~");
    EXPECT_FALSE(SerialCommand::FromText("012U00").ok());
    EXPECT_FALSE(SerialCommand::FromText("012U00~~").ok());
    EXPECT_FALSE(SerialCommand::FromText("012U00x").ok());
    EXPECT_FALSE(SerialCommand::FromText("").ok());
}

// The fields come back as text, so the address stays A23 and is not turned into 1023 again.
TEST(SerialCommand, FieldsOfACommand) {
    const auto command = SerialCommand::FromText("A23E05~").value();
    EXPECT_EQ(command.address(), "A23");
    EXPECT_EQ(command.letter(), 'E');
    EXPECT_EQ(command.parameter(), "05");
}

// The two strings pair up by position, each stop being the small form of its motion. A stop letter
// such as 'u' has no stop of its own.
TEST(SerialCommand, StopLettersOfTheMotions) {
    const std::string motions = "UDLRIONFPCV";
    const std::string stops = "udlrionfpcv";
    for (size_t i = 0; i < motions.size(); ++i) {
        EXPECT_EQ(StopLetterFor(motions[i]), stops[i]);
    }
    EXPECT_EQ(StopLetterFor('#'), std::nullopt);
    EXPECT_EQ(StopLetterFor('u'), std::nullopt);
}

} // namespace
