/*
 * Builds typed values, reads them back with range checks and converts them between types. Each
 * factory sets the type and the one member that carries it, and the As... readers look at the type
 * before they touch that member. ConvertTo is built on those readers and on ParseNumber, and turns
 * most of their failures into its own error. Dates pass through FormatDate and ParseDate in one
 * fixed 19-character form, so a date written as text can be read back.
 */
#include "Value.h"

#include "DaoErrors.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <ctime>

namespace dao {

Value Value::Byte(uint8_t value) {
    Value v;
    v.m_type = Type::Byte;
    v.m_integer = value;
    return v;
}

Value Value::Long(int64_t value) {
    Value v;
    v.m_type = Type::Long;
    v.m_integer = value;
    return v;
}

Value Value::Text(std::string cp1252) {
    Value v;
    v.m_type = Type::Text;
    v.m_text = std::move(cp1252);
    return v;
}

Value Value::Binary(Bytes bytes) {
    Value v;
    v.m_type = Type::LongBinary;
    v.m_bytes = std::move(bytes);
    return v;
}

Value Value::Date(DateTime date) {
    Value v;
    v.m_type = Type::Date;
    v.m_date = date;
    return v;
}

namespace {

mor::Error NullRead() {
    return Fail(kErrInvalidUseOfNull, "Field is Null.");
}
mor::Error WrongType() {
    return Fail(kErrTypeMismatch, "Value of the wrong type.");
}
mor::Error OutOfRange() {
    return Fail(kErrOverflow, "Number out of range.");
}

// The two types that keep their value in m_integer; Byte and Long differ only in the range
// allowed.
bool IsNumber(Type type) {
    return type == Type::Byte || type == Type::Long;
}

} // namespace

Result<uint8_t> Value::AsByte() const {
    if (IsNull()) {
        return NullRead();
    }
    if (!IsNumber(m_type)) {
        return WrongType();
    }
    if (m_integer < 0 || m_integer > 255) {
        return OutOfRange();
    }
    return uint8_t(m_integer);
}

// A Long is stored in 64 bits, so the range is checked on reading: 3000000000 fails here but is
// returned by AsUnsigned.
Result<int32_t> Value::AsLong() const {
    if (IsNull()) {
        return NullRead();
    }
    if (!IsNumber(m_type)) {
        return WrongType();
    }
    if (m_integer < INT32_MIN || m_integer > INT32_MAX) {
        return OutOfRange();
    }
    return int32_t(m_integer);
}

Result<uint32_t> Value::AsUnsigned() const {
    if (IsNull()) {
        return NullRead();
    }
    if (!IsNumber(m_type)) {
        return WrongType();
    }
    if (m_integer < 0 || m_integer > int64_t(UINT32_MAX)) {
        return OutOfRange();
    }
    return uint32_t(m_integer);
}

// Numbers become decimal text, dates the stored form, and bytes are copied one to one into
// characters. Null is an error, not an empty string.
Result<std::string> Value::AsText() const {
    switch (m_type) {
    case Type::Null:
        return NullRead();
    case Type::Text:
        return m_text;
    case Type::Byte:
    case Type::Long:
        return std::to_string(m_integer);
    case Type::Date:
        return FormatDate(m_date);
    case Type::LongBinary:
        return std::string(m_bytes.begin(), m_bytes.end());
    }
    return WrongType();
}

// Text and binary are copied byte for byte. Numbers and dates have no byte form here and are
// refused.
Result<Bytes> Value::AsBytes() const {
    if (IsNull()) {
        return NullRead();
    }
    if (m_type == Type::LongBinary) {
        return m_bytes;
    }
    if (m_type == Type::Text) {
        return Bytes(m_text.begin(), m_text.end());
    }
    return WrongType();
}

// Text is accepted only if ParseDate takes it, so a date without its time part is a wrong type.
Result<DateTime> Value::AsDate() const {
    if (IsNull()) {
        return NullRead();
    }
    if (m_type == Type::Date) {
        return m_date;
    }
    if (m_type == Type::Text) {
        DateTime date;
        if (ParseDate(m_text, date)) {
            return date;
        }
    }
    return WrongType();
}

std::string FormatDate(const DateTime& date) {
    char text[32];
    // A valid date fills 19 characters, so the buffer has room to spare.
    std::snprintf(text, sizeof text, "%04d-%02d-%02d %02d:%02d:%02d", date.year, date.month,
                  date.day, date.hour, date.minute, date.second);
    return text;
}

bool ValidDate(const DateTime& d) {
    static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    // The month must be checked before it is used as an index into kDays below.
    if (d.year < 100 || d.year > 9999 || d.month < 1 || d.month > 12 || d.hour > 23 ||
        d.minute > 59 || d.second > 59) {
        return false;
    }
    // Century years are leap only when divisible by 400: 1900 is not, 2000 is, so February 2000
    // gets 28 + 1 = 29 days.
    const bool leap = (d.year % 4 == 0 && d.year % 100 != 0) || d.year % 400 == 0;
    const int days = kDays[d.month - 1] + (d.month == 2 && leap ? 1 : 0);
    return d.day >= 1 && d.day <= days;
}

bool ParseDate(std::string_view text, DateTime& date) {
    // The length is tested first, which keeps every index used below inside the text.
    if (text.size() != 19 || text[4] != '-' || text[7] != '-' || text[10] != ' ' ||
        text[13] != ':' || text[16] != ':') {
        return false;
    }
    // Reads exactly `length` digits from `at`; a sign or a blank makes it fail. With four digits
    // at most, the year fits in 16 bits.
    auto number = [&](size_t at, size_t length, int& out) {
        out = 0;
        for (size_t i = at; i < at + length; ++i) {
            if (text[i] < '0' || text[i] > '9') {
                return false;
            }
            out = out * 10 + (text[i] - '0');
        }
        return true;
    };
    int year, month, day, hour, minute, second;
    if (!number(0, 4, year) || !number(5, 2, month) || !number(8, 2, day) || !number(11, 2, hour) ||
        !number(14, 2, minute) || !number(17, 2, second)) {
        return false;
    }
    // The date is filled in before it is validated, so the caller may use it only when the result
    // is true: "2023-02-30 00:00:00" is written out and then refused.
    date = DateTime{int16_t(year), uint8_t(month),  uint8_t(day),
                    uint8_t(hour), uint8_t(minute), uint8_t(second)};
    return ValidDate(date);
}

DateTime Now() {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    // localtime_r fills the caller's own struct instead of a shared one. Its years count from 1900
    // and its months from 0, hence the + 1900 and + 1 below.
    localtime_r(&now, &local);
    return DateTime{int16_t(local.tm_year + 1900), uint8_t(local.tm_mon + 1),
                    uint8_t(local.tm_mday),        uint8_t(local.tm_hour),
                    uint8_t(local.tm_min),         uint8_t(local.tm_sec)};
}

namespace {

// Trimmed decimal text as a number, halves to even; false when it is not a number.
bool ParseNumber(std::string_view text, double& number) {
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) {
        text.remove_prefix(1);
    }
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) {
        text.remove_suffix(1);
    }
    if (text.empty() || text.size() > 40) {
        return false;
    }
    size_t i = 0;
    if (text[i] == '-' || text[i] == '+') {
        ++i;
    }
    // One point at most and at least one digit: "5." and ".5" pass, while ".", "1e5" and "1 000"
    // do not.
    bool digits = false, point = false;
    for (; i < text.size(); ++i) {
        if (text[i] >= '0' && text[i] <= '9') {
            digits = true;
        } else if (text[i] == '.' && !point) {
            point = true;
        } else {
            return false;
        }
    }
    if (!digits) {
        return false;
    }
    // A string_view need not end in a zero byte, which strtod needs, so the text is copied first.
    number = std::strtod(std::string(text).c_str(), nullptr);
    return true;
}

} // namespace

