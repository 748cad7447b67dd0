#pragma once
// Errors of automation calls carry the number and text a Basic program sees in Err (6
// "Overflow", 13 "Type mismatch", 382 "'Set' not supported at run time", ...). A call returns a
// value or such an error; nothing is thrown across the layer.

#include "platform/base/Result.h"

#include <string>
#include <string_view>
#include <utility>
#include <variant>

namespace mor::com {

// The numbers the layer itself raises; a control may raise any other with its own text.
enum ErrorNumber : long {
    kErrInvalidCall = 5,
    kErrOverflow = 6,
    kErrTypeMismatch = 13,
    kErrObjectNotSet = 91,
    kErrInvalidUseOfNull = 94,
    kErrInvalidPropertyValue = 380,
    kErrSetNotSupportedAtRunTime = 382,
    kErrSetNotSupportedReadOnly = 383,
    kErrSetNotPermitted = 387,
    kErrGetNotSupported = 394,
    kErrCannotCreateObject = 429,
    kErrNoSuchMember = 438,
    kErrArgumentNotOptional = 449,
    kErrWrongArgumentCount = 450,
};

struct DispError {
    long number = 0;
    std::string description;
    // Who raised it: the control's or the layer's name; may be empty.
    std::string source = {};
};

// The standard text of a number the layer knows; "Application-defined or object-defined error"
// for any other.
std::string_view StandardErrorText(long number);
// An error with its standard text.
DispError MakeDispError(long number, std::string source = {});
// The number and text of a layer's error as they stand.
DispError MakeDispError(const mor::Error& error, std::string source = {});

// A value or a DispError.
template <class T>
class [[nodiscard]] DispResult {
public:
    DispResult(T value) : m_state(std::in_place_index<0>, std::move(value)) {}
    DispResult(DispError error) : m_state(std::in_place_index<1>, std::move(error)) {}

    bool ok() const { return m_state.index() == 0; }
    explicit operator bool() const { return ok(); }
    T& value() & { return std::get<0>(m_state); }
    const T& value() const& { return std::get<0>(m_state); }
    T&& value() && { return std::get<0>(std::move(m_state)); }
    const DispError& error() const { return std::get<1>(m_state); }

private:
    std::variant<T, DispError> m_state;
};

// Success, or a DispError.
class [[nodiscard]] DispStatus {
public:
    DispStatus() = default;
    DispStatus(DispError error) : m_error(std::move(error)), m_failed(true) {}

    bool ok() const { return !m_failed; }
    explicit operator bool() const { return ok(); }
    const DispError& error() const { return m_error; }

private:
    DispError m_error;
    bool m_failed = false;
};

} // namespace mor::com
