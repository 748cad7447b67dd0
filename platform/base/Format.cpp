/*
 * Builds strings from printf formats and time stamps, and compares, trims, lowers and quotes
 * single-byte text. Format only gathers its arguments for FormatV, which does the work, and both
 * quoting functions run one template that differs by the test for bytes to escape. Letters and
 * digits are told by byte ranges, so the process locale plays no part in them.
 */
#include "Format.h"

#include "platform/base/Cp1252.h"

#include <array>
#include <cstdio>
#include <locale.h>

namespace mor {

std::string Format(const char* format, ...) {
    va_list args;
    va_start(args, format);
    std::string text = FormatV(format, args);
    va_end(args);
    return text;
}

std::string FormatV(const char* format, va_list args) {
    std::array<char, 256> small{};
    va_list copy;
    // The first vsnprintf uses up the list it is given, so it measures on a copy and args stays
    // fresh for the second pass.
    va_copy(copy, args);
    const int needed = std::vsnprintf(small.data(), small.size(), format, copy);
    va_end(copy);
    if (needed < 0) {
        return {};
    }
    // The count leaves out the terminator: 255 characters still fit the 256 bytes, 256 go to the
    // heap below.
    if (static_cast<size_t>(needed) < small.size()) {
        return std::string(small.data(), static_cast<size_t>(needed));
    }
    // One byte more for the terminator vsnprintf writes; the resize cuts it off again.
    std::string text(static_cast<size_t>(needed) + 1, '\0');
    std::vsnprintf(text.data(), text.size(), format, args);
    text.resize(static_cast<size_t>(needed));
    return text;
}

std::string FormatTime(const char* format, const std::tm& time) {
    static const locale_t cLocale = newlocale(LC_ALL_MASK, "C", nullptr);
    std::array<char, 256> buffer{};
    // strftime_l returns 0 when the text does not fit the buffer, so an over-long stamp comes back
    // empty, not cut.
    const size_t length = strftime_l(buffer.data(), buffer.size(), format, &time, cLocale);
    return std::string(buffer.data(), length);
}

int HexDigitValue(char c) {
    if (c >= '0' && c <= '9') {
        return c - '0';
    }
    if (c >= 'a' && c <= 'f') {
        return c - 'a' + 10;
    }
    if (c >= 'A' && c <= 'F') {
        return c - 'A' + 10;
    }
    return -1;
}

bool EqualsNoCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) {
        return false;
    }
    for (size_t i = 0; i < a.size(); ++i) {
        unsigned char x = static_cast<unsigned char>(a[i]);
        unsigned char y = static_cast<unsigned char>(b[i]);
        // Only A to Z fold; bytes from 0x80 on must match exactly.
        if (x >= 'A' && x <= 'Z') {
            x = static_cast<unsigned char>(x - 'A' + 'a');
        }
        if (y >= 'A' && y <= 'Z') {
            y = static_cast<unsigned char>(y - 'A' + 'a');
        }
        if (x != y) {
            return false;
        }
    }
    return true;
}

std::string_view TrimBlanks(std::string_view text) {
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) {
        text.remove_prefix(1);
    }
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) {
        text.remove_suffix(1);
    }
    return text;
}

std::string TrimSpaces(std::string_view text) {
    const size_t first = text.find_first_not_of(' ');
    if (first == std::string_view::npos) {
        return {};
    }
    const size_t last = text.find_last_not_of(' ');
    return std::string(text.substr(first, last - first + 1));
}

std::string ToLowerAscii(std::string_view text) {
    std::string lower(text);
    for (char& c : lower) {
        if (c >= 'A' && c <= 'Z') {
            c = static_cast<char>(c - 'A' + 'a');
        }
    }
    return lower;
}

namespace {

// Quotes `text`, escaping every byte `escaped` names.
template <class Escaped>
std::string Quote(std::string_view text, Escaped escaped) {
    std::string out = "\"";
    for (char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        // These two are printable, so the escaped test would let them through bare and the quoted
        // text could not be read back.
        if (c == '"' || c == '\\') {
            out += '\\';
            out += c;
        } else if (c == '\t') {
            out += "\\t";
        } else if (escaped(byte)) {
            out += Format("\\x%02X", byte);
        } else {
            out += c;
        }
    }
    return out + "\"";
}

} // namespace

std::string QuoteText(std::string_view text) {
    return Quote(text, [](uint8_t byte) { return byte < 0x20 || byte >= 0x7F; });
}

std::string QuoteCp1252Text(std::string_view cp1252) {
    return Quote(cp1252, Cp1252IsControl);
}

} // namespace mor
