/*
 * Checks how five-byte frames from the unit are taken apart and which seven-character command
 * acknowledges each. Text becomes a frame through SerialFrame::FromText, which insists on five
 * bytes but lets damaged contents through, so AnswerToFrame, FrameNumber and ParseGroupFrame have
 * to judge the contents themselves. They return an empty optional when a frame does not fit.
 */
#include "console/devices/SerialAcknowledge.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using namespace mor::devices;

// The letter selects the two digits after '+': the first tells alarm (0), trouble (1) or module
// (2), the second start (1) or end (0). The frame's number is copied in front, so @S511 becomes
// 511+11~.
TEST(SerialAcknowledge, AnswerToEachFrame) {
    struct Case {
        const char* name;
        std::string frame;  // five bytes as the unit sends them
        const char* answer; // nullptr: nothing is queued
    } cases[] = {
        {"alarm input active", "@V012", "012+01~"},
        {"alarm input normal", "@W012", "012+00~"},
        {"trouble", "@S511", "511+11~"},
        {"trouble ended", "@U000", "000+10~"},
        {"module down", "@P003", "003+21~"},
        {"module restored", "@Q031", "031+20~"},
        {"number above the point table is still acknowledged", "@V999", "999+01~"},
        {"test frame", "@T000", "000>00~"},
        {"group of alarm inputs", "@L 81", nullptr},
        {"group of trouble inputs", "@M!0F", nullptr},
        {"unknown letter", "@Z123", nullptr},
        // Once answered with the damaged bytes echoed back to the unit.
        {"letter in the number", "@V0x2", nullptr},
        {"blank in the number", "@V 12", nullptr},
        {"test frame with a damaged number", "@T0:0", nullptr},
        {"no start byte", "xV012", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto frame = SerialFrame::FromText(c.frame);
        // Even "xV012" passes here, so the missing answer below is AnswerToFrame's own decision.
        ASSERT_TRUE(frame.ok());
        const auto answer = AnswerToFrame(frame.value());
        if (c.answer == nullptr) {
            EXPECT_EQ(answer, std::nullopt);
        } else {
            ASSERT_TRUE(answer.has_value());
            EXPECT_EQ(answer->text(), c.answer);
        }
    }
}

// Group frames get no direct answer; a report for a single point is acknowledged from its number
// and letter. The number is padded to three digits and must lie in 0-999, and 'T' has no report
// code.
TEST(SerialAcknowledge, ReportsRaisedFromGroupFrames) {
    EXPECT_EQ(FormatReportAcknowledge(7, 'V').value().text(), "007+01~");
    EXPECT_EQ(FormatReportAcknowledge(263, 'S').value().text(), "263+11~");
    EXPECT_EQ(FormatReportAcknowledge(31, 'Q').value().text(), "031+20~");
    EXPECT_FALSE(FormatReportAcknowledge(1000, 'V').ok());
    EXPECT_FALSE(FormatReportAcknowledge(-1, 'W').ok());
    EXPECT_FALSE(FormatReportAcknowledge(5, 'T').ok());
}

TEST(SerialFrame, GroupFrameParts) {
    // '@' 'L' group '!' (33: points 8-15) mask 0x0F
    const auto group = ParseGroupFrame(SerialFrame::FromText("@L!0F").value());
    ASSERT_TRUE(group.has_value());
    EXPECT_EQ(group->letter, 'L');
    EXPECT_EQ(group->groupCharacter, 33);
    EXPECT_EQ(group->mask, 0x0F);
    // 'M' with group '`' (96: output modules) and mask 0xA5
    const auto outputs = ParseGroupFrame(SerialFrame::FromText("@M`A5").value());
    ASSERT_TRUE(outputs.has_value());
    EXPECT_EQ(outputs->groupCharacter, 96);
    EXPECT_EQ(outputs->mask, 0xA5);
    // The mask must be two hexadecimal digits.
    EXPECT_EQ(ParseGroupFrame(SerialFrame::FromText("@L!0g").value()), std::nullopt);
    EXPECT_EQ(ParseGroupFrame(SerialFrame::FromText("@V012").value()), std::nullopt);
}

// All three characters must be digits; leading zeros are dropped.
TEST(SerialFrame, NumberOnlyFromThreeDigits) {
    EXPECT_EQ(FrameNumber(SerialFrame::FromText("@V012").value()), 12);
    EXPECT_EQ(FrameNumber(SerialFrame::FromText("@P999").value()), 999);
    // Once read as its leading digits (01), now no number at all.
    EXPECT_EQ(FrameNumber(SerialFrame::FromText("@V01x").value()), std::nullopt);
    EXPECT_FALSE(SerialFrame::FromText("@V01").ok());
    EXPECT_FALSE(SerialFrame::FromText("@V0123").ok());
}

} // namespace
