/*
 * Builds variants, reads them with or without coercion, and writes through references. Reads go
 * through Deref, so a reference behaves like its target; ValueType turns the active alternative
 * into a type code, and the conversions switch on that code. Numeric conversions share one road:
 * NumberOf makes a double or an error, and a range check then narrows it where the wanted type is
 * smaller. ChangeType picks the conversion for a type code, and Assign uses it to fit a value to a
 * reference's declared type. Failed conversions come back as error results, while a wrong typed
 * access is reported by Typed.
 */
#include "platform/com/Variant.h"

#include "platform/base/Check.h"
#include "platform/base/Format.h"
#include "platform/com/Font.h"

#include <cctype>
#include <cfloat>
#include <cmath>
#include <cstdlib>

namespace mor::com {

namespace {

// Missing arguments, as automation marks them (DISP_E_PARAMNOTFOUND).
constexpr std::int32_t kParamNotFound = static_cast<std::int32_t>(0x80020004u);

DispError Mismatch() {
    return MakeDispError(kErrTypeMismatch);
}

DispError Overflow() {
    return MakeDispError(kErrOverflow);
}

std::string_view Trim(std::string_view text) {
    // The casts to unsigned char matter: std::isspace is undefined for a negative char, which a
    // high byte of single-byte text can be.
    while (!text.empty() && std::isspace(static_cast<unsigned char>(text.front()))) {
        text.remove_prefix(1);
    }
    while (!text.empty() && std::isspace(static_cast<unsigned char>(text.back()))) {
        text.remove_suffix(1);
    }
    return text;
}

// "&H1F" and "&O17": the value as 32 unsigned bits; nullopt-like false when not such a number.
bool ParseRadix(std::string_view text, double& out) {
    // At least one digit must follow the two-character prefix, so "&H" alone is refused.
    if (text.size() < 3 || text[0] != '&') {
        return false;
    }
    const char kind = static_cast<char>(std::toupper(static_cast<unsigned char>(text[1])));
    const int radix = kind == 'H' ? 16 : kind == 'O' ? 8 : 0;
    if (radix == 0) {
        return false;
    }
    std::uint64_t value = 0;
    for (char c : text.substr(2)) {
        // HexDigitValue serves both radixes; the comparison with the radix is what refuses the 8
        // in "&O18".
        const int digit = HexDigitValue(c);
        if (digit < 0 || digit >= radix) {
            return false;
        }
        value = value * static_cast<std::uint64_t>(radix) + static_cast<std::uint64_t>(digit);
        // Checked after each digit, so the 64-bit value cannot wrap however long the text is: it
        // is at most 0xFFFFFFFF before the next step multiplies it by 8 or 16.
        if (value > 0xFFFFFFFFull) {
            return false;
        }
    }
    // As Basic reads them: four hex digits make an Integer, more a Long, so "&HFFFF" is -1.
    if (value <= 0xFFFF && text.size() - 2 <= 4 && radix == 16 && value > 0x7FFF) {
        out = static_cast<double>(static_cast<std::int16_t>(value));
    } else {
        // The 32 bits are read as signed, so "&HFFFFFFFF" gives -1. Five hex digits, as in
        // "&H0FFFF", miss the 16-bit branch and give 65535, and so does the octal "&O177777".
        out = static_cast<double>(static_cast<std::int32_t>(static_cast<std::uint32_t>(value)));
    }
    return true;
}

// A decimal number with "." as its point, whatever the process locale: sign, digits, point,
// exponent. No grouping: "1,500" is no number.
bool ParseDecimal(std::string_view text, double& out) {
    // The shape is checked by hand because strtod alone would also take "inf", "nan", hexadecimal,
    // and a number with other text after it.
    std::size_t pos = 0;
    if (pos < text.size() && (text[pos] == '+' || text[pos] == '-')) {
        ++pos;
    }
    // Digits on both sides of the point share one count, so "5." and ".5" pass while "." and "-"
    // fail.
    std::size_t digits = 0;
    while (pos < text.size() && std::isdigit(static_cast<unsigned char>(text[pos]))) {
        ++pos;
        ++digits;
    }
    if (pos < text.size() && text[pos] == '.') {
        ++pos;
        while (pos < text.size() && std::isdigit(static_cast<unsigned char>(text[pos]))) {
            ++pos;
            ++digits;
        }
    }
    if (digits == 0) {
        return false;
    }
    if (pos < text.size() && (text[pos] == 'e' || text[pos] == 'E')) {
        std::size_t exp = pos + 1;
        if (exp < text.size() && (text[exp] == '+' || text[exp] == '-')) {
            ++exp;
        }
        std::size_t expDigits = 0;
        while (exp < text.size() && std::isdigit(static_cast<unsigned char>(text[exp]))) {
            ++exp;
            ++expDigits;
        }
        if (expDigits == 0) {
            return false;
        }
        pos = exp;
    }
    if (pos != text.size()) {
        return false;
    }
    // strtod follows the C locale here: the suite never changes LC_NUMERIC.
    const std::string copy(text);
    out = std::strtod(copy.c_str(), nullptr);
    // An exponent too large for a double, as in "1E999", makes strtod return infinity. It is
    // refused here, so NumberFromText ends in a type mismatch.
    return std::isfinite(out);
}

// Empty or blank text matches no form and gives a type mismatch, unlike an Empty variant, which
// NumberOf turns into 0.
DispResult<double> NumberFromText(std::string_view text) {
    const std::string_view trimmed = Trim(text);
    double value = 0;
    if (ParseRadix(trimmed, value) || ParseDecimal(trimmed, value)) {
        return value;
    }
    if (EqualsNoCase(trimmed, "True")) {
        return -1.0;
    }
    if (EqualsNoCase(trimmed, "False")) {
        return 0.0;
    }
    return Mismatch();
}

// Halves go to the even neighbour, as Basic rounds.
double RoundHalfEven(double value) {
    return std::nearbyint(value);
}

DispResult<double> CheckedWhole(double value, double low, double high) {
    const double rounded = RoundHalfEven(value);
    // The test is negated so that NaN, which fails both comparisons, counts as overflow too. The
    // range applies after rounding: for an Integer, 32767.5 rounds to 32768 and overflows, while
    // -32768.5 rounds to -32768 and passes.
    if (!(rounded >= low && rounded <= high)) {
        return Overflow();
    }
    return rounded;
}

// "2.5", "0.1", "1E+20", "-1.5E-07": at most 7 significant digits for Single, 15 for Double.
std::string TextOfReal(double value, int digits) {
    std::string text = Format("%.*G", digits, value);
    const std::size_t e = text.find('E');
    if (e != std::string::npos) {
        // "1E+020" and "1E+20" both become Basic's "1E+20": no leading zeros in the exponent.
        std::size_t digitsAt = e + 2;
        // Starts past the "E" and the sign and leaves at least one digit: "1E+07" becomes "1E+7".
        while (digitsAt + 1 < text.size() && text[digitsAt] == '0') {
            text.erase(digitsAt, 1);
        }
    }
    return text;
}

} // namespace

std::string_view VarTypeName(VarType type) {
    // Only the reference flag is dropped. VT_ARRAY has to stay, since it is part of VT_BYTES.
    if (type & VT_BYREF) {
        type = static_cast<VarType>(type & ~VT_BYREF);
    }
    switch (type) {
    case VT_EMPTY:
        return "Empty";
    case VT_NULL:
        return "Null";
    case VT_I2:
        return "Integer";
    case VT_I4:
        return "Long";
    case VT_R4:
        return "Single";
    case VT_R8:
        return "Double";
    case VT_BSTR:
        return "String";
    case VT_DISPATCH:
        return "Object";
    case VT_ERROR:
        return "Error";
    case VT_BOOL:
        return "Boolean";
    case VT_VARIANT:
        return "Variant";
    case VT_UI1:
        return "Byte";
    case VT_BYTES:
        return "Byte()";
    default:
        return "Unknown";
    }
}

Variant Variant::Null() {
    Variant v;
    v.m_value = NullTag{};
    return v;
}

Variant Variant::Integer(std::int16_t value) {
    Variant v;
    v.m_value = value;
    return v;
}

Variant Variant::Long(std::int32_t value) {
    Variant v;
    v.m_value = value;
    return v;
}

Variant Variant::Single(float value) {
    Variant v;
    v.m_value = value;
    return v;
}

Variant Variant::Double(double value) {
    Variant v;
    v.m_value = value;
    return v;
}

Variant Variant::String(std::string value) {
    Variant v;
    v.m_value = std::move(value);
    return v;
}

Variant Variant::Boolean(bool value) {
    Variant v;
    // The wrapper gives Booleans an alternative of their own, so ValueType and operator== can tell
    // True from a number.
    v.m_value = BoolValue{value};
    return v;
}

Variant Variant::Byte(std::uint8_t value) {
    Variant v;
    v.m_value = value;
    return v;
}

Variant Variant::Bytes(std::vector<std::uint8_t> value) {
    Variant v;
    v.m_value = std::move(value);
    return v;
}

Variant Variant::Object(std::shared_ptr<IDispatch> value) {
    Variant v;
    // A null pointer is stored as an object as well: ValueType then says VT_DISPATCH, not
    // VT_EMPTY, and Describe prints "Nothing".
    v.m_value = std::move(value);
    return v;
}

Variant Variant::ErrorValue(std::int32_t code) {
    Variant v;
    v.m_value = ErrorCode{code};
    return v;
}

Variant Variant::Missing() {
    return ErrorValue(kParamNotFound);
}

Variant Variant::Ref(Variant& target, VarType declared) {
    // Deref follows a single link, so the new reference has to name the variable itself and not
    // another reference to it.
    Variant v;
    // A reference to a reference names the final target.
    v.m_ref = &target.Deref();
    // The flag is stripped because vt() adds it back, and because Assign compares the declared
    // type with plain type codes.
    v.m_declared = static_cast<VarType>(declared & ~VT_BYREF);
    return v;
}

VarType Variant::ValueType() const {
    const Value& value = Deref().m_value;
    // The case numbers follow the order of the alternatives of Value in Variant.h; a type added or
    // moved there needs the same change here. The default stands for the last one, the byte array
    // at index 11.
    switch (value.index()) {
    case 0:
        return VT_EMPTY;
    case 1:
        return VT_NULL;
    case 2:
        return VT_I2;
    case 3:
        return VT_I4;
    case 4:
        return VT_R4;
    case 5:
        return VT_R8;
    case 6:
        return VT_BSTR;
    case 7:
        return VT_DISPATCH;
    case 8:
        return VT_ERROR;
    case 9:
        return VT_BOOL;
    case 10:
        return VT_UI1;
    default:
        return VT_BYTES;
    }
}

VarType Variant::vt() const {
    return m_ref ? static_cast<VarType>(m_declared | VT_BYREF) : ValueType();
}

bool Variant::IsMissing() const {
    const auto* error = std::get_if<ErrorCode>(&Deref().m_value);
    return error != nullptr && error->code == kParamNotFound;
}

namespace {

// Typed access to a value of another type is the caller's bug: reported, the zero value given.
template <class T, class V>
const T& Typed(const V& value) {
    // Typed returns a reference, so its fallback needs static storage; a local zero would be gone
    // before the caller could read it.
    static const T zero{};
    const T* typed = std::get_if<T>(&value);
    MOR_CHECK(typed != nullptr, return zero);
    return *typed;
}

} // namespace

std::int16_t Variant::iVal() const {
    return Typed<std::int16_t>(Deref().m_value);
}

std::int32_t Variant::lVal() const {
    return Typed<std::int32_t>(Deref().m_value);
}

float Variant::fltVal() const {
    return Typed<float>(Deref().m_value);
}

double Variant::dblVal() const {
    return Typed<double>(Deref().m_value);
}

// The reference points into this variant, or into its target, and goes stale when that value is
// replaced. Copy the text before assigning to the variant.
const std::string& Variant::bstrVal() const {
    return Typed<std::string>(Deref().m_value);
}

bool Variant::boolVal() const {
    return Typed<BoolValue>(Deref().m_value).value;
}

std::uint8_t Variant::bVal() const {
    return Typed<std::uint8_t>(Deref().m_value);
}

const std::vector<std::uint8_t>& Variant::bytes() const {
    return Typed<std::vector<std::uint8_t>>(Deref().m_value);
}

std::shared_ptr<IDispatch> Variant::pdispVal() const {
    return Typed<std::shared_ptr<IDispatch>>(Deref().m_value);
}

std::int32_t Variant::scode() const {
    return Typed<ErrorCode>(Deref().m_value).code;
}

namespace {

// The value as a number, for the numeric and Boolean targets.
DispResult<double> NumberOf(const Variant& v) {
    switch (v.ValueType()) {
    case VT_EMPTY:
        return 0.0;
    case VT_I2:
        return static_cast<double>(v.iVal());
    case VT_I4:
        return static_cast<double>(v.lVal());
    case VT_R4:
        return static_cast<double>(v.fltVal());
    case VT_R8:
        return v.dblVal();
    case VT_BOOL:
        return v.boolVal() ? -1.0 : 0.0;
    case VT_UI1:
        return static_cast<double>(v.bVal());
    case VT_BSTR:
        return NumberFromText(v.bstrVal());
    case VT_NULL:
        return MakeDispError(kErrInvalidUseOfNull);
    // Objects, error values (a missing argument among them) and byte arrays have no numeric
    // reading.
    default:
        return Mismatch();
    }
}

} // namespace

// The number is found first and fitted second, so text such as "abc" fails as a type mismatch but
// "40000" as an overflow. "2.5" gives 2 and "3.5" gives 4.
DispResult<std::int16_t> Variant::ToInteger() const {
    DispResult<double> number = NumberOf(*this);
    if (!number) {
        return number.error();
    }
    DispResult<double> whole = CheckedWhole(number.value(), -32768.0, 32767.0);
    if (!whole) {
        return whole.error();
    }
    return static_cast<std::int16_t>(whole.value());
}

DispResult<std::int32_t> Variant::ToLong() const {
    DispResult<double> number = NumberOf(*this);
    if (!number) {
        return number.error();
    }
    // A double holds every 32-bit integer exactly, so both bounds are exact and a Long passes
    // through unchanged.
    DispResult<double> whole = CheckedWhole(number.value(), -2147483648.0, 2147483647.0);
    if (!whole) {
        return whole.error();
    }
    return static_cast<std::int32_t>(whole.value());
}

DispResult<std::uint8_t> Variant::ToByte() const {
    DispResult<double> number = NumberOf(*this);
    if (!number) {
        return number.error();
    }
    // -0.5 rounds to zero and passes; 255.5 rounds to 256 and overflows.
    DispResult<double> whole = CheckedWhole(number.value(), 0.0, 255.0);
    if (!whole) {
        return whole.error();
    }
    return static_cast<std::uint8_t>(whole.value());
}

DispResult<bool> Variant::ToBoolean() const {
    DispResult<double> number = NumberOf(*this);
    if (!number) {
        return number.error();
    }
    // Nothing is rounded first: 0.1 is True, although ToInteger would make it 0.
    return number.value() != 0.0;
}

DispResult<float> Variant::ToSingle() const {
    DispResult<double> number = NumberOf(*this);
    if (!number) {
        return number.error();
    }
    // Tested before the cast, because converting a double beyond the float range is undefined.
    // Digits that a float cannot hold are rounded away without an error.
    if (std::fabs(number.value()) > static_cast<double>(FLT_MAX)) {
        return Overflow();
    }
    return static_cast<float>(number.value());
}

DispResult<double> Variant::ToDouble() const {
    return NumberOf(*this);
}

DispResult<std::string> Variant::ToString() const {
    switch (ValueType()) {
    case VT_EMPTY:
        return std::string();
    case VT_BSTR:
        return bstrVal();
    case VT_I2:
        return std::to_string(iVal());
    case VT_I4:
        return std::to_string(lVal());
    case VT_UI1:
        // std::to_string takes the byte as an int, so the value 65 gives "65" and not a letter.
        return std::to_string(bVal());
    case VT_R4:
        // A Single of 0.1 widens to about 0.10000000149; seven digits hide that tail and give
        // "0.1".
        return TextOfReal(static_cast<double>(fltVal()), 7);
    case VT_R8:
        return TextOfReal(dblVal(), 15);
    case VT_BOOL:
        return std::string(boolVal() ? "True" : "False");
    case VT_NULL:
        return MakeDispError(kErrInvalidUseOfNull);
    default:
        return Mismatch();
    }
}

DispResult<std::vector<std::uint8_t>> Variant::ToBytes() const {
    if (ValueType() == VT_BYTES) {
        return bytes();
    }
    return Mismatch();
}

DispResult<Variant> Variant::ChangeType(VarType type) const {
    type = static_cast<VarType>(type & ~VT_BYREF);
    const Variant& self = Deref();
    // Copying the dereferenced value makes the result a plain variant, not a reference. This is
    // also how Null, objects, error values and byte arrays convert to their own type, which the
    // switch below would refuse.
    if (type == VT_VARIANT || type == self.ValueType()) {
        Variant copy = self;
        return copy;
    }
    switch (type) {
    case VT_EMPTY:
        return Variant();
    case VT_I2: {
        auto r = ToInteger();
        return r ? DispResult<Variant>(Integer(r.value())) : DispResult<Variant>(r.error());
    }
    case VT_I4: {
        auto r = ToLong();
        return r ? DispResult<Variant>(Long(r.value())) : DispResult<Variant>(r.error());
    }
    case VT_UI1: {
        auto r = ToByte();
        return r ? DispResult<Variant>(Byte(r.value())) : DispResult<Variant>(r.error());
    }
    case VT_BOOL: {
        auto r = ToBoolean();
        return r ? DispResult<Variant>(Boolean(r.value())) : DispResult<Variant>(r.error());
    }
    case VT_R4: {
        auto r = ToSingle();
        return r ? DispResult<Variant>(Single(r.value())) : DispResult<Variant>(r.error());
    }
    case VT_R8: {
        auto r = ToDouble();
        return r ? DispResult<Variant>(Double(r.value())) : DispResult<Variant>(r.error());
    }
    case VT_BSTR: {
        auto r = ToString();
        return r ? DispResult<Variant>(String(std::move(r).value()))
                 : DispResult<Variant>(r.error());
    }
    case VT_DISPATCH:
        // Empty is Nothing.
        if (self.ValueType() == VT_EMPTY) {
            return Object(nullptr);
        }
        return Mismatch();
    default:
        // Targets with no conversion, such as an error value or a byte array, end here. A Null
        // source keeps its own error code instead of the general mismatch.
        if (self.ValueType() == VT_NULL) {
            return MakeDispError(kErrInvalidUseOfNull);
        }
        return Mismatch();
    }
}

DispStatus Variant::Assign(Variant value) {
    // The value is copied out before anything is written, since `value` may refer to the very
    // variant about to change. It also means that the value is stored, not the link.
    Variant plain = value.Deref();
    if (m_ref == nullptr) {
        *this = std::move(plain);
        return {};
    }
    // VT_EMPTY names no type to coerce to, so it is treated like VT_VARIANT.
    if (m_declared == VT_VARIANT || m_declared == VT_EMPTY) {
        *m_ref = std::move(plain);
        return {};
    }
    // Coercion comes before the write, so a failure leaves the target as it was. With a declared
    // VT_I2, the text "12" is stored as Integer 12, while "70000" returns the overflow error.
    DispResult<Variant> coerced = plain.ChangeType(m_declared);
    if (!coerced) {
        return coerced.error();
    }
    *m_ref = std::move(coerced).value();
    return {};
}

bool Variant::operator==(const Variant& other) const {
    // std::variant compares the active alternative first, so Integer 1 and Long 1 differ. The
    // declared type of a reference plays no part, and a Double holding NaN is unequal even to
    // itself.
    return Deref().m_value == other.Deref().m_value;
}

std::string Variant::Describe() const {
    const Variant& self = Deref();
    switch (self.ValueType()) {
    case VT_EMPTY:
        return "Empty";
    case VT_NULL:
        return "Null";
    case VT_BSTR:
        return "\"" + self.bstrVal() + "\"";
    case VT_ERROR:
        return self.IsMissing() ? "Missing" : Format("Error(%d)", self.scode());
    case VT_BYTES: {
        const auto& data = self.bytes();
        std::string text = Format("Byte(%zu)", data.size());
        // Up to 16 bytes are listed; a longer array shows just its size, for instance Byte(17).
        if (data.size() <= 16) {
            text += "{";
            for (std::size_t i = 0; i < data.size(); ++i) {
                text += Format(i == 0 ? "%02X" : " %02X", data[i]);
            }
            text += "}";
        }
        return text;
    }
    case VT_DISPATCH: {
        // A font prints its details, as in Font("Name" 8.25 bold); without one, the general words
        // below are used.
        const std::shared_ptr<IFontDisp> font = FontOf(self);
        if (font) {
            const FontDesc desc = font->Desc();
            return Format("Font(\"%s\" %s%s%s)", desc.name.c_str(),
                          TextOfReal(desc.size, 7).c_str(), desc.bold ? " bold" : "",
                          desc.italic ? " italic" : "");
        }
        return self.pdispVal() ? "Object" : "Nothing";
    }
    default:
        // value() is taken unchecked because the types left here, numbers and Booleans, cannot
        // fail in ToString. A new type that ToString refuses needs a case of its own above.
        return self.ToString().value();
    }
}

} // namespace mor::com
