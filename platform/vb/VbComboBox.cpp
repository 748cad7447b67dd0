/*
 * Wraps a combo box in a window of its own, which receives the box's notifications as its parent
 * and turns them into onClick and onChange. List calls go to the box after their index is checked.
 * The style decides where the text lives: a drop-down list works through its chosen entry, a
 * drop-down combo through the box's window text.
 */
#include "platform/vb/VbComboBox.h"

namespace mor::vb {

namespace {
constexpr UINT kBoxId = 1;
// The list below a closed box, in rows of the box's height.
constexpr int kDroppedRows = 8;
} // namespace

VbComboBox::~VbComboBox() {
    // Cleared first, so no notification sent while the window goes down can reach the owner's
    // code.
    onClick = nullptr;
    onChange = nullptr;
    if (m_hWnd) {
        DestroyWindow();
    }
}

BOOL VbComboBox::Create(CWnd* parent, UINT id, const CRect& rect, bool visible) {
    if (!CWnd::Create(nullptr, "", WS_CHILD | (visible ? WS_VISIBLE : 0), rect, parent, id)) {
        return FALSE;
    }
    const DWORD kind = m_style == VbComboStyle::DropdownList ? CBS_DROPDOWNLIST : CBS_DROPDOWN;
    // A combo box's creation height includes its dropped list: a closed box 20 high is created 180
    // high, one row for itself and eight for the list.
    const CRect dropped(0, 0, rect.Width(), rect.Height() * (kDroppedRows + 1));
    return m_box.Create(WS_CHILD | WS_VISIBLE | WS_TABSTOP | kind, dropped, this, kBoxId);
}

bool VbComboBox::AddItem(const std::string& text, int index) {
    // An index equal to the count is accepted and inserts after the last entry.
    if (index < -1 || index > m_box.GetCount()) {
        return false;
    }
    return (index < 0 ? m_box.AddString(text) : m_box.InsertString(index, text)) >= 0;
}

bool VbComboBox::RemoveItem(int index) {
    return index >= 0 && index < m_box.GetCount() && m_box.DeleteString(UINT(index)) >= 0;
}

void VbComboBox::Clear() {
    m_box.ResetContent();
}

int VbComboBox::ListCount() const {
    return m_box.GetCount();
}

std::string VbComboBox::List(int index) const {
    return index >= 0 && index < m_box.GetCount() ? m_box.GetLBText(index) : std::string();
}

int VbComboBox::ListIndex() const {
    return m_box.GetCurSel();
}

bool VbComboBox::SetListIndex(int index) {
    if (index < -1 || index >= m_box.GetCount()) {
        return false;
    }
    // SetCurSel sends no CBN_SELCHANGE, so onClick is called by hand here. It also comes when the
    // index is -1 or already chosen.
    m_box.SetCurSel(index);
    if (onClick) {
        onClick();
    }
    return true;
}

std::string VbComboBox::Text() const {
    if (m_style == VbComboStyle::DropdownList) {
        return List(ListIndex());
    }
    return m_box.GetWindowText();
}

bool VbComboBox::SetText(const std::string& text) {
    if (m_style == VbComboStyle::DropdownList) {
        // Starting at -1 searches from the first entry.
        const int found = m_box.FindStringExact(-1, text);
        if (found < 0) {
            return false;
        }
        // Unlike SetListIndex, this choice does not call onClick.
        m_box.SetCurSel(found);
        return true;
    }
    m_box.SetWindowText(text);
    return true;
}

void VbComboBox::PickItem(int index) {
    if (index >= 0 && index < m_box.GetCount()) {
        m_box.SetCurSel(index);
        // Sends what the box itself would send, so the pick takes the same way through OnCommand
        // as a person's.
        SendMessage(WM_COMMAND, MAKEWPARAM(kBoxId, CBN_SELCHANGE),
                    reinterpret_cast<LPARAM>(m_box.GetSafeHwnd()));
    }
}

BOOL VbComboBox::OnCommand(WPARAM wParam, LPARAM lParam) {
    if (LOWORD(wParam) != kBoxId) {
        return CWnd::OnCommand(wParam, lParam);
    }
    switch (HIWORD(wParam)) {
    case CBN_SELCHANGE:
        if (onClick) {
            onClick();
        }
        return TRUE;
    case CBN_EDITCHANGE:
        if (onChange) {
            onChange();
        }
        return TRUE;
    // The box's other notifications end here and do not reach the base class.
    default:
        return TRUE;
    }
}

} // namespace mor::vb
