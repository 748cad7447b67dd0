/*
 * Holds two linked edits to their limits. A changed description is measured, then either put back
 * to the last accepted text or kept and, with the sync box checked, filtered into the title. While
 * the class itself sets a text, m_updating makes both change handlers return early.
 */
#include "console/dialogs/sites/SiteTitleEdits.h"

#include "console/dialogs/common/TitleFilter.h"
#include "platform/afx/DC.h"
#include "platform/afx/Dialog.h"
#include "platform/afx/Edit.h"
#include "platform/afx/Prompts.h"

SiteTitleEdits::SiteTitleEdits(CDialog& dialog, UINT description, UINT title, UINT sync)
    : m_dialog(dialog), m_description(description), m_title(title), m_sync(sync) {}

void SiteTitleEdits::Init() {
    m_dialog.GetDlgItem<CEdit>(static_cast<int>(m_description))->LimitText(kMaxDescription);
}

void SiteTitleEdits::Show(const std::string& description, const std::string& title) {
    // Setting a text can raise the same change notice as typing; without the flag a stored title
    // could be replaced by the filtered description.
    m_updating = true;
    m_accepted = description;
    m_dialog.SetDlgItemText(static_cast<int>(m_description), description);
    m_dialog.SetDlgItemText(static_cast<int>(m_title), title);
    m_updating = false;
}

void SiteTitleEdits::OnUpdateDescription() {
    if (m_updating) {
        return;
    }
    CWnd* edit = m_dialog.GetDlgItem(static_cast<int>(m_description));
    const std::string text = m_dialog.GetDlgItemText(static_cast<int>(m_description));
    CClientDC dc(edit);
    // The width in pixels decides, not the count of characters: 210 passes, 211 brings the old
    // text back.
    if (dc.GetTextExtent(text).cx > kMaxDescriptionWidth) {
        MessageBeep(MB_ICONEXCLAMATION);
        m_updating = true;
        m_dialog.SetDlgItemText(static_cast<int>(m_description), m_accepted);
        m_updating = false;
        edit->SetFocus();
        // Returning here leaves the title and m_accepted as they were.
        return;
    }
    m_accepted = text;
    if (m_dialog.IsDlgButtonChecked(static_cast<int>(m_sync)) == BST_CHECKED) {
        // m_updating is clear here, so OnUpdateTitle can still check the length of the filtered
        // text.
        m_dialog.SetDlgItemText(static_cast<int>(m_title), TitleFilter(text));
    }
}

void SiteTitleEdits::OnUpdateTitle() {
    if (m_updating || Title().size() <= kMaxTitleLength) {
        return;
    }
    // A title that is too long is emptied, not cut to the limit.
    MessageBeep(MB_ICONEXCLAMATION);
    AfxMessageBox("Only 13 Characters Allowed");
    m_updating = true;
    m_dialog.SetDlgItemText(static_cast<int>(m_title), "");
    m_updating = false;
}

bool SiteTitleEdits::StepOnEnter() {
    CWnd* focus = CWnd::GetFocus();
    if (focus == m_dialog.GetDlgItem(static_cast<int>(m_description))) {
        m_dialog.GetDlgItem(static_cast<int>(m_title))->SetFocus();
        return true;
    }
    if (focus == m_dialog.GetDlgItem(static_cast<int>(m_title))) {
        m_dialog.GetDlgItem(IDOK)->SetFocus();
        return true;
    }
    return false;
}

std::string SiteTitleEdits::Description() const {
    return m_dialog.GetDlgItemText(static_cast<int>(m_description));
}

std::string SiteTitleEdits::Title() const {
    return m_dialog.GetDlgItemText(static_cast<int>(m_title));
}
