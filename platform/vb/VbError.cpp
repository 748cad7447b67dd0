/*
 * Turns an error number or a layer's error into a VbError that carries both number and text.
 * ErrorText is the one table of texts, and MakeVbError looks a bare number up in it.
 */
#include "platform/vb/VbError.h"

namespace mor::vb {

std::string ErrorText(int number) {
    switch (number) {
    case vbErrNone:
        return "";
    case vbErrInvalidCall:
        return "Invalid procedure call or argument";
    case vbErrOverflow:
        return "Overflow";
    case vbErrSubscript:
        return "Subscript out of range";
    case vbErrTypeMismatch:
        return "Type mismatch";
    case vbErrBadFileName:
        return "Bad file name or number";
    case vbErrFileNotFound:
        return "File not found";
    case vbErrBadFileMode:
        return "Bad file mode";
    case vbErrBadRecordLength:
        return "Bad record length";
    case vbErrInputPastEnd:
        return "Input past end of file";
    case vbErrPathFileAccess:
        return "Path/File access error";
    case vbErrPathNotFound:
        return "Path not found";
    case vbErrInvalidPropertyValue:
        return "Invalid property value";
    case vbErrSetNotSupportedAtRunTime:
        return "'Set' not supported at run time";
    case vbErrSetNotPermitted:
        return "'Set' not permitted";
    case vbErrObjectRequired:
        return "Object required";
    case vbErrPrinterError:
        return "Printer error";
    case vbErrDialogCancelled:
        return "Cancel was selected.";
    default:
        return "Application-defined or object-defined error";
    }
}

// The text follows from the number: 13 gives "Type mismatch", and 0 gives an empty description.
VbError MakeVbError(int number) {
    return VbError{number, ErrorText(number)};
}

// No lookup here: a layer error numbered 13 with its own message keeps that message, not "Type
// mismatch".
VbError MakeVbError(const mor::Error& error) {
    return VbError{error.number, error.message};
}

} // namespace mor::vb
