/*
 * Checks conversion between UTF-8 and code page 1252 in both directions. The strict conversion
 * returns a result that holds either the text or a message, while the lossy one puts a question
 * mark where the strict one fails. A further conversion takes bytes of either encoding and decides
 * which one they are in. Tables give the expected bytes, so an error made alike in both directions
 * would still show.
 */
#include "platform/base/Cp1252.h"

#include <gtest/gtest.h>

namespace {

// One text in both encodings. The strings are std::string, not char pointers, so the row with a
// zero byte keeps its full length of 3.
struct TextCase {
    const char* name;
    std::string utf8;
    std::string cp1252;
};

// Bytes written from the code page's table, not from our own conversion.
const TextCase kTexts[] = {
    {"Ascii", "Main Vorn", "Main Vorn"},
    {"Cafe", "Caf\xC3\xA9", "Caf\xE9"},
    {"EuroFive",
     "Caf\xC3\xA9 \xE2\x82\xAC"
     "5",
     "Caf\xE9 \x80"
     "5"},
    {"Quotes", "\xE2\x80\x99\xE2\x80\x9C\xE2\x80\x9D", "\x92\x93\x94"},
    {"Dashes", "\xE2\x80\x93\xE2\x80\x94", "\x96\x97"},
    {"UnassignedBytes", "\xC2\x81\xC2\x8D\xC2\x8F\xC2\x90\xC2\x9D", "\x81\x8D\x8F\x90\x9D"},
    {"LatinOneTop", "\xC3\xBF\xC2\xA0", "\xFF\xA0"},
    {"Nul", std::string("a\0b", 3), std::string("a\0b", 3)},
};

class Cp1252Texts : public ::testing::TestWithParam<TextCase> {};

TEST_P(Cp1252Texts, ConvertBothWaysByteForByte) {
    const TextCase& c = GetParam();
    EXPECT_EQ(mor::Cp1252ToUtf8(c.cp1252), c.utf8);
    const auto back = mor::Utf8ToCp1252(c.utf8);
    // Stops here on failure, since there would be no value to compare.
    ASSERT_TRUE(back.ok()) << back.error().message;
    EXPECT_EQ(back.value(), c.cp1252);
}

// The row's name becomes part of the test's name, where GoogleTest takes only letters, digits and
// underscores, so rows must have unique names without blanks.
INSTANTIATE_TEST_SUITE_P(Table, Cp1252Texts, ::testing::ValuesIn(kTexts),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(Cp1252, EveryByteSurvivesTheRoundTrip) {
    std::string all;
    for (int b = 0; b < 256; ++b) {
        all.push_back(char(b));
    }
    // Includes the five bytes the code page leaves unassigned, such as 0x81, which must travel as
    // U+0081 and come back.
    EXPECT_EQ(mor::Utf8ToCp1252(mor::Cp1252ToUtf8(all)).value(), all);
}

TEST(Cp1252, ACharacterBeyondTheCodePageIsRefusedByName) {
    struct Refused {
        std::string utf8;
        std::string named;
    };
    const Refused cases[] = {
        {"Room \xCE\xA9", "The character \"\xCE\xA9\" (U+03A9) cannot be stored in code page 1252"},
        {"\xE6\x9D\xB1",
         "The character \"\xE6\x9D\xB1\" (U+6771) cannot be stored in code page 1252"},
        {"\xF0\x9F\x98\x80",
         "The character \"\xF0\x9F\x98\x80\" (U+1F600) cannot be stored in code "
         "page 1252"},
    };
    for (const auto& c : cases) {
        const auto result = mor::Utf8ToCp1252(c.utf8);
        ASSERT_FALSE(result.ok()) << c.utf8;
        EXPECT_EQ(result.error().message, c.named);
        // The same text goes through the lossy conversion, which must mark the character instead
        // of failing.
        EXPECT_NE(mor::Utf8ToCp1252Lossy(c.utf8).find('?'), std::string::npos);
    }
}

TEST(Cp1252, MalformedUtf8IsAnErrorOrAQuestionMark) {
    // In order: a lead byte alone, a three-byte character cut after two, an overlong slash, a
    // surrogate half (U+D800), and a byte that UTF-8 never uses.
    const std::string bad[] = {"\xC3", "a\xE2\x82", "\xC0\xAF", "\xED\xA0\x80", "\xFF"};
    for (const auto& text : bad) {
        EXPECT_FALSE(mor::Utf8ToCp1252(text).ok()) << testing::PrintToString(text);
        EXPECT_NE(mor::Utf8ToCp1252Lossy(text).find('?'), std::string::npos);
    }
}

// A letter followed by a combining mark (a decomposed text, as macOS names files) is the
// composed letter where 1252 holds it; a mark with nothing to compose with is refused.
TEST(Cp1252, ADecomposedLetterReadsComposed) {
    struct Case {
        std::string utf8;
        std::string cp1252; // empty: refused
    };
    const Case cases[] = {
        {"cafe\xCC\x81", "caf\xE9"},
        {"A\xCC\x80"
         "E\xCC\x81"
         "I\xCC\x82"
         "O\xCC\x83"
         "U\xCC\x88",
         "\xC0\xC9\xCE\xD5\xDC"},
        {"a\xCC\x8A"
         "c\xCC\xA7"
         "n\xCC\x83"
         "y\xCC\x81"
         "y\xCC\x88"
         "Y\xCC\x88",
         "\xE5\xE7\xF1\xFD\xFF\x9F"},
        {"S\xCC\x8C"
         "s\xCC\x8C"
         "Z\xCC\x8C"
         "z\xCC\x8C",
         "\x8A\x9A\x8E\x9E"},
        {"e\xCC\x81\xCC\x81", ""}, // a second mark
        {"\xCC\x81", ""},
        {"x\xCC\x81", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.utf8));
        const auto text = mor::Utf8ToCp1252(c.utf8);
        if (c.cp1252.empty()) {
            ASSERT_FALSE(text.ok());
            // The message must name the mark and not the letter before it. In the row with two
            // marks, the first composes with e, and the second is left with nothing to join.
            EXPECT_NE(text.error().message.find("(U+0301)"), std::string::npos);
        } else {
            ASSERT_TRUE(text.ok()) << text.error().message;
            EXPECT_EQ(text.value(), c.cp1252);
            // The conversion that guesses the encoding must compose too, and not take the
            // decomposed bytes for 1252.
            EXPECT_EQ(mor::Utf8OrCp1252ToCp1252(c.utf8).value(), c.cp1252);
        }
    }
}

// Bytes of an earlier build (1252) or of this one (UTF-8): UTF-8 of text 1252 holds reads as
// that text; anything else - malformed UTF-8, or UTF-8 beyond 1252 - is the earlier build's.
TEST(Cp1252, BytesReadAsUtf8WhereThatIsTextElseAs1252) {
    // One character beyond 1252 decides for the whole text: in C3 A9 CE A9 the first pair alone
    // would read as E9, but the second is an omega, so all four bytes stay as they are.
    const std::pair<std::string, std::string> cases[] = {
        {"caf\xC3\xA9", "caf\xE9"},       {"caf\xE9", "caf\xE9"},
        {"\xCE\xA9mega", "\xCE\xA9mega"}, {"\xC3\xA9\xCE\xA9", "\xC3\xA9\xCE\xA9"},
        {"\xE6\x97\xA5", "\xE6\x97\xA5"},
    };
    for (const auto& [bytes, text] : cases) {
        EXPECT_EQ(mor::Utf8OrCp1252ToCp1252(bytes).value(), text) << testing::PrintToString(bytes);
    }
    // Judges the form only: an omega is valid although 1252 lacks it. E9 opens a three-byte
    // character, and nothing follows it.
    EXPECT_TRUE(mor::IsValidUtf8("\xCE\xA9"));
    EXPECT_FALSE(mor::IsValidUtf8("caf\xE9"));
}

} // namespace