// Null stays Null whatever the target type, so a caller that forbids Null must test for it
// separately.
Result<Value> ConvertTo(const Value& value, Type type, bool unsigned32) {
    if (value.IsNull() || type == Type::Null) {
        return Value();
    }
    switch (type) {
    case Type::Byte:
    case Type::Long: {
        int64_t number = 0;
        if (IsNumber(value.type())) {
            number = value.Integer();
        } else if (value.type() == Type::Text) {
            double parsed = 0;
            if (!ParseNumber(value.TextRef(), parsed)) {
                return Fail(kErrCannotConvert,
                            "Cannot convert '" + value.TextRef() + "' to a number.");
            }
            // In the default rounding mode halves go to the even neighbour: 2.5 becomes 2 and 3.5
            // becomes 4.
            parsed = std::nearbyint(parsed);
            if (parsed < -9.3e18 || parsed > 9.3e18) {
                return OutOfRange();
            }
            number = int64_t(parsed);
        } else {
            return Fail(kErrCannotConvert, "Cannot convert the value to a number.");
        }
        // Byte ignores unsigned32 and takes 0 to 255. For Long the flag moves the range from
        // signed to unsigned 32 bits: 3000000000 passes only with it, -1 only without it.
        const int64_t low = type == Type::Byte ? 0 : unsigned32 ? 0 : INT32_MIN;
        const int64_t high = type == Type::Byte ? 255
                             : unsigned32       ? int64_t(UINT32_MAX)
                                                : INT32_MAX;
        if (number < low || number > high) {
            return OutOfRange();
        }
        return type == Type::Byte ? Value::Byte(uint8_t(number)) : Value::Long(number);
    }
    case Type::Text: {
        auto text = value.AsText();
        if (!text.ok()) {
            return text.error();
        }
        return Value::Text(std::move(text).value());
    }
    case Type::Date: {
        // The reader's own error is replaced, so a failed conversion reports kErrCannotConvert and
        // not a type mismatch.
        auto date = value.AsDate();
        if (!date.ok()) {
            return Fail(kErrCannotConvert, "Cannot convert the value to a date.");
        }
        return Value::Date(date.value());
    }
    case Type::LongBinary: {
        auto bytes = value.AsBytes();
        if (!bytes.ok()) {
            return Fail(kErrCannotConvert, "Cannot convert the value to bytes.");
        }
        return Value::Binary(std::move(bytes).value());
    }
    case Type::Null:
        break;
    }
    return Value();
}

// Gives one mark per value, with the separator before each mark but the first; n = 0 gives an
// empty text.
std::string Placeholders(size_t n) {
    std::string text;
    for (size_t i = 0; i < n; ++i) {
        text += i == 0 ? "?" : ", ?";
    }
    return text;
}

} // namespace dao
