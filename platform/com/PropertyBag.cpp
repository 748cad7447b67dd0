/*
 * Keeps a control's persisted properties as an ordered list of names and variants, and converts
 * that list to and from text. Writing drops values equal to their default, and reading fills the
 * default back in, so both sides must pass the same default for a property. Save prints entries
 * through ValueText, and Parse reads them back through ParseValue, which takes a value apart with
 * a small cursor-based reader. The two value functions must therefore agree on type words, field
 * order and escapes. Damage to one line or one value is reported and leaves the rest usable.
 */
#include "platform/com/PropertyBag.h"

#include "platform/base/Format.h"
#include "platform/com/Font.h"
#include "platform/win/FileIo.h"
#include "platform/win/Warning.h"
#include "platform/win/WinPath.h"

#include <cctype>
#include <cfloat>
#include <charconv>
#include <cmath>
#include <cstdlib>

namespace mor::com {

namespace {

// Two font objects with equal descriptions count as the same value although they are different
// objects. A font against something that is no font is unequal.
bool SameValue(const Variant& a, const Variant& b) {
    const std::shared_ptr<IFontDisp> fontA = FontOf(a);
    const std::shared_ptr<IFontDisp> fontB = FontOf(b);
    if (fontA || fontB) {
        return fontA && fontB && fontA->Desc() == fontB->Desc();
    }
    return a == b;
}

std::string Real(double value) {
    // Seventeen significant digits are enough for a double to read back as the identical value;
    // 0.1 is written as 0.10000000000000001.
    return Format("%.17G", value);
}

// Reads the parts of one value; each Take... fails on anything unexpected.
class ValueReader {
public:
    // Keeps a view, not a copy, so the text must outlive the reader.
    explicit ValueReader(std::string_view text) : m_text(text) {}

