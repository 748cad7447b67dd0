#pragma once
// The kit's common dialog: the Open and Save As file dialogs and the printer set-up, shown
// through the framework's prompts (so a script answers them). Set the properties, call a Show
// method; it returns 0 when the operator chose, or the kit's error number: 32755 when the
// dialog was cancelled and CancelError is set (without CancelError a cancel returns 0 and
// leaves FileName as it was).

#include <string>

class CWnd;

namespace mor::vb {

class VbCommonDialog {
public:
    // Flags of the file dialogs.
    static constexpr long cdlOFNReadOnly = 0x1;
    static constexpr long cdlOFNOverwritePrompt = 0x2;
    static constexpr long cdlOFNHideReadOnly = 0x4;
    static constexpr long cdlOFNNoChangeDir = 0x8;
    static constexpr long cdlOFNPathMustExist = 0x800;
    static constexpr long cdlOFNFileMustExist = 0x1000;
    // Flags of the printer dialog.
    static constexpr long cdlPDPrintSetup = 0x40;
    // The error a cancelled dialog raises when CancelError is set.
    static constexpr int cdlCancel = 32755;

    VbCommonDialog() = default;
    explicit VbCommonDialog(CWnd* owner) : Owner(owner) {}

    // The caption; empty: "Open" or "Save As".
    std::string DialogTitle;
    // The name the dialog starts with, and after OK the path chosen (in the system's own form
    // when it lies under the drive root).
    std::string FileName;
    // The folder the dialog starts in; empty: the folder of FileName, else the working folder.
    std::string InitDir;
    // "Text File (*.txt)|*.txt|All Files (*.*)|*.*"
    std::string Filter;
    // 1-based; the filter shown first.
    int FilterIndex = 1;
    // Added to a name typed without an extension ("txt" or ".txt").
    std::string DefaultExt;
    long Flags = 0;
    bool CancelError = false;
    CWnd* Owner = nullptr;

    // The chosen file's name without its folder, after OK.
    std::string FileTitle() const;

    int ShowOpen();
    int ShowSave();
    // The printer dialog (set-up only with cdlPDPrintSetup); 0 after OK, 32755 after a cancel
    // with CancelError, 482 when there is no printer.
    int ShowPrinter();

private:
    int ShowFile(bool open);
    int Cancelled() const;
};

} // namespace mor::vb
