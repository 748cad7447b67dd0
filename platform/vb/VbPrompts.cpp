/*
 * Shows message boxes and a small dialog that asks for a folder path, both through the framework.
 * BrowseForFolder runs a FolderBrowser modally and hands back the text its OnOK saved. The path
 * comes back as it stands in the edit field, with no check that the folder exists.
 */
#include "platform/vb/VbPrompts.h"

#include "platform/afx/Dialog.h"
#include "platform/afx/DialogTemplate.h"
#include "platform/afx/Prompts.h"

namespace mor::vb {

VbMsgBoxResult MsgBox(const std::string& text, unsigned buttons, const std::string& title) {
    // The kit's numbers are the system's message-box flags.
    return static_cast<VbMsgBoxResult>(mor::afx::ShowMessageBox(text, title, buttons));
}

namespace {

const DialogTemplate kFolderBrowserTemplate{
    .id = kFolderBrowserTemplateId,
    .caption = "Browse for Folder",
    .cx = 220,
    .cy = 70,
    .controls = {
        Static(kFolderBrowserTitleId, "", {7, 7, 206, 20}),
        Edit(kFolderBrowserPathId, {7, 30, 206, 12}, ES_AUTOHSCROLL | WS_TABSTOP),
        PushButton(IDOK, "OK", {106, 50, 50, 14}, BS_DEFPUSHBUTTON | WS_TABSTOP),
        PushButton(IDCANCEL, "Cancel", {163, 50, 50, 14}, WS_TABSTOP),
    }};

class FolderBrowser : public CDialog {
public:
    FolderBrowser(CWnd* owner, std::string title, std::string initial)
        : CDialog(kFolderBrowserTemplate, owner), m_title(std::move(title)),
          m_initial(std::move(initial)) {}

    BOOL OnInitDialog() override {
        CDialog::OnInitDialog();
        SetDlgItemText(kFolderBrowserTitleId, m_title);
        SetDlgItemText(kFolderBrowserPathId, m_initial);
        return TRUE;
    }
    void OnOK() override {
        // Saved while the dialog is still open, since BrowseForFolder reads m_chosen only after
        // DoModal has returned.
        m_chosen = GetDlgItemText(kFolderBrowserPathId);
        CDialog::OnOK();
    }
    std::string m_chosen;

private:
    std::string m_title;
    std::string m_initial;
};

} // namespace

std::string BrowseForFolder(CWnd* owner, const std::string& title,
                            const std::string& initialFolder) {
    FolderBrowser browser(owner, title, initialFolder);
    if (browser.DoModal() != IDOK) {
        // Accepting an empty field gives the same empty string as Cancel, so callers cannot tell
        // the two apart.
        return "";
    }
    return browser.m_chosen;
}

} // namespace mor::vb
