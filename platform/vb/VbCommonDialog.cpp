/*
 * Shows the file and printer dialogs from properties set beforehand and turns each outcome into an
 * error number. ShowOpen and ShowSave share ShowFile, which writes FileName only once a path is
 * chosen. Flags serves both kinds of dialog, so it must suit the one about to be shown.
 */
#include "platform/vb/VbCommonDialog.h"

#include "platform/afx/FileDialog.h"
#include "platform/afx/PrintDialog.h"
#include "platform/vb/VbError.h"
#include "platform/win/WinPath.h"

#include <string_view>

namespace mor::vb {

namespace {

std::filesystem::path FolderOf(const std::string& folder) {
    if (folder.empty()) {
        return {};
    }
    Result<std::filesystem::path> native = win::ToNativePath(folder);
    // A folder that cannot be converted counts as none given, so a bad InitDir does not keep the
    // dialog from opening.
    return native ? native.value() : std::filesystem::path();
}

} // namespace

std::string VbCommonDialog::FileTitle() const {
    // Either slash ends the folder part: "C:\a/b.txt" gives "b.txt".
    const size_t slash = FileName.find_last_of("\\/");
    return slash == std::string::npos ? FileName : FileName.substr(slash + 1);
}

int VbCommonDialog::Cancelled() const {
    return CancelError ? vbErrDialogCancelled : vbErrNone;
}

int VbCommonDialog::ShowFile(bool open) {
    std::string extension = DefaultExt;
    // ".txt" and "txt" both become "txt", so the dot added below is the only one.
    if (!extension.empty() && extension.front() == '.') {
        extension.erase(0, 1);
    }
    CFileDialog dialog(open ? TRUE : FALSE, extension.empty() ? nullptr : extension.c_str(),
                       FileName, static_cast<DWORD>(Flags), Filter, Owner);
    dialog.m_strTitle = DialogTitle;
    dialog.m_initialFolder = FolderOf(InitDir);
    if (dialog.DoModal() != IDOK) {
        return Cancelled();
    }
    std::string chosen = dialog.GetPathName();
    // An OK without a path is treated as a cancel.
    if (chosen.empty()) {
        return Cancelled();
    }
    // An answer given without an extension takes the default one, as a typed name does.
    if (!extension.empty() && CFileDialog::ExtensionOf(chosen).empty()) {
        chosen += "." + extension;
    }
    FileName = chosen;
    return vbErrNone;
}

int VbCommonDialog::ShowOpen() {
    return ShowFile(true);
}

int VbCommonDialog::ShowSave() {
    return ShowFile(false);
}

int VbCommonDialog::ShowPrinter() {
    CPrintDialog dialog((Flags & cdlPDPrintSetup) ? TRUE : FALSE, static_cast<DWORD>(Flags), Owner);
    // Asked before the dialog is shown, so a missing printer gives its own error, not a cancel.
    if (!dialog.GetDefaults()) {
        return vbErrPrinterError;
    }
    return dialog.DoModal() == IDOK ? vbErrNone : Cancelled();
}

} // namespace mor::vb