    void SkipSpaces() {
        while (m_pos < m_text.size() && m_text[m_pos] == ' ') {
            ++m_pos;
        }
    }
    // Moves past trailing spaces as a side effect, so a value followed by blanks still counts as
    // finished.
    bool AtEnd() {
        SkipSpaces();
        return m_pos == m_text.size();
    }
    // Gives an empty view at the end of the text; the callers treat that as a missing field.
    std::string_view Word() {
        SkipSpaces();
        const std::size_t start = m_pos;
        while (m_pos < m_text.size() && m_text[m_pos] != ' ') {
            ++m_pos;
        }
        return m_text.substr(start, m_pos - start);
    }
    bool Integer(long long low, long long high, long long& out) {
        const std::string_view word = Word();
        const char* end = word.data() + word.size();
        auto [ptr, ec] = std::from_chars(word.data(), end, out);
        // The number must fill the whole word: "12x" stops early and fails, and so does "+5",
        // since from_chars takes no plus sign. A value outside low to high may already be in out
        // when this returns false, so out counts only on success.
        return !word.empty() && ec == std::errc() && ptr == end && out >= low && out <= high;
    }
    bool RealNumber(double& out) {
        // strtod needs a terminated string, which a view into the middle of the text is not.
        const std::string word(Word());
        // Without this test an empty word would pass, because strtod would stop at the start,
        // which is also the end.
        if (word.empty()) {
            return false;
        }
        char* end = nullptr;
        out = std::strtod(word.c_str(), &end);
        // The finite test turns away "inf", "nan" and numbers too large for a double, such as
        // 1E999.
        return end == word.c_str() + word.size() && std::isfinite(out);
    }
    // Reads from the opening to the closing quote, so spaces inside are kept, unlike in Word. Text
    // that ends before the closing quote fails, as does an unknown escape.
    bool QuotedText(std::string& out) {
        SkipSpaces();
        if (m_pos >= m_text.size() || m_text[m_pos] != '"') {
            return false;
        }
        ++m_pos;
        out.clear();
        while (m_pos < m_text.size()) {
            const char c = m_text[m_pos++];
            if (c == '"') {
                return true;
            }
            if (c != '\\') {
                out += c;
                continue;
            }
            if (m_pos >= m_text.size()) {
                return false;
            }
            const char escaped = m_text[m_pos++];
            if (escaped == '"' || escaped == '\\') {
                out += escaped;
            } else if (escaped == 't') {
                // The length test comes before the two digits are looked at, so a cut-off escape
                // cannot read past the end. \x41 gives 4 * 16 + 1 = 65, the letter A.
                out += '\t';
            } else if (escaped == 'x' && m_pos + 2 <= m_text.size() &&
                       HexDigitValue(m_text[m_pos]) >= 0 && HexDigitValue(m_text[m_pos + 1]) >= 0) {
                out += static_cast<char>(HexDigitValue(m_text[m_pos]) * 16 +
                                         HexDigitValue(m_text[m_pos + 1]));
                m_pos += 2;
            } else {
                return false;
            }
        }
        return false;
    }

private:
    std::string_view m_text;
    std::size_t m_pos = 0;
};

} // namespace

// An error says what is wrong.
Result<Variant> PropertyBag::ParseValue(std::string_view text) {
    // The first word names the type and picks the branch that reads the rest. The branches record
    // trouble in good and build a value regardless; the check at the end then discards that value.
    ValueReader reader(text);
    const std::string type(reader.Word());
    long long number = 0;
    double real = 0;
    Variant value;
    bool good = true;
    // Nothing to read: the default-constructed variant stands as the value.
    if (type == "EMPTY") {
    } else if (type == "NULL") {
        value = Variant::Null();
    } else if (type == "I2") {
        good = reader.Integer(-32768, 32767, number);
        value = Variant::Integer(static_cast<std::int16_t>(number));
    } else if (type == "I4") {
        good = reader.Integer(-2147483648LL, 2147483647LL, number);
        value = Variant::Long(static_cast<std::int32_t>(number));
    } else if (type == "UI1") {
        good = reader.Integer(0, 255, number);
        value = Variant::Byte(static_cast<std::uint8_t>(number));
    } else if (type == "R4" || type == "R8") {
        // An R4 must also fit a float: 1E39 is a fine R8 but is refused as an R4.
        good = reader.RealNumber(real) &&
               (type == "R8" || std::fabs(real) <= static_cast<double>(FLT_MAX));
        value = type == "R4" ? Variant::Single(static_cast<float>(real)) : Variant::Double(real);
    } else if (type == "BOOL") {
        const std::string_view word = reader.Word();
        good = word == "True" || word == "False";
        value = Variant::Boolean(word == "True");
    } else if (type == "BSTR") {
        std::string textValue;
        good = reader.QuotedText(textValue);
        value = Variant::String(std::move(textValue));
    } else if (type == "BYTES") {
        std::vector<std::uint8_t> bytes;
        // Takes byte words until the text runs out, so a bare BYTES is a valid empty array and
        // "BYTES 0A FF" gives 10 and 255. A byte needs exactly two digits.
        while (good && !reader.AtEnd()) {
            const std::string_view word = reader.Word();
            good = word.size() == 2 && HexDigitValue(word[0]) >= 0 && HexDigitValue(word[1]) >= 0;
            if (good) {
                bytes.push_back(static_cast<std::uint8_t>(HexDigitValue(word[0]) * 16 +
                                                          HexDigitValue(word[1])));
            }
        }
        value = Variant::Bytes(std::move(bytes));
    } else if (type == "FONT") {
        FontDesc desc;
        long long weight = 0, italic = 0, underline = 0, strike = 0, charset = 0;
        // The fields are read in the order ValueText prints them, and the first bad one stops the
        // chain. In "MS Sans Serif" 8.25 700 0 0 0 0 the numbers are size, weight, italic,
        // underline, strikethrough and charset.
        good = reader.QuotedText(desc.name) && reader.RealNumber(desc.size) && desc.size > 0 &&
               desc.size < 2000 && reader.Integer(0, 1000, weight) &&
               reader.Integer(0, 1, italic) && reader.Integer(0, 1, underline) &&
               reader.Integer(0, 1, strike) && reader.Integer(0, 255, charset);
        desc.weight = static_cast<std::int16_t>(weight);
        // Bold has no field of its own in the text; it follows from the weight, so 700 loads as
        // bold and 400 does not.
        desc.bold = weight >= 600;
        desc.italic = italic != 0;
        desc.underline = underline != 0;
        desc.strikethrough = strike != 0;
        desc.charset = static_cast<std::int16_t>(charset);
        value = Variant::Object(CreateStdFont(desc));
    } else {
        return MakeError(Format("unknown type \"%s\"", type.c_str()));
    }
    // The end test refuses surplus words, as in "I2 12 13".
    if (!good || !reader.AtEnd()) {
        return MakeError(Format("bad %s value", type.c_str()));
    }
    return value;
}

// The inverse of ParseValue: a type added here needs its branch there, or saved text will not
// load.
Result<std::string> PropertyBag::ValueText(const Variant& value) {
    switch (value.ValueType()) {
    case VT_EMPTY:
        return std::string("EMPTY");
    case VT_NULL:
        return std::string("NULL");
    case VT_I2:
        return Format("I2 %d", value.iVal());
    case VT_I4:
        return Format("I4 %d", value.lVal());
    case VT_UI1:
        return Format("UI1 %u", value.bVal());
    case VT_R4:
        // Widening a float to double is exact, so narrowing it again on load gives the same float.
        return "R4 " + Real(static_cast<double>(value.fltVal()));
    case VT_R8:
        return "R8 " + Real(value.dblVal());
    case VT_BOOL:
        return std::string(value.boolVal() ? "BOOL True" : "BOOL False");
    case VT_BSTR:
        return "BSTR " + QuoteText(value.bstrVal());
    case VT_BYTES: {
        std::string text = "BYTES";
        for (std::uint8_t byte : value.bytes()) {
            // Two digits even for small bytes, because the reader refuses a single one.
            text += Format(" %02X", byte);
        }
        return text;
    }
    default:
        break;
    }
    // A font's variant type is that of a general object, so fonts are recognised here after the
    // switch; other objects end in the error below.
    if (const std::shared_ptr<IFontDisp> font = FontOf(value)) {
        const FontDesc d = font->Desc();
        return Format("FONT %s %s %d %d %d %d %d", QuoteText(d.name).c_str(), Real(d.size).c_str(),
                      d.weight, d.italic ? 1 : 0, d.underline ? 1 : 0, d.strikethrough ? 1 : 0,
                      d.charset);
    }
    return MakeError("a value of this type cannot be saved");
}

namespace {

bool ValidName(std::string_view name) {
    if (name.empty()) {
        return false;
    }
    for (char c : name) {
        // An equals sign could be taken for the separator and a line break would split the entry.
        // The cast matters where char is signed: bytes from 0x80 up would be negative and wrongly
        // count as control characters.
        if (static_cast<unsigned char>(c) < 0x20 || c == '=' || c == 0x7F) {
            return false;
        }
    }
    // Outer spaces would blur into the spaces around the separator.
    return name.front() != ' ' && name.back() != ' ';
}

} // namespace

Variant PropertyBag::ReadProperty(std::string_view name, const Variant& defaultValue) const {
    for (const auto& [entryName, stored] : m_entries) {
        if (!EqualsNoCase(entryName, name)) {
            continue;
        }
        // The default decides what is acceptable: a font default takes a stored font and nothing
        // else, since ChangeType is not tried for it.
        if (FontOf(defaultValue)) {
            if (FontOf(stored)) {
                return stored;
            }
        } else {
            const VarType type = defaultValue.ValueType();
            DispResult<Variant> value =
                type == VT_EMPTY ? DispResult<Variant>(stored) : stored.ChangeType(type);
            if (value) {
                return value.value();
            }
        }
        win::ReportWarning(Format("Property \"%s\" holds %s, which is no %s: its default is used",
                                  entryName.c_str(), stored.Describe().c_str(),
                                  std::string(VarTypeName(defaultValue.ValueType())).c_str()));
        // The first entry with the name settles the matter, even when its value is unusable.
        return defaultValue;
    }
    return defaultValue;
}

void PropertyBag::WriteProperty(std::string_view name, const Variant& value,
                                const Variant& defaultValue) {
    auto it = m_entries.begin();
    while (it != m_entries.end() && !EqualsNoCase(it->first, name)) {
        ++it;
    }
    // Removing the old entry matters: a property changed and then set back to its default would
    // otherwise load with the stale value.
    if (SameValue(value, defaultValue)) {
        if (it != m_entries.end()) {
            m_entries.erase(it);
        }
        return;
    }
    // The bag keeps its own copy of a font, as a saved form would.
    const std::shared_ptr<IFontDisp> font = FontOf(value);
    Variant stored = font ? Variant::Object(CloneFont(font)) : value.Deref();
    if (it != m_entries.end()) {
        // Replacing the value in place keeps the entry's position and the spelling of its name
        // from the first write.
        it->second = std::move(stored);
    } else {
        m_entries.emplace_back(std::string(name), std::move(stored));
    }
}

// False also for a property whose last write equalled its default, since that write leaves no
// entry.
bool PropertyBag::Contains(std::string_view name) const {
    for (const auto& entry : m_entries) {
        if (EqualsNoCase(entry.first, name)) {
            return true;
        }
    }
    return false;
}

std::string PropertyBag::Save() const {
    std::string text;
    for (const auto& [name, value] : m_entries) {
        Result<std::string> valueText = ValueText(value);
        // The name is checked by the rule Parse applies, so no line is written that would be
        // refused on loading. A failing entry costs just itself.
        if (!ValidName(name) || !valueText) {
            win::ReportWarning(Format("Property \"%s\" cannot be saved", name.c_str()));
            continue;
        }
        text += name + " = " + valueText.value() + "\n";
    }
    return text;
}

PropertyBag PropertyBag::Parse(std::string_view text, std::vector<std::string>* problems) {
    PropertyBag bag;
    int lineNumber = 0;
    while (!text.empty()) {
        ++lineNumber;
        const std::size_t end = text.find('\n');
        // Without a further line break end is npos, and substr then takes the whole rest as the
        // last line.
        std::string_view line = text.substr(0, end);
        text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
        // Accepts files with Windows line ends; a trailing carriage return would otherwise stick
        // to the value.
        if (!line.empty() && line.back() == '\r') {
            line.remove_suffix(1);
        }
        // Blank lines are no problem to report, but they were counted above, so reported numbers
        // match those in an editor.
        if (line.find_first_not_of(' ') == std::string_view::npos) {
            continue;
        }
        // The first separator is the right one because a name cannot contain an equals sign, while
        // a value can: Caption = BSTR "a = b" splits after Caption. The 3 below is the separator's
        // length.
        const std::size_t equals = line.find(" = ");
        std::string problem;
        if (equals == std::string_view::npos || !ValidName(line.substr(0, equals))) {
            problem = "no \"Name = value\"";
        } else {
            Result<Variant> value = ParseValue(line.substr(equals + 3));
            if (value) {
                bag.m_entries.emplace_back(std::string(line.substr(0, equals)),
                                           std::move(value).value());
                continue;
            }
            problem = value.error().message;
        }
        if (problems != nullptr) {
            problems->push_back(Format("line %d: %s", lineNumber, problem.c_str()));
        }
    }
    // A name given twice keeps its last value.
    std::vector<std::pair<std::string, Variant>> unique;
    // The survivor keeps the place and spelling of the first occurrence: A = I2 1, B = I2 2, a =
    // I2 3 becomes A with 3, then B with 2. This restores the rule of one entry per name that the
    // lookups and WriteProperty count on.
    for (auto& entry : bag.m_entries) {
        auto it = unique.begin();
        while (it != unique.end() && !EqualsNoCase(it->first, entry.first)) {
            ++it;
        }
        if (it != unique.end()) {
            it->second = std::move(entry.second);
        } else {
            unique.push_back(std::move(entry));
        }
    }
    bag.m_entries = std::move(unique);
    return bag;
}

Result<void> PropertyBag::SaveToFile(const std::filesystem::path& path) const {
    return win::WriteFileAtomically(path, Save());
}

// Fails when the file cannot be read or does not exist. Bad lines inside it do not make the load
// fail; they go to problems, and the bag holds what could be read.
Result<PropertyBag> PropertyBag::LoadFromFile(const std::filesystem::path& path,
                                              std::vector<std::string>* problems) {
    Result<std::optional<std::string>> bytes = win::ReadFileIfExists(path);
    if (!bytes) {
        return bytes.error();
    }
    if (!bytes.value()) {
        return MakeError(Format("%s does not exist", win::MessageNameOf(path).c_str()));
    }
    return Parse(*bytes.value(), problems);
}

} // namespace mor::com
