/*
 * Shows the multiplexer's functions as list rows and lets the operator type the menu text of each
 * into the row's label. Every row carries its function id as item data, and that id links a label
 * edit to the menu entry it changes. An edit goes straight into the object held by the sheet, then
 * marks the page and the document, which decides whether Finish is enabled.
 */
#include "console/dialogs/univmux/CUnivMuxMenuPage.h"

#include "console/dialogs/univmux/CUnivMuxSheet.h"
#include "console/document/CLocatorDoc.h"
#include "console/site/CUnivMux.h"
#include "platform/afx/ListCtrl.h"
#include "platform/afx/PropertySheet.h"

const DialogTemplate& CUnivMuxMenuPage::Template() {
    static const DialogTemplate kTemplate{
        .id = IDD,
        .caption = "Setup Universal Mux Menu",
        .cx = 160,
        .cy = 150,
        .controls = {
            ListView(IDC_MENU_LIST, {6, 6, 148, 138},
                     LVS_REPORT | LVS_EDITLABELS | LVS_SINGLESEL | LVS_SHOWSELALWAYS | WS_BORDER |
                         WS_TABSTOP),
        }};
    return kTemplate;
}

CUnivMuxMenuPage::CUnivMuxMenuPage(CUnivMuxSheet& sheet)
    : CPropertyPage(Template()), m_sheet(sheet) {
    MapNotify(IDC_MENU_LIST, LVN_ENDLABELEDIT, &CUnivMuxMenuPage::OnEndLabelEdit);
}

BOOL CUnivMuxMenuPage::OnInitDialog() {
    CPropertyPage::OnInitDialog();
    if (auto* list = GetDlgItem<CListCtrl>(IDC_MENU_LIST)) {
        list->SetExtendedStyle(LVS_EX_FULLROWSELECT | LVS_EX_TRACKSELECT | LVS_EX_GRIDLINES);
        CRect area;
        list->GetClientRect(&area);
        const int width = area.Width();
        // The menu text has to be column 0, because a list view edits only the first column's
        // label in place. Rounding down keeps both columns within the client width: 201 gives 80
        // and 120.
        list->InsertColumn(0, "Type Menu Item Text", LVCFMT_LEFT, width * 2 / 5);
        list->InsertColumn(1, "Function", LVCFMT_LEFT, width * 3 / 5);
    }
    FillMenuList();
    return TRUE;
}

void CUnivMuxMenuPage::FillMenuList() {
    auto* list = GetDlgItem<CListCtrl>(IDC_MENU_LIST);
    if (list == nullptr) {
        return;
    }
    list->DeleteAllItems();
    const CUnivMux* mux = m_sheet.Mux();
    int row = 0;
    for (UINT id = CUnivMuxSheet::kFirstFunction; id <= CUnivMuxSheet::kLastFunction; ++id) {
        const CSite* entry = mux != nullptr ? mux->m_MenuItems.Find(static_cast<int>(id)) : nullptr;
        if (entry != nullptr) {
            // A multiplexer that already has a menu text counts as touched, so its number can be
            // changed and the wizard finished without retyping a label here.
            m_bTouched = true;
        }
        const int at = list->InsertItem(row++, entry != nullptr ? entry->m_String1 : "");
        list->SetItemText(at, 1, CUnivMuxSheet::FunctionName(id));
        list->SetItemData(at, id);
    }
}

BOOL CUnivMuxMenuPage::OnSetActive() {
    // The first page is touched by leaving it, so this has to be worked out each time the page is
    // shown. The modified mark belongs to the whole document, so an earlier unsaved change counts
    // too.
    const bool finish = m_sheet.BothPagesTouched() && m_sheet.Document().IsModified();
    m_sheet.SetWizardButtons(PSWIZB_BACK | (finish ? PSWIZB_FINISH : PSWIZB_DISABLEDFINISH));
    return CPropertyPage::OnSetActive();
}

void CUnivMuxMenuPage::OnEndLabelEdit(NMHDR* pNMHDR, LRESULT* pResult) {
    // The row is set here; the list's own acceptance would set it again.
    *pResult = FALSE;
    const auto* info = reinterpret_cast<const NMLVDISPINFO*>(pNMHDR);
    auto* list = GetDlgItem<CListCtrl>(IDC_MENU_LIST);
    // Windows passes a null text when the edit was cancelled; the row and the entry then stay as
    // they were.
    if (info->pszText == nullptr || list == nullptr) {
        return;
    }
    const int row = info->iItem;
    if (row < 0 || row >= list->GetItemCount()) {
        return;
    }
    std::string text = info->pszText;
    // Leading blanks go, trailing ones stay. For a text of blanks alone the search gives npos,
    // everything is erased, and UpdateMenuItem removes the entry.
    text.erase(0, text.find_first_not_of(' '));
    list->SetItemText(row, 0, text);
    UpdateMenuItem(row, text, static_cast<UINT>(list->GetItemData(row)));
    m_bTouched = true;
    m_sheet.Document().SetModifiedFlag(TRUE);
    if (m_sheet.BothPagesTouched()) {
        m_sheet.SetWizardButtons(PSWIZB_BACK | PSWIZB_FINISH);
    }
}

std::optional<uint16_t> CUnivMuxMenuPage::FunctionCode(const std::string& name) {
    const size_t open = name.find('(');
    // Both characters after the bracket must exist, as the loop reads them without another check.
    if (open == std::string::npos || name.size() < open + 3) {
        return std::nullopt;
    }
    uint16_t code = 0;
    // "Live (11H)" gives 11, "Full (1AH)" stops at the A and gives 1, and "Monitor(Monitor)" gives
    // 0. Codes can repeat, so entries are told apart by function id, not by code.
    for (size_t i = open + 1; i < open + 3; ++i) {
        const char c = name[i];
        if (c < '0' || c > '9') {
            break;
        }
        code = static_cast<uint16_t>(code * 10 + (c - '0'));
    }
    return code;
}

void CUnivMuxMenuPage::UpdateMenuItem(int /*row*/, const std::string& text, UINT functionId) {
    CUnivMux* mux = m_sheet.Mux();
    if (mux == nullptr) {
        return;
    }
    const int id = static_cast<int>(functionId);
    if (text.empty()) {
        // A text cleared takes the function off the menu: a blank item would be a blank line
        // in the pop-up.
        CExtMenuArray& entries = mux->m_MenuItems;
        // Going backwards keeps the indexes still to be visited valid after a removal, and every
        // entry with this id goes. The object is deleted before its pointer leaves the array.
        for (int i = entries.GetSize() - 1; i >= 0; --i) {
            const auto* entry = dynamic_cast<const CSite*>(entries.GetAt(i));
            if (entry != nullptr && entry->m_Word2 == functionId) {
                delete entries.GetAt(i);
                entries.RemoveAt(i);
            }
        }
        return;
    }
    // An existing entry changes only its text; its code and id stay.
    if (CSite* entry = mux->m_MenuItems.Find(id)) {
        entry->m_String1 = text;
        return;
    }
    const std::optional<uint16_t> code = FunctionCode(CUnivMuxSheet::FunctionName(functionId));
    if (!code) {
        return;
    }
    // The array takes over the new entry; it is deleted when its text is cleared.
    mux->m_MenuItems.Add(new CSite(CPoint(0, 0), text, *code, static_cast<uint16_t>(functionId), "",
                                   "", "", 0, 0, 0));
}
