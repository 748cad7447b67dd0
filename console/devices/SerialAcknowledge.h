#pragma once
// What the console answers to the unit's frames. A point or module report is acknowledged
// with "NNN+XY~": its number and the code of its letter (V 01, W 00, S 11, U 10, P 21, Q 20);
// a test frame is answered "000>00~". Only a frame whose number is three digits is
// acknowledged: the unit must never see an answer made of whatever bytes a damaged frame held.

#include "console/devices/SerialCommand.h"
#include "console/devices/SerialFrame.h"

#include <optional>

namespace mor::devices {

// The code XY of a report letter (P Q S U V W).
std::optional<int> ReportAcknowledgeCode(char letter);

// The answer the console queues for a frame as received: the test reply for 'T', the
// acknowledge for a single-point report, nothing for other letters and for the group frames
// (their reports are acknowledged one by one with FormatReportAcknowledge).
std::optional<SerialCommand> AnswerToFrame(const SerialFrame& frame);

// The acknowledge of a report raised from a group frame: number 0-999 as three digits.
Result<SerialCommand> FormatReportAcknowledge(int number, char letter);

} // namespace mor::devices
