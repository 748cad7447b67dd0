/*
 * Checks the text helpers: printf-style and time formatting, comparison and lowering without
 * regard to case, and two trims that differ in what they remove.
 */
#include "platform/base/Format.h"

#include <gtest/gtest.h>

namespace {

TEST(Format, PrintfStyleAndLongOutput) {
    EXPECT_EQ(mor::Format("ALARM %u Shunted", 7u), "ALARM 7 Shunted");
    // The precision cuts the text to 13 characters, then the width pads it on the right to 15,
    // which adds two blanks.
    EXPECT_EQ(mor::Format("[%-15.13s]", "a very long camera name"), "[a very long c  ]");
    const std::string longText(1000, 'x');
    EXPECT_EQ(mor::Format("%s!", longText.c_str()), longText + "!");
}

TEST(Format, TimeStampUsesCLocaleMonthNames) {
    std::tm time{};
    time.tm_year = 126;
    // Months count from 0, so 3 is April. The year is set but the format does not print it.
    time.tm_mon = 3;
    time.tm_mday = 8;
    time.tm_hour = 14;
    time.tm_min = 5;
    time.tm_sec = 9;
    EXPECT_EQ(mor::FormatTime("%b %d %H:%M:%S ", time), "Apr 08 14:05:09 ");
}

TEST(Format, NamesCompareWithoutCase) {
    EXPECT_TRUE(mor::EqualsNoCase("Settings", "sETTINGS"));
    // One name is the start of the other, so the lengths must count as well.
    EXPECT_FALSE(mor::EqualsNoCase("Settings", "Setting"));
    EXPECT_EQ(mor::ToLowerAscii("MacroDelay"), "macrodelay");
}

TEST(Format, BlanksAndTabsAroundATextGo) {
    const std::pair<const char*, const char*> cases[] = {
        {" \t 12 \t", "12"}, {"a b", "a b"}, {" \t ", ""}, {"", ""}, {"\nx\n", "\nx\n"}};
    for (const auto& [text, trimmed] : cases) {
        EXPECT_EQ(mor::TrimBlanks(text), trimmed) << text;
    }
}

TEST(Format, OnlySpacesAroundATextGo) {
    // The views carry their length: the last row's text is 4 characters, and one built from the
    // bare literal would end at the zero byte.
    struct Case {
        const char* name;
        std::string_view text;
        std::string_view trimmed;
    };
    const Case cases[] = {
        {"both sides", "  CAM 1  ", "CAM 1"},
        {"inner spaces stay", " a  b ", "a  b"},
        {"all spaces", "   ", ""},
        {"empty", "", ""},
        {"tabs and line ends stay", "\t x\r ", "\t x\r"},
        {"one character", " x", "x"},
        {"a zero byte is text", std::string_view(" \0x ", 4), std::string_view("\0x", 2)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(mor::TrimSpaces(c.text), c.trimmed);
    }
}

} // namespace
