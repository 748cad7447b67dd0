/*
 * Builds the layer's automation errors, either from a bare number, whose text is looked up in a
 * fixed table, or from a platform error that brings its own text.
 */
#include "platform/com/DispError.h"

namespace mor::com {

// The views point at string literals, so they stay valid for the whole run and callers need not
// copy them.
std::string_view StandardErrorText(long number) {
    switch (number) {
    case kErrInvalidCall:
        return "Invalid procedure call or argument";
    case kErrOverflow:
        return "Overflow";
    case kErrTypeMismatch:
        return "Type mismatch";
    case kErrObjectNotSet:
        return "Object variable or With block variable not set";
    case kErrInvalidUseOfNull:
        return "Invalid use of Null";
    case kErrInvalidPropertyValue:
        return "Invalid property value";
    case kErrSetNotSupportedAtRunTime:
        return "'Set' not supported at run time";
    case kErrSetNotSupportedReadOnly:
        return "'Set' not supported (read-only property)";
    case kErrSetNotPermitted:
        return "'Set' not permitted";
    case kErrGetNotSupported:
        return "'Get' not supported (write-only property)";
    case kErrCannotCreateObject:
        return "ActiveX component can't create object";
    case kErrNoSuchMember:
        return "Object doesn't support this property or method";
    case kErrArgumentNotOptional:
        return "Argument not optional";
    case kErrWrongArgumentCount:
        return "Wrong number of arguments or invalid property assignment";
    default:
        return "Application-defined or object-defined error";
    }
}

// MakeDispError(13) gives "Type mismatch" with an empty source; a number outside the table keeps
// its value and gets the general text.
DispError MakeDispError(long number, std::string source) {
    return DispError{number, std::string(StandardErrorText(number)), std::move(source)};
}

// The table is not consulted, so a message with details, such as the character that was refused,
// survives even for a standard number.
DispError MakeDispError(const mor::Error& error, std::string source) {
    return DispError{error.number, error.message, std::move(source)};
}

} // namespace mor::com
