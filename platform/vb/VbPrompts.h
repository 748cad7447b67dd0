#pragma once
// Message boxes and the folder browser of the kit. Both run through the framework's prompts, so
// a test answers them from a script and nothing waits for a person.

#include <string>

class CWnd;

namespace mor::vb {

// Buttons and icons of MsgBox, as the kit numbers them.
enum VbMsgBoxStyle : unsigned {
    vbOKOnly = 0,
    vbOKCancel = 1,
    vbYesNoCancel = 3,
    vbYesNo = 4,
    vbCritical = 16,
    vbQuestion = 32,
    vbExclamation = 48,
    vbInformation = 64,
};
enum VbMsgBoxResult : int { vbOK = 1, vbCancel = 2, vbYes = 6, vbNo = 7 };

VbMsgBoxResult MsgBox(const std::string& text, unsigned buttons, const std::string& title);

// The template number of the folder browser, for scripts that answer it.
constexpr unsigned kFolderBrowserTemplateId = 30201;
constexpr unsigned kFolderBrowserTitleId = 1000;
constexpr unsigned kFolderBrowserPathId = 1001;
// Asks for a folder, starting at `initialFolder`: the chosen folder, "" when cancelled.
std::string BrowseForFolder(CWnd* owner, const std::string& title,
                            const std::string& initialFolder);

} // namespace mor::vb
