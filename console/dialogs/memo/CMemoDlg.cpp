/*
 * Lets the user edit or read a text and turns it into a one-line form. The subject, read in
 * OnInitDialog, decides between read-only instructions and an editable memo, so it must be set
 * before the dialog runs. OnOK takes the text from the box and stores its converted form in
 * m_strMemo.
 */
#include "console/dialogs/memo/CMemoDlg.h"

#include "platform/afx/DataExchange.h"
#include "platform/afx/Edit.h"

#include <algorithm>

const DialogTemplate& CMemoDlg::Template() {
    static const DialogTemplate kTemplate{
        .id = IDD,
        .caption = "Memo",
        .cx = 186,
        .cy = 96,
        .controls = {
            Edit(IDC_TEXT, {7, 7, 172, 62},
                 ES_MULTILINE | ES_AUTOVSCROLL | ES_WANTRETURN | WS_VSCROLL | WS_BORDER |
                     WS_TABSTOP),
            PushButton(IDOK, "OK", {36, 76, 50, 14}, BS_DEFPUSHBUTTON | WS_TABSTOP),
            PushButton(IDCANCEL, "Cancel", {100, 76, 50, 14}, WS_TABSTOP),
        }};
    return kTemplate;
}

std::string CMemoDlg::OneLineForm(const std::string& text) {
    const size_t feed = text.find('\n');
    if (feed == std::string::npos) {
        return text;
    }
    // For "Door\r\nopen" the line feed is at 5 and rest is 4: the result is "Door", two TABs, the
    // carriage return, a backslash and "open". The test for feed > 0 keeps a text that starts with
    // a line feed from being read before its beginning.
    const size_t rest = feed > 0 && text[feed - 1] == '\r' ? feed - 1 : feed;
    std::string tail = text.substr(rest);
    std::replace(tail.begin(), tail.end(), '\n', '\\');
    return text.substr(0, rest) + "\t\t" + tail;
}

CMemoDlg::CMemoDlg(CWnd* pParent) : CDialog(Template(), pParent) {}

void CMemoDlg::DoDataExchange(CDataExchange* pDX) {
    DDX_Text(pDX, IDC_TEXT, m_strText);
}

BOOL CMemoDlg::OnInitDialog() {
    CDialog::OnInitDialog();
    auto* edit = GetDlgItem<CEdit>(IDC_TEXT);
    if (m_strSubject == kInstructions) {
        SetWindowText(kInstructions);
        if (edit) {
            edit->SetReadOnly(TRUE);
        }
        if (CWnd* cancel = GetDlgItem(IDCANCEL)) {
            cancel->EnableWindow(FALSE);
        }
        return TRUE;
    }
    SetWindowText(m_strSubject == kSelectedEvent ? std::string("Memo")
                                                 : "Memo For " + m_strSubject);
    if (edit) {
        // The limit counts what is typed in the box. A full memo of 108 characters with a line
        // break becomes 110 in one-line form, because of the two TABs.
        edit->LimitText(kMaxMemo);
        edit->SetFocus();
    }
    return FALSE;
}

void CMemoDlg::OnOK() {
    if (!UpdateData(TRUE)) {
        return;
    }
    m_strMemo = OneLineForm(m_strText);
    EndDialog(IDOK);
}
