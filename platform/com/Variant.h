#pragma once
// An automation variant: one value of the types a control's members and events carry, with
// automation's coercions between them. Booleans hold -1 for True and 0 for False; strings hold
// single-byte text, as the rest of the suite does; byte arrays are one-dimensional arrays of
// unsigned bytes; objects (fonts, providers) are dispatch interfaces.
//
// A by-reference variant names another variant (the caller's variable) with the type declared
// for it: reads see the target, Assign writes it, coerced to that type, so a callee's change
// reaches the caller.

#include "platform/com/DispError.h"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace mor::com {

class IDispatch;

// The automation type codes; VT_BYREF and VT_ARRAY combine with a base type.
enum VarType : std::uint16_t {
    VT_EMPTY = 0,
    VT_NULL = 1,
    VT_I2 = 2,
    VT_I4 = 3,
    VT_R4 = 4,
    VT_R8 = 5,
    VT_BSTR = 8,
    VT_DISPATCH = 9,
    VT_ERROR = 10,
    VT_BOOL = 11,
    VT_VARIANT = 12,
    VT_UI1 = 17,
    VT_ARRAY = 0x2000,
    VT_BYREF = 0x4000,
    // A byte array.
    VT_BYTES = VT_ARRAY | VT_UI1,
};

inline constexpr std::int16_t VARIANT_TRUE = -1;
inline constexpr std::int16_t VARIANT_FALSE = 0;

// The type's name as Basic shows it ("Integer", "Long", "Byte()", "Variant").
std::string_view VarTypeName(VarType type);

class Variant {
public:
    Variant() = default;

    static Variant Null();
    static Variant Integer(std::int16_t value);
    static Variant Long(std::int32_t value);
    static Variant Single(float value);
    static Variant Double(double value);
    static Variant String(std::string value);
    static Variant Boolean(bool value);
    static Variant Byte(std::uint8_t value);
    static Variant Bytes(std::vector<std::uint8_t> value);
    static Variant Object(std::shared_ptr<IDispatch> value);
    // An error value (VT_ERROR); Missing() is the one that stands for a left-out argument.
    static Variant ErrorValue(std::int32_t code);
    static Variant Missing();
    // A reference to `target`, whose type is `declared` (VT_VARIANT: any type). The target must
    // outlive the reference.
    static Variant Ref(Variant& target, VarType declared = VT_VARIANT);

    // The type: the declared type with VT_BYREF for a reference.
    VarType vt() const;
    bool IsRef() const { return m_ref != nullptr; }
    bool IsEmpty() const { return Deref().m_value.index() == 0; }
    bool IsMissing() const;
    // The value itself, or the target of a reference.
    const Variant& Deref() const { return m_ref ? *m_ref : *this; }
    Variant& Deref() { return m_ref ? *m_ref : *this; }

    // The value's own type (of the target for a reference), VT_EMPTY for an empty variant.
    VarType ValueType() const;

    // Typed access without coercion (of the target for a reference). A value of another type is a
    // bug of the caller: it is reported and the type's zero value is returned.
    std::int16_t iVal() const;
    std::int32_t lVal() const;
    float fltVal() const;
    double dblVal() const;
    const std::string& bstrVal() const;
    bool boolVal() const;
    std::uint8_t bVal() const;
    const std::vector<std::uint8_t>& bytes() const;
    std::shared_ptr<IDispatch> pdispVal() const;
    std::int32_t scode() const;

    // Automation's coercions: numbers to numbers with range checks (error 6) and halves rounded
    // to even, text to numbers ("12", " 1.5 ", "&H10", "True"; else error 13), Booleans to -1/0
    // and any non-zero number to True, numbers and Booleans to text ("True", "False"). Empty
    // becomes 0, "" or False; Null and objects convert to nothing but themselves (error 13,
    // or 94 for Null as Basic says).
    DispResult<Variant> ChangeType(VarType type) const;
    DispResult<std::int16_t> ToInteger() const;
    DispResult<std::int32_t> ToLong() const;
    DispResult<std::uint8_t> ToByte() const;
    DispResult<bool> ToBoolean() const;
    DispResult<float> ToSingle() const;
    DispResult<double> ToDouble() const;
    DispResult<std::string> ToString() const;
    DispResult<std::vector<std::uint8_t>> ToBytes() const;

    // Stores `value`: through a reference into its target, coerced to the declared type (a
    // declared VT_VARIANT takes the value as it is); into a plain variant as it is.
    DispStatus Assign(Variant value);

    // Same type and value (objects: the same object). References compare their targets.
    bool operator==(const Variant& other) const;

    // The value as the control host prints it: 12, "text", True, Byte(3){01 02 03}, Empty.
    std::string Describe() const;

private:
    struct NullTag {
        bool operator==(const NullTag&) const = default;
    };
    struct BoolValue {
        bool value = false;
        bool operator==(const BoolValue&) const = default;
    };
    struct ErrorCode {
        std::int32_t code = 0;
        bool operator==(const ErrorCode&) const = default;
    };
    using Value = std::variant<std::monostate, NullTag, std::int16_t, std::int32_t, float, double,
                               std::string, std::shared_ptr<IDispatch>, ErrorCode, BoolValue,
                               std::uint8_t, std::vector<std::uint8_t>>;

    Value m_value;
    Variant* m_ref = nullptr;
    VarType m_declared = VT_EMPTY;
};

} // namespace mor::com
