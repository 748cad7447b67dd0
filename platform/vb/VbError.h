#pragma once
// Run-time error numbers of the form kit, with their standard texts, and a value that carries
// either a result or the number of the error that stopped it.

#include "platform/base/Result.h"

#include <string>
#include <utility>

namespace mor::vb {

enum VbErrorNumber : int {
    vbErrNone = 0,
    vbErrInvalidCall = 5,
    vbErrOverflow = 6,
    vbErrSubscript = 9,
    vbErrTypeMismatch = 13,
    vbErrBadFileMode = 54,
    vbErrBadRecordLength = 59,
    vbErrBadFileName = 52,
    vbErrFileNotFound = 53,
    vbErrPathFileAccess = 75,
    vbErrPathNotFound = 76,
    vbErrInputPastEnd = 62,
    vbErrObjectRequired = 424,
    vbErrInvalidPropertyValue = 380,
    vbErrPrinterError = 482,
    vbErrDialogCancelled = 32755,
    vbErrSetNotSupportedAtRunTime = 382,
    vbErrSetNotPermitted = 387,
};

// The standard description of an error number ("Type mismatch" for 13); "Application-defined
// or object-defined error" for a number without one.
std::string ErrorText(int number);

struct VbError {
    int number = vbErrNone;
    std::string description;
};
VbError MakeVbError(int number);
// The number and text of a layer's error as they stand (a database error keeps the engine's
// number, so `Err.Number` tests see it).
VbError MakeVbError(const mor::Error& error);

// A result or the error that prevented it.
template <class T>
struct VbValue {
    T value{};
    int error = vbErrNone;

    bool ok() const { return error == vbErrNone; }
    static VbValue Fail(int number) { return VbValue{T{}, number}; }
    static VbValue Of(T v) { return VbValue{std::move(v), vbErrNone}; }
};

} // namespace mor::vb
