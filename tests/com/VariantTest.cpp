/*
 * Tests the Variant type on its own, without a control. A table drives ChangeType through
 * conversions that succeed and others that must fail with a given error number. The remaining
 * tests cover the numeric form of Booleans, assignment through a reference, and the printed form.
 * Conversion and assignment share one rule: a value that does not fit is reported as an error,
 * never cut to size.
 */
#include "platform/com/Variant.h"
#include "platform/com/Font.h"

#include <gtest/gtest.h>

namespace mor::com {
namespace {

// One conversion and its outcome. Rows that must succeed leave out the last field, so error stays
// 0; rows that must fail give an empty expected value, which is not looked at.
struct CoercionCase {
    const char* name;
    Variant from;
    VarType to;
    // Expected value, or the error number when `error` is not 0.
    Variant expected;
    long error = 0;
};

TEST(VariantTest, CoercionsFollowAutomationRules) {
    // Some rows hang together. &HFFFF has four digits, so it is read as a 16-bit pattern and gives
    // -1, while &H10000 needs a Long and gives 65536. True is -1, which is why it overflows a
    // Byte, whose range is 0 to 255. Halves go to the even neighbour, so 2.5 gives 2 but 3.5 gives
    // 4. 1e300 overflows a Single, whose largest value is about 3.4e38.
    const CoercionCase cases[] = {
        {"text to Integer", Variant::String("12"), VT_I2, Variant::Integer(12)},
        {"text with spaces and sign", Variant::String("  -7 "), VT_I4, Variant::Long(-7)},
        {"hex text of four digits is an Integer", Variant::String("&HFFFF"), VT_I2,
         Variant::Integer(-1)},
        {"hex text of more digits is a Long", Variant::String("&H10000"), VT_I4,
         Variant::Long(65536)},
        {"70000 into an Integer overflows", Variant::Long(70000), VT_I2, {}, kErrOverflow},
        {"-32769 into an Integer overflows", Variant::Long(-32769), VT_I2, {}, kErrOverflow},
        {"Integer bounds fit", Variant::Long(-32768), VT_I2, Variant::Integer(-32768)},
        {"300 into a Byte overflows", Variant::Integer(300), VT_UI1, {}, kErrOverflow},
        {"-1 into a Byte overflows", Variant::Integer(-1), VT_UI1, {}, kErrOverflow},
        {"True into a Byte overflows", Variant::Boolean(true), VT_UI1, {}, kErrOverflow},
        {"halves round to even (2.5)", Variant::Double(2.5), VT_I2, Variant::Integer(2)},
        {"halves round to even (3.5)", Variant::Double(3.5), VT_I2, Variant::Integer(4)},
        {"text with a point rounds", Variant::String("2.5"), VT_I4, Variant::Long(2)},
        {"text of no number", Variant::String("abc"), VT_I2, {}, kErrTypeMismatch},
        {"grouped digits are no number", Variant::String("1,500"), VT_I4, {}, kErrTypeMismatch},
        {"empty text is no number", Variant::String(""), VT_I2, {}, kErrTypeMismatch},
        {"True is -1", Variant::Boolean(true), VT_I2, Variant::Integer(-1)},
        {"any non-zero number is True", Variant::Integer(5), VT_BOOL, Variant::Boolean(true)},
        {"zero is False", Variant::Double(0.0), VT_BOOL, Variant::Boolean(false)},
        {"text True", Variant::String("true"), VT_BOOL, Variant::Boolean(true)},
        {"Boolean to text", Variant::Boolean(false), VT_BSTR, Variant::String("False")},
        {"Long to text", Variant::Long(-42), VT_BSTR, Variant::String("-42")},
        {"Double to text", Variant::Double(0.1), VT_BSTR, Variant::String("0.1")},
        {"big Double to text", Variant::Double(1e20), VT_BSTR, Variant::String("1E+20")},
        {"Empty is 0", Variant(), VT_I4, Variant::Long(0)},
        {"Empty is empty text", Variant(), VT_BSTR, Variant::String("")},
        {"Null is no number", Variant::Null(), VT_I2, {}, kErrInvalidUseOfNull},
        {"byte array to text is refused", Variant::Bytes({1, 2}), VT_BSTR, {}, kErrTypeMismatch},
        {"text to byte array is refused", Variant::String("ab"), VT_BYTES, {}, kErrTypeMismatch},
        {"byte array stays", Variant::Bytes({1, 2}), VT_BYTES, Variant::Bytes({1, 2})},
        {"object to number is refused",
         Variant::Object(CreateStdFont()),
         VT_I4,
         {},
         kErrTypeMismatch},
        {"Variant keeps the type", Variant::Byte(7), VT_VARIANT, Variant::Byte(7)},
        {"Single overflow", Variant::Double(1e300), VT_R4, {}, kErrOverflow},
    };
    for (const CoercionCase& c : cases) {
        SCOPED_TRACE(c.name);
        DispResult<Variant> result = c.from.ChangeType(c.to);
        if (c.error != 0) {
            ASSERT_FALSE(result.ok());
            EXPECT_EQ(result.error().number, c.error);
            // Only the presence of a text is checked here; the number identifies the error.
            EXPECT_FALSE(result.error().description.empty());
        } else {
            ASSERT_TRUE(result.ok()) << result.error().description;
            EXPECT_EQ(result.value(), c.expected) << result.value().Describe();
        }
    }
}

TEST(VariantTest, ABooleanHoldsMinusOneAndZero) {
    // VARIANT_TRUE is -1, with all 16 bits set, and not the 1 that a C++ bool converts to. The
    // sign has to survive in an Integer, and False has to be 0 in a Long too.
    EXPECT_EQ(Variant::Boolean(true).ToInteger().value(), VARIANT_TRUE);
    EXPECT_EQ(Variant::Boolean(false).ToLong().value(), VARIANT_FALSE);
}

TEST(VariantTest, AssignThroughAReferenceKeepsTheDeclaredType) {
    Variant target = Variant::Integer(1);
    Variant ref = Variant::Ref(target, VT_I2);
    // The type word combines the declared type with the by-reference flag, so code that compares
    // vt() with plain VT_I2 does not match a reference.
    EXPECT_EQ(ref.vt(), VT_I2 | VT_BYREF);
    ASSERT_TRUE(ref.Assign(Variant::String("12")).ok());
    // The text was converted to the reference's declared Integer before it was stored, so the
    // target did not become a String.
    EXPECT_EQ(target, Variant::Integer(12));
    // A value the declared type cannot hold leaves the target as it was.
    DispStatus overflow = ref.Assign(Variant::Long(70000));
    ASSERT_FALSE(overflow.ok());
    EXPECT_EQ(overflow.error().number, kErrOverflow);
    // Conversion comes before the store, so after the failed 70000 the earlier 12 is still there.
    EXPECT_EQ(target, Variant::Integer(12));
    // A reference declared Variant takes any value as it is.
    Variant any = Variant::Ref(target);
    ASSERT_TRUE(any.Assign(Variant::String("text")).ok());
    // The target has changed from Integer to String: the type limit belongs to the reference used
    // for the assignment, not to the variable behind it.
    EXPECT_EQ(target, Variant::String("text"));
}

TEST(VariantTest, DescribeShowsWhatTheHostPrints) {
    // The quotes keep text apart from other values: the String "5" and the number 5 would
    // otherwise print alike.
    EXPECT_EQ(Variant::String("a").Describe(), "\"a\"");
    EXPECT_EQ(Variant::Boolean(true).Describe(), "True");
    EXPECT_EQ(Variant::Bytes({1, 0xAB}).Describe(), "Byte(2){01 AB}");
    // A long array prints its length alone, while the two-byte one above also lists its bytes as
    // two-digit hex.
    EXPECT_EQ(Variant::Bytes(std::vector<std::uint8_t>(61440)).Describe(), "Byte(61440)");
    EXPECT_EQ(Variant().Describe(), "Empty");
    // Missing prints differently from Empty because they mean different things: an argument left
    // out, against a Variant that holds no value yet.
    EXPECT_EQ(Variant::Missing().Describe(), "Missing");
}

} // namespace
} // namespace mor::com
