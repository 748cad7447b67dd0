/*
 * Converts 128-bit identifiers between their text form and their value, and hashes them for use as
 * keys. Parsing walks the text once with a shared position that the small readers advance, and a
 * failure anywhere makes the whole text an error. Printing gives the braced upper-case form, which
 * parses back to the same value.
 */
#include "platform/com/Guid.h"

#include "platform/base/Format.h"

namespace mor::com {

namespace {

// Reads `digits` hex digits at `pos`; false on anything else.
bool ReadHex(std::string_view text, std::size_t& pos, int digits, std::uint64_t& out) {
    // Builds the number from the left: "1F" gives 1, then 1 * 16 + 15 = 31. Text that ends too
    // early counts as a bad digit.
    out = 0;
    for (int i = 0; i < digits; ++i, ++pos) {
        const int value = pos < text.size() ? HexDigitValue(text[pos]) : -1;
        if (value < 0) {
            return false;
        }
        out = out * 16 + static_cast<std::uint64_t>(value);
    }
    return true;
}

bool Expect(std::string_view text, std::size_t& pos, char c) {
    if (pos < text.size() && text[pos] == c) {
        ++pos;
        return true;
    }
    return false;
}

} // namespace

Result<Guid> ParseGuid(std::string_view text) {
    std::string_view body = text;
    // Braces are removed as a pair; a lone one stays in the body and fails as a non-digit or as
    // leftover text.
    if (body.size() >= 2 && body.front() == '{' && body.back() == '}') {
        body = body.substr(1, body.size() - 2);
    }
    Guid guid;
    std::size_t pos = 0;
    std::uint64_t value = 0;
    // Once good is false the && chains stop reading; the fields may then hold leftovers, but the
    // guid is dropped below.
    bool good = ReadHex(body, pos, 8, value);
    guid.data1 = static_cast<std::uint32_t>(value);
    good = good && Expect(body, pos, '-') && ReadHex(body, pos, 4, value);
    guid.data2 = static_cast<std::uint16_t>(value);
    good = good && Expect(body, pos, '-') && ReadHex(body, pos, 4, value);
    guid.data3 = static_cast<std::uint16_t>(value);
    good = good && Expect(body, pos, '-');
    for (int i = 0; good && i < 8; ++i) {
        // The last dash stands after the second of the eight bytes, splitting them into groups of
        // 4 and 12 digits.
        if (i == 2) {
            good = Expect(body, pos, '-');
        }
        good = good && ReadHex(body, pos, 2, value);
        guid.data4[static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(value);
    }
    // The position check rejects extra characters after a complete identifier.
    if (!good || pos != body.size()) {
        return MakeError(Format("\"%.*s\" is not a class identifier", static_cast<int>(text.size()),
                                text.data()));
    }
    return guid;
}

std::string GuidToString(const Guid& guid) {
    const auto& d = guid.data4;
    return Format("{%08X-%04X-%04X-%02X%02X-%02X%02X%02X%02X%02X%02X}", guid.data1, guid.data2,
                  guid.data3, d[0], d[1], d[2], d[3], d[4], d[5], d[6], d[7]);
}

std::size_t GuidHash::operator()(const Guid& guid) const {
    // Takes in the same fields that equality compares, so equal identifiers hash alike; unsigned
    // overflow simply wraps.
    std::size_t hash = guid.data1;
    hash = hash * 31 + guid.data2;
    hash = hash * 31 + guid.data3;
    for (std::uint8_t byte : guid.data4) {
        hash = hash * 31 + byte;
    }
    return hash;
}

} // namespace mor::com
