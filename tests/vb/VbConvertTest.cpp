// Checked conversions and the error texts that go with them.

#include "platform/vb/VbConvert.h"

#include <gtest/gtest.h>

using namespace mor::vb;

namespace {

// One row of the table: a text and the value and error it should give. The value is compared only
// when the error is vbErrNone, so the 0 in the failing rows is filler and checks nothing.
struct IntCase {
    const char* name;
    const char* text;
    int expected;
    int error;
};

TEST(VbConvert, TextToIntegerFollowsTheKitsRules) {
    const IntCase cases[] = {
        {"plain digits", "12", 12, vbErrNone},
        {"spaces around", "  250 ", 250, vbErrNone},
        {"negative", "-3", -3, vbErrNone},
        {"half rounds to even below", "2.5", 2, vbErrNone},
        {"half rounds to even above", "3.5", 4, vbErrNone},
        {"negative half to even", "-2.5", -2, vbErrNone},
        {"past 16 bits overflows", "70000", 0, vbErrOverflow},
        {"top of the range", "32767", 32767, vbErrNone},
        {"letters are a type mismatch", "abc", 0, vbErrTypeMismatch},
        {"digits then letters", "12abc", 0, vbErrTypeMismatch},
        {"empty text", "", 0, vbErrTypeMismatch},
        {"comma is no decimal point", "2,5", 0, vbErrTypeMismatch},
    };
    for (const IntCase& c : cases) {
        SCOPED_TRACE(c.name);
        // The result is a 16-bit integer, so 32767 is the last value that fits. 70000 has to
        // report overflow; plain narrowing would wrap it to 70000 - 65536 = 4464.
        VbValue<int16_t> v = CInt(c.text);
        EXPECT_EQ(v.error, c.error);
        if (c.error == vbErrNone) {
            EXPECT_EQ(v.value, c.expected);
        }
    }
}

TEST(VbConvert, NumbersNarrowWithOverflowChecks) {
    EXPECT_EQ(CInt(70000.0).error, vbErrOverflow);
    // Rounding comes before the range check: -32768.4 lies below the lowest value, yet rounds to
    // -32768 and fits.
    EXPECT_EQ(CInt(-32768.4).value, -32768);
    EXPECT_EQ(CByte(255.5).error, vbErrOverflow); // rounds to 256
    // A half goes to the even neighbour, so 254.5 gives 254; rounding halves up would give 255.
    EXPECT_EQ(CByte(254.5).value, 254);
    EXPECT_EQ(CByte(-1.0).error, vbErrOverflow);
    EXPECT_EQ(CLng(2147483647.0).value, 2147483647);
    // One above the largest 32-bit value. A double holds both numbers exactly, so the limit is
    // tested to the unit.
    EXPECT_EQ(CLng(2147483648.0).error, vbErrOverflow);
    // Text made only of digits is a number however long it is, so the error is overflow and not a
    // type mismatch.
    EXPECT_EQ(CLng(std::string_view("99999999999")).error, vbErrOverflow);
}

TEST(VbConvert, ErrorNumbersHaveTheirTexts) {
    EXPECT_EQ(ErrorText(13), "Type mismatch");
    EXPECT_EQ(ErrorText(6), "Overflow");
    EXPECT_EQ(ErrorText(382), "'Set' not supported at run time");
    EXPECT_EQ(ErrorText(387), "'Set' not permitted");
    EXPECT_EQ(ErrorText(31999), "Application-defined or object-defined error");
    EXPECT_EQ(MakeVbError(59).description, "Bad record length");
}

} // namespace
