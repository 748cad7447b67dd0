/*
 * Makes an open-file dialog accept only the data-file extension that its own title mentions.
 * CheckFileName decides without touching the dialog, and OnFileNameOK shows its message and turns
 * the verdict into the dialog's return value.
 */
#include "console/dialogs/files/CDataFileDialog.h"

#include "platform/afx/Prompts.h"
#include "platform/base/Format.h"

namespace {

// The data-file extensions, in the order the check tests the title for them.
constexpr const char* kExtensions[] = {"1st", "2nd", "3rd"};

} // namespace

CDataFileDialog::NameCheck CDataFileDialog::CheckFileName(std::string_view title,
                                                          std::string_view path) {
    for (const char* extension : kExtensions) {
        // The first extension found in the title settles the matter: a title with ".2nd" and a
        // path ending in ".1st" gives "File Must Have .2nd Extension".
        if (title.find(std::string(".") + extension) == std::string_view::npos) {
            continue;
        }
        if (ExtensionOf(path) == extension) {
            return {true, ""};
        }
        return {false, mor::Format("File Must Have .%s Extension", extension)};
    }
    // The empty message makes OnFileNameOK refuse without a message box.
    return {false, ""};
}

CDataFileDialog::CDataFileDialog() : CFileDialog(TRUE) {}

BOOL CDataFileDialog::OnFileNameOK() {
    const NameCheck check = CheckFileName(m_strTitle, GetPathName());
    if (!check.message.empty()) {
        AfxMessageBox(check.message, MB_OK | MB_ICONEXCLAMATION);
    }
    return check.accepted ? FALSE : TRUE;
}
