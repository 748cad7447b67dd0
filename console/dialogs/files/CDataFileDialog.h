#pragma once
// The open-file dialog of the login's data-file choices: the framework's file dialog that
// insists that a chosen file has the extension its title names (".1st", ".2nd" or ".3rd").
// The caller sets the title, the filter and the flags, runs it modally and on IDOK takes
// GetPathName().

#include "platform/afx/FileDialog.h"

#include <string>
#include <string_view>

class CDataFileDialog : public CFileDialog {
public:
    // The outcome of the file-name check: accepted, or refused with a message to show (a
    // title that names no data-file extension refuses every file without one).
    struct NameCheck {
        bool accepted = false;
        std::string message;
    };
    static NameCheck CheckFileName(std::string_view title, std::string_view path);

    CDataFileDialog();

    // TRUE refuses the chosen file and keeps the dialog open, as the platform's check does.
    BOOL OnFileNameOK() override;
};
