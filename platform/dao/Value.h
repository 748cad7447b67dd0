#pragma once
// A field or property value: Null, a Byte, a Long (64 bits wide, so unsigned 32-bit times fit),
// CP1252 text, bytes or a date. Typed reads check the range and say why they fail.

#include "DaoTypes.h"
#include "platform/base/Result.h"

#include <span>
#include <string>
#include <variant>

namespace dao {

using mor::Result;

class Value {
public:
    Value() = default;
    static Value Byte(uint8_t value);
    static Value Long(int64_t value);
    static Value Text(std::string cp1252);
    static Value Binary(Bytes bytes);
    static Value Date(DateTime date);

    Type type() const { return m_type; }
    bool IsNull() const { return m_type == Type::Null; }

    Result<uint8_t> AsByte() const;
    Result<int32_t> AsLong() const;
    Result<uint32_t> AsUnsigned() const;
    Result<std::string> AsText() const;
    Result<Bytes> AsBytes() const;
    Result<DateTime> AsDate() const;

    // The stored number of a Byte or Long, unchecked.
    int64_t Integer() const { return m_integer; }
    const std::string& TextRef() const { return m_text; }
    const Bytes& BytesRef() const { return m_bytes; }
    Bytes& BytesRef() { return m_bytes; }

    bool operator==(const Value&) const = default;

private:
    Type m_type = Type::Null;
    int64_t m_integer = 0;
    std::string m_text;
    Bytes m_bytes;
    DateTime m_date{};
};

using Params = std::span<const Value>;

// "YYYY-MM-DD HH:MM:SS", as dates are stored.
std::string FormatDate(const DateTime& date);
bool ParseDate(std::string_view text, DateTime& date);
bool ValidDate(const DateTime& date);
DateTime Now();

// `value` converted to `type` as a property or field takes it: text to a number by its trimmed
// decimal digits, halves to even; range 6, not a number 3421.
Result<Value> ConvertTo(const Value& value, Type type, bool unsigned32 = false);

// "?, ?, ?" for an IN list of n values.
std::string Placeholders(size_t n);

} // namespace dao
