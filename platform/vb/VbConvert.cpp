/*
 * Converts numbers and text to small integers, returning an error value where a plain cast would
 * wrap or be undefined. The text forms parse with ParseNumber and then call the double form of the
 * same conversion, so rounding and range rules live in Narrow alone. Unreadable text is a type
 * mismatch, a number out of range an overflow.
 */
#include "platform/vb/VbConvert.h"

#include <cmath>

namespace mor::vb {

// 1.5 and 2.5 both give 2, and 3.5 gives 4.
double RoundHalfEven(double value) {
    return std::nearbyint(value); // the default rounding mode is to nearest, ties to even
}

// Takes an optional sign, digits and one point, with blanks or tabs around them. "5." and ".5"
// pass; "-", "." and "1e3" do not.
std::optional<double> ParseNumber(std::string_view text) {
    size_t begin = text.find_first_not_of(" \t");
    if (begin == std::string_view::npos) {
        return std::nullopt;
    }
    size_t end = text.find_last_not_of(" \t");
    std::string_view s = text.substr(begin, end - begin + 1);
    size_t i = 0;
    bool negative = false;
    if (s[i] == '+' || s[i] == '-') {
        negative = s[i] == '-';
        ++i;
    }
    double whole = 0;
    double scale = 1;
    bool digits = false;
    bool point = false;
    for (; i < s.size(); ++i) {
        char c = s[i];
        if (c >= '0' && c <= '9') {
            digits = true;
            if (point) {
                // For "12.34" the scale goes to 0.1 and then 0.01, adding 0.3 and 0.04 to 12.
                scale /= 10;
                whole += (c - '0') * scale;
            } else {
                whole = whole * 10 + (c - '0');
            }
        } else if (c == '.' && !point) {
            point = true;
        } else {
            return std::nullopt;
        }
    }
    if (!digits) {
        return std::nullopt;
    }
    return negative ? -whole : whole;
}

namespace {

template <class T>
VbValue<T> Narrow(double value, double low, double high) {
    // NaN would slip through the range test below, as its comparisons are false. A very long run
    // of digits arrives here as infinity.
    if (!std::isfinite(value)) {
        return VbValue<T>::Fail(vbErrOverflow);
    }
    // Rounding precedes the range test: for CInt 32767.4 fits, while 32767.5 becomes 32768 and
    // overflows.
    double rounded = RoundHalfEven(value);
    if (rounded < low || rounded > high) {
        return VbValue<T>::Fail(vbErrOverflow);
    }
    return VbValue<T>::Of(static_cast<T>(rounded));
}

template <class T>
VbValue<T> FromText(std::string_view text, VbValue<T> (*convert)(double)) {
    std::optional<double> number = ParseNumber(text);
    if (!number) {
        return VbValue<T>::Fail(vbErrTypeMismatch);
    }
    return convert(*number);
}

} // namespace

VbValue<int16_t> CInt(double value) {
    return Narrow<int16_t>(value, -32768.0, 32767.0);
}
VbValue<int32_t> CLng(double value) {
    return Narrow<int32_t>(value, -2147483648.0, 2147483647.0);
}
VbValue<uint8_t> CByte(double value) {
    return Narrow<uint8_t>(value, 0.0, 255.0);
}
VbValue<int16_t> CInt(std::string_view text) {
    // The cast picks the double overload, as CInt alone names two functions.
    return FromText<int16_t>(text, static_cast<VbValue<int16_t> (*)(double)>(&CInt));
}
VbValue<int32_t> CLng(std::string_view text) {
    return FromText<int32_t>(text, static_cast<VbValue<int32_t> (*)(double)>(&CLng));
}
VbValue<uint8_t> CByte(std::string_view text) {
    return FromText<uint8_t>(text, static_cast<VbValue<uint8_t> (*)(double)>(&CByte));
}

} // namespace mor::vb
