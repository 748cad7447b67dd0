/*
 * Maps a report letter to its acknowledge code and writes number and code into the acknowledge
 * template. AnswerToFrame() starts from a received frame and checks it first;
 * FormatReportAcknowledge() starts from a number and letter already extracted, and passes a
 * refusal back as an error.
 */
#include "console/devices/SerialAcknowledge.h"

#include "console/devices/SerialProtocolLog.h"

namespace mor::devices {

std::optional<int> ReportAcknowledgeCode(char letter) {
    switch (letter) {
    case FrameLetter::AlarmActive:
        return 1;
    case FrameLetter::AlarmNormal:
        return 0;
    case FrameLetter::Trouble:
        return 11;
    case FrameLetter::TroubleEnded:
        return 10;
    case FrameLetter::ModuleDown:
        return 21;
    case FrameLetter::ModuleRestored:
        return 20;
    default:
        return std::nullopt;
    }
}

std::optional<SerialCommand> AnswerToFrame(const SerialFrame& frame) {
    const bool test = frame.letter() == FrameLetter::Test;
    const auto code = ReportAcknowledgeCode(frame.letter());
    // Letters that need no answer leave here without a log entry; only a frame that should be
    // answered is worth reporting when damaged.
    if (!test && !code) {
        return std::nullopt;
    }
    const auto number = FrameNumber(frame);
    // Applies to test frames as well, although their reply does not use the number.
    if (frame.bytes[0] != SerialFrame::Start || !number) {
        LogSerialProblem("Serial frame not answered: \"" + PrintableBytes(frame.text()) + "\"");
        return std::nullopt;
    }
    if (test) {
        return TestReply;
    }
    // The digits as received are the number as three digits.
    auto command = SetCommandNumber(*number, AcknowledgeTemplate);
    if (!command) {
        return std::nullopt;
    }
    // Number first, then code: point 12 with code 11 becomes "012+11~", and code 1 is written as
    // "01".
    auto withCode = SetCommandParameter(*code, command.value());
    if (!withCode) {
        return std::nullopt;
    }
    return withCode.value();
}

// A letter without a code is logged here; a number out of range is refused by SetCommandNumber().
Result<SerialCommand> FormatReportAcknowledge(int number, char letter) {
    const auto code = ReportAcknowledgeCode(letter);
    if (!code) {
        LogSerialProblem(std::string("Serial report letter without acknowledge: ") +
                         PrintableBytes(std::string_view(&letter, 1)));
        return MakeError("no acknowledge for report letter " +
                         PrintableBytes(std::string_view(&letter, 1)));
    }
    auto command = SetCommandNumber(number, AcknowledgeTemplate);
    if (!command) {
        return command;
    }
    return SetCommandParameter(*code, command.value());
}

} // namespace mor::devices
