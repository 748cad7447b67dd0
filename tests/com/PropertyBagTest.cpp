/*
 * Tests the property bag, which holds named values in memory and as lines of text. The tests go
 * from single writes and reads, through parsing of good and damaged text, to a full trip from one
 * control through a file into a second. The rule behind them is that a value equal to its default
 * is not stored, so a reader has to supply the same default to get it back.
 */
#include "ComTestFolder.h"
#include "CounterControl.h"

#include "platform/com/Font.h"
#include "platform/com/PropertyBag.h"
#include "platform/win/Warning.h"

#include <gtest/gtest.h>

#include <fstream>

namespace mor::com::test {
namespace {

class PropertyBagTest : public ComTestFolder {};

TEST_F(PropertyBagTest, ValuesEqualToTheirDefaultAreLeftOut) {
    PropertyBag bag;
    bag.WriteProperty("Viewport", Variant::Byte(1), Variant::Byte(1));
    bag.WriteProperty("PlayCamera", Variant::Byte(3), Variant::Byte(0));
    // The two fonts are separate objects with equal contents, so leaving the entry out shows that
    // fonts are compared by value and not by pointer.
    bag.WriteProperty("Font", Variant::Object(CreateStdFont()), Variant::Object(CreateStdFont()));
    EXPECT_FALSE(bag.Contains("Viewport"));
    EXPECT_FALSE(bag.Contains("Font"));
    EXPECT_TRUE(bag.Contains("playcamera"));
    // Writing the default again removes what was there.
    bag.WriteProperty("PlayCamera", Variant::Byte(0), Variant::Byte(0));
    EXPECT_TRUE(bag.entries().empty());
}

TEST_F(PropertyBagTest, AMissingOrUnfitValueReadsAsItsDefault) {
    std::vector<std::string> warnings;
    win::ScopedWarningHandler collect([&](std::string_view text) { warnings.emplace_back(text); });
    PropertyBag bag = PropertyBag::Parse("PlayCamera = I2 300\n"
                                         "Search_Text = BSTR \"abc\"\n"
                                         "Multi = I2 4\n");
    EXPECT_EQ(bag.ReadProperty("Viewport", Variant::Byte(1)), Variant::Byte(1));
    // 300 is a valid Integer but exceeds the 255 a Byte can hold, so the default is returned
    // instead of a cut-off value.
    EXPECT_EQ(bag.ReadProperty("PlayCamera", Variant::Byte(0)), Variant::Byte(0));
    // The one warning is for the unfit value; the absent Viewport was read just before and gave
    // none, since absence is normal.
    EXPECT_EQ(warnings.size(), 1u);
    EXPECT_EQ(bag.ReadProperty("search_text", Variant::String("*")), Variant::String("abc"));
    // The value takes the default's type.
    EXPECT_EQ(bag.ReadProperty("Multi", Variant::Long(1)), Variant::Long(4));
}

TEST_F(PropertyBagTest, HandWrittenTextReadsBackAndDamagedLinesAreSkipped) {
    // Seven lines are good and five are damaged, each in its own way; the blank last line counts
    // as neither. The first line ends in CR LF to show that both line endings are accepted.
    const std::string text = "Count = I2 -3\r\n"
                             "Filename = BSTR \" \"\n"
                             "Quote = BSTR \"a\\\"b\\\\c\\x0D\"\n"
                             "Enabled = BOOL True\n"
                             "Mask = I4 65535\n"
                             "Data = BYTES 00 7F FF\n"
                             "Font = FONT \"Arial\" 9.75 700 1 0 0 0\n"
                             "Big = I2 40000\n"             // out of range
                             "NoEquals I2 1\n"              // no separator
                             "Odd = BYTES 0\n"              // half a byte
                             "Text = BSTR \"unterminated\n" // no closing quote
                             "Kind = WHAT 1\n"              // unknown type
                             "\n";
    std::vector<std::string> problems;
    PropertyBag bag = PropertyBag::Parse(text, &problems);
    EXPECT_EQ(problems.size(), 5u);
    ASSERT_EQ(bag.entries().size(), 7u);
    EXPECT_EQ(bag.ReadProperty("Count", Variant::Integer(0)), Variant::Integer(-3));
    EXPECT_EQ(bag.ReadProperty("Filename", Variant::String("")), Variant::String(" "));
    // Three escapes are undone here: the quote, the backslash and \x0D, which becomes a carriage
    // return.
    EXPECT_EQ(bag.ReadProperty("Quote", Variant::String("")), Variant::String("a\"b\\c\r"));
    EXPECT_EQ(bag.ReadProperty("Enabled", Variant::Boolean(false)), Variant::Boolean(true));
    EXPECT_EQ(bag.ReadProperty("Data", Variant::Bytes({})), Variant::Bytes({0, 0x7F, 0xFF}));
    std::shared_ptr<IFontDisp> font =
        FontOf(bag.ReadProperty("Font", Variant::Object(CreateStdFont())));
    ASSERT_NE(font, nullptr);
    // Bold has no field of its own in the text; it follows from the weight of 700.
    EXPECT_EQ(
        font->Desc(),
        (FontDesc{.name = "Arial", .size = 9.75, .bold = true, .italic = true, .weight = 700}));
    // What we write reads back the same.
    PropertyBag again = PropertyBag::Parse(bag.Save(), &problems);
    // The same list is passed again, so a count still at 5 means that the saved text raised no new
    // problem.
    EXPECT_EQ(problems.size(), 5u);
    EXPECT_EQ(again.Save(), bag.Save());
}

TEST_F(PropertyBagTest, ABagSavedAndLoadedIntoASecondControlKeepsItsValues) {
    auto first = std::make_shared<CounterControl>();
    // Gives the control the ambient font. Without it m_font would be null, which differs from the
    // default that WriteProperties compares with.
    first->InitProperties();
    ASSERT_TRUE(first->PutProperty("Count", Variant::Integer(9)).ok());
    PropertyBag bag;
    first->WriteProperties(bag);
    // Label and Font are at their defaults.
    EXPECT_EQ(bag.Save(), "Count = I2 9\n");
    const std::filesystem::path file = m_folder / "counter.bag";
    ASSERT_TRUE(bag.SaveToFile(file).ok());

    Result<PropertyBag> loaded = PropertyBag::LoadFromFile(file);
    ASSERT_TRUE(loaded.ok());
    auto second = std::make_shared<CounterControl>();
    // InitProperties is not called on this control: ReadProperties sets all three fields itself,
    // from the bag or from the defaults.
    second->ReadProperties(loaded.value());
    EXPECT_EQ(second->GetProperty("Count").value(), Variant::Integer(9));
    EXPECT_EQ(second->GetProperty("Label").value(), Variant::String("none"));
    // A file that is not there is an error, not an empty bag, so a caller can tell it from a
    // control saved with only defaults.
    EXPECT_FALSE(PropertyBag::LoadFromFile(m_folder / "missing.bag").ok());
}

} // namespace
} // namespace mor::com::test
