/*
 * Converts text between UTF-8 and Windows code page 1252, and compares 1252 text without regard to
 * case. Going to UTF-8, each byte becomes a code point and then one to three bytes, so every input
 * has a result. Going to 1252, DecodeUtf8 yields a code point and its length, and Cp1252Byte looks
 * for the matching byte. The converters differ in what they do when either step fails: return an
 * error, put in a question mark, spell out the code point or give the input back unchanged.
 */
#include "platform/base/Cp1252.h"

#include "platform/base/Format.h"

#include <algorithm>
#include <array>

namespace mor {
namespace {

// Code points of the bytes 0x80-0x9F; 0x81, 0x8D, 0x8F, 0x90 and 0x9D map to themselves.
constexpr std::array<char32_t, 32> kHigh = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

constexpr char32_t kHighestCodePoint = 0x10FFFF;

// The lead byte carries the length and the top bits, each later byte six more bits: U+20AC becomes
// 0xE2 0x82 0xAC.
void AppendUtf8(std::string& out, char32_t c) {
    if (c < 0x80) {
        out.push_back(char(c));
    } else if (c < 0x800) {
        out.push_back(char(0xC0 | (c >> 6)));
        out.push_back(char(0x80 | (c & 0x3F)));
    } else if (c < 0x10000) {
        out.push_back(char(0xE0 | (c >> 12)));
        out.push_back(char(0x80 | ((c >> 6) & 0x3F)));
        out.push_back(char(0x80 | (c & 0x3F)));
    } else {
        out.push_back(char(0xF0 | (c >> 18)));
        out.push_back(char(0x80 | ((c >> 12) & 0x3F)));
        out.push_back(char(0x80 | ((c >> 6) & 0x3F)));
        out.push_back(char(0x80 | (c & 0x3F)));
    }
}

// The code point at `at` and the bytes it takes; none for a malformed, overlong or surrogate
// sequence.
std::optional<std::pair<char32_t, size_t>> DecodeUtf8(std::string_view text, size_t at) {
    // `at` has to lie inside the text, as this byte is read without a test; the calling loops
    // ensure it with i < size.
    const auto lead = uint8_t(text[at]);
    size_t extra = 0;
    char32_t c = 0;
    char32_t smallest = 0;
    if (lead < 0x80) {
        return std::pair{char32_t(lead), size_t(1)};
    } else if ((lead & 0xE0) == 0xC0) {
        extra = 1, c = lead & 0x1F, smallest = 0x80;
    } else if ((lead & 0xF0) == 0xE0) {
        extra = 2, c = lead & 0x0F, smallest = 0x800;
    } else if ((lead & 0xF8) == 0xF0) {
        extra = 3, c = lead & 0x07, smallest = 0x10000;
    } else {
        return std::nullopt;
    }
    // The last byte of the sequence sits at at + extra, so that index must exist: 0xE2 0x82 at the
    // end of the text is refused before the loop could read past it.
    if (at + extra >= text.size()) {
        return std::nullopt;
    }
    for (size_t k = 1; k <= extra; ++k) {
        const auto next = uint8_t(text[at + k]);
        if ((next & 0xC0) != 0x80) {
            return std::nullopt;
        }
        c = (c << 6) | (next & 0x3F);
    }
    // `smallest` is the lowest code point that needs this many bytes. 0xC0 0xAF decodes to 0x2F,
    // which is below 0x80, so it is refused as overlong.
    if (c < smallest || c > kHighestCodePoint || (c >= 0xD800 && c <= 0xDFFF)) {
        return std::nullopt;
    }
    return std::pair{c, extra + 1};
}

// The 1252 letter that a letter followed by a combining mark composes to, as a decomposed name
// (macOS writes "é" as "e" and U+0301) reads composed: NFC for the letters 1252 holds.
struct Composition {
    char32_t mark;
    const char* bases;    // capitals; a small letter composes to its capital's byte + 0x20
    const char* composed; // the capitals' bytes, in order
};

constexpr Composition kCompositions[] = {
    {0x0300, "AEIOU", "\xC0\xC8\xCC\xD2\xD9"},      // grave
    {0x0301, "AEIOUY", "\xC1\xC9\xCD\xD3\xDA\xDD"}, // acute
    {0x0302, "AEIOU", "\xC2\xCA\xCE\xD4\xDB"},      // circumflex
    {0x0303, "ANO", "\xC3\xD1\xD5"},                // tilde
    {0x0308, "AEIOU", "\xC4\xCB\xCF\xD6\xDC"},      // diaeresis
    {0x030A, "A", "\xC5"},                          // ring above
    {0x0327, "C", "\xC7"},                          // cedilla
};

// For 'e' and U+0301 the capital is 'E', second in "AEIOUY", so the table gives 0xC9, and 0x20 for
// the small letter makes it 0xE9. A pair that is not listed gives nothing.
std::optional<uint8_t> Composed(uint8_t base, char32_t mark) {
    // ÿ Ÿ and š ž Š Ž do not follow the capital + 0x20 rule.
    if (mark == 0x0308 && (base == 'Y' || base == 'y')) {
        return uint8_t(base == 'Y' ? 0x9F : 0xFF);
    }
    if (mark == 0x030C && (base == 'S' || base == 's' || base == 'Z' || base == 'z')) {
        // The small forms lie 0x10 above the capitals here: 'z' gives 0x8E + 0x10 = 0x9E.
        return uint8_t((base == 'S' || base == 's' ? 0x8A : 0x8E) + (base >= 'a' ? 0x10 : 0));
    }
    const bool small = base >= 'a' && base <= 'z';
    const char capital = small ? char(base - 0x20) : char(base);
    for (const Composition& c : kCompositions) {
        if (c.mark != mark) {
            continue;
        }
        for (size_t i = 0; c.bases[i] != '\0'; ++i) {
            if (c.bases[i] == capital) {
                return uint8_t(uint8_t(c.composed[i]) + (small ? 0x20 : 0));
            }
        }
    }
    return std::nullopt;
}

} // namespace

char32_t Cp1252CodePoint(uint8_t byte) {
    return byte >= 0x80 && byte < 0xA0 ? kHigh[byte - 0x80] : char32_t(byte);
}

bool Cp1252IsControl(uint8_t byte) {
    // The test is on the code point because the byte range alone does not decide it: 0x80 is
    // U+20AC and no control, while 0x81 stays U+0081 and is one.
    const char32_t codePoint = Cp1252CodePoint(byte);
    return codePoint < 0x20 || (codePoint >= 0x7F && codePoint < 0xA0);
}

std::optional<uint8_t> Cp1252Byte(char32_t codePoint) {
    if (codePoint < 0x80 || (codePoint >= 0xA0 && codePoint <= 0xFF)) {
        return uint8_t(codePoint);
    }
    // U+0080 to U+009F also come here, and just the five that map to themselves are found; U+0085
    // gives nothing.
    for (size_t i = 0; i < kHigh.size(); ++i) {
        if (kHigh[i] == codePoint) {
            return uint8_t(0x80 + i);
        }
    }
    return std::nullopt;
}

std::string Cp1252ToUtf8(std::string_view cp1252) {
    std::string out;
    out.reserve(cp1252.size());
    for (const char byte : cp1252) {
        AppendUtf8(out, Cp1252CodePoint(uint8_t(byte)));
    }
    return out;
}

std::string NameOfCharacter(char32_t codePoint) {
    std::string shown;
    AppendUtf8(shown, codePoint);
    return Format("The character \"%s\" (U+%04X)", shown.c_str(), unsigned(codePoint));
}

Result<std::string> Utf8ToCp1252(std::string_view utf8) {
    std::string out;
    out.reserve(utf8.size());
    for (size_t i = 0; i < utf8.size();) {
        const auto decoded = DecodeUtf8(utf8, i);
        if (!decoded) {
            return MakeError(Format("The text is not valid UTF-8 at byte %u", unsigned(i)));
        }
        std::optional<uint8_t> byte = Cp1252Byte(decoded->first);
        // A combining mark has no byte of its own, so it is tried on the letter already written:
        // the "e" in `out` is popped and 0xE9 pushed in its place. With nothing written yet there
        // is no letter to join, and the mark is an error.
        if (!byte && !out.empty()) {
            if (const auto composed = Composed(uint8_t(out.back()), decoded->first)) {
                out.pop_back();
                byte = composed;
            }
        }
        if (!byte) {
            return MakeError(NameOfCharacter(decoded->first) +
                             " cannot be stored in code page 1252");
        }
        out.push_back(char(*byte));
        i += decoded->second;
    }
    return out;
}

std::string Utf8ToCp1252Lossy(std::string_view utf8) {
    std::string out;
    out.reserve(utf8.size());
    for (size_t i = 0; i < utf8.size();) {
        const auto decoded = DecodeUtf8(utf8, i);
        if (!decoded) {
            // Moving on by a single byte lets decoding pick up again at the next good sequence:
            // 0xFF followed by "a" gives "?a".
            out.push_back('?');
            ++i;
            continue;
        }
        out.push_back(char(Cp1252Byte(decoded->first).value_or('?')));
        i += decoded->second;
    }
    return out;
}

bool IsValidUtf8(std::string_view bytes) {
    for (size_t i = 0; i < bytes.size();) {
        const auto decoded = DecodeUtf8(bytes, i);
        if (!decoded) {
            return false;
        }
        i += decoded->second;
    }
    return true;
}

Result<std::string> Utf8OrCp1252ToCp1252(std::string_view bytes) {
    Result<std::string> utf8 = Utf8ToCp1252(bytes);
    // The input comes back untouched both when it is not UTF-8 and when it is valid UTF-8 holding
    // a character that 1252 lacks.
    return utf8 ? std::move(utf8) : Result<std::string>(std::string(bytes));
}

std::string Utf8OrCp1252ToCp1252Escaped(std::string_view bytes) {
    std::string out;
    out.reserve(bytes.size());
    for (size_t i = 0; i < bytes.size();) {
        const auto decoded = DecodeUtf8(bytes, i);
        if (!decoded) {
            // One malformed sequence anywhere makes the whole input count as 1252 already, so what
            // was converted up to here is dropped.
            return std::string(bytes);
        }
        if (const auto byte = Cp1252Byte(decoded->first)) {
            out.push_back(char(*byte));
        } else {
            // The escape is plain ASCII, so it fits in 1252: U+4E2D is written as <U+4E2D>.
            out += Format("<U+%04X>", unsigned(decoded->first));
        }
        i += decoded->second;
    }
    return out;
}

uint8_t Cp1252UpperCase(uint8_t byte) {
    // 0xF7 is the division sign, and 0x20 below it lies the multiplication sign, so it must not be
    // shifted like the letters around it.
    if ((byte >= 'a' && byte <= 'z') || (byte >= 0xE0 && byte <= 0xFE && byte != 0xF7)) {
        return uint8_t(byte - 0x20);
    }
    switch (byte) {
    case 0x9A: // š
        return 0x8A;
    case 0x9C: // œ
        return 0x8C;
    case 0x9E: // ž
        return 0x8E;
    case 0xFF: // ÿ
        return 0x9F;
    default:
        return byte;
    }
}

bool EqualsNoCaseCp1252(std::string_view a, std::string_view b) {
    // The sizes are compared first because std::equal reads as many bytes of b as a has.
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return Cp1252UpperCase(uint8_t(x)) == Cp1252UpperCase(uint8_t(y));
           });
}

} // namespace mor
