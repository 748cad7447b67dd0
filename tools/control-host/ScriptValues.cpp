/*
 * Turns the words of a script into Variants and Variants into printed text. ScriptValue tries the
 * bag file's own notation first and then the Basic literals, from the narrowest type to the
 * widest, so the order of its tests decides the type a value gets.
 */
#include "ScriptValues.h"

#include "platform/base/Format.h"
#include "platform/com/PropertyBag.h"

#include <charconv>

using mor::com::PropertyBag;
using mor::com::Variant;

namespace {

// The whole text must be digits with an optional minus: "12" passes, while "2.5" stops at the
// point and is left for the Double at the end of ScriptValue.
bool ParseWhole(std::string_view text, long long& out) {
    auto [ptr, ec] = std::from_chars(text.data(), text.data() + text.size(), out);
    return !text.empty() && ec == std::errc() && ptr == text.data() + text.size();
}

// Basic's text literal: no escapes, "" stands for one quote.
mor::Result<Variant> BasicText(std::string_view text) {
    std::string value;
    for (std::size_t i = 1; i + 1 < text.size(); ++i) {
        if (text[i] == '"') {
            // A quote must be followed by another that is not the closing one. So "a""b" gives
            // a"b, while "a"" is refused, its second inner quote being the end of the literal.
            if (text[i + 1] != '"' || i + 2 >= text.size()) {
                return mor::MakeError("a lone quote inside text");
            }
            ++i;
        }
        value += text[i];
    }
    return Variant::String(std::move(value));
}

} // namespace

mor::Result<Variant> ScriptValue(std::string_view text) {
    // Basic's name of a byte array, the bag file's BYTES.
    constexpr std::string_view kByteArray = "UI1()";
    if (text.starts_with(kByteArray)) {
        return PropertyBag::ParseValue("BYTES" + std::string(text.substr(kByteArray.size())));
    }
    mor::Result<Variant> typed = PropertyBag::ParseValue(text);
    if (typed) {
        return typed;
    }
    long long whole = 0;
    if (ParseWhole(text, whole)) {
        // 12 becomes an Integer, -70000 a Long, and 3000000000 is refused here and does not turn
        // into a Double.
        if (whole >= -32768 && whole <= 32767) {
            return Variant::Integer(static_cast<std::int16_t>(whole));
        }
        if (whole >= -2147483648LL && whole <= 2147483647LL) {
            return Variant::Long(static_cast<std::int32_t>(whole));
        }
        return mor::MakeError("number out of range");
    }
    if (text == "True" || text == "False") {
        return Variant::Boolean(text == "True");
    }
    if (text.size() >= 2 && text.front() == '"' && text.back() == '"') {
        return BasicText(text);
    }
    mor::Result<Variant> real = PropertyBag::ParseValue("R8 " + std::string(text));
    if (real) {
        return real;
    }
    return mor::MakeError(mor::Format("\"%s\" is no value", std::string(text).c_str()));
}

std::string ShownValue(const Variant& value) {
    // Looks through a by-reference Variant, so a byte array passed that way is printed whole too.
    const Variant& plain = value.Deref();
    if (plain.ValueType() != mor::com::VT_BYTES) {
        return value.Describe();
    }
    const std::vector<std::uint8_t>& data = plain.bytes();
    std::string text = mor::Format("Byte(%zu){", data.size());
    for (std::size_t i = 0; i < data.size(); ++i) {
        text += mor::Format(i == 0 ? "%02X" : " %02X", data[i]);
    }
    return text + "}";
}
