/*
 * Wraps a native list box in a window that receives its notifications and turns them into onClick.
 * The rows and the selection live in the native list alone, so each query asks it. A pick by a
 * person comes through OnCommand, while SetListIndex raises the event itself.
 */
#include "platform/vb/VbListBox.h"

namespace mor::vb {

namespace {
constexpr UINT kListId = 1;
} // namespace

VbListBox::~VbListBox() {
    onClick = nullptr;
    if (m_hWnd) {
        DestroyWindow();
    }
}

BOOL VbListBox::Create(CWnd* parent, UINT id, const CRect& rect, bool visible) {
    if (!CWnd::Create(nullptr, "", WS_CHILD | (visible ? WS_VISIBLE : 0), rect, parent, id)) {
        return FALSE;
    }
    return m_list.Create(WS_CHILD | WS_VISIBLE | WS_BORDER | WS_VSCROLL | LBS_NOTIFY,
                         CRect(0, 0, rect.Width(), rect.Height()), this, kListId);
}

void VbListBox::AddItem(const std::string& text) {
    m_list.AddString(text);
}

void VbListBox::Clear() {
    m_list.ResetContent();
}

int VbListBox::ListCount() const {
    return m_list.GetCount();
}

std::string VbListBox::List(int index) const {
    return index >= 0 && index < m_list.GetCount() ? m_list.GetText(index) : std::string();
}

int VbListBox::ListIndex() const {
    return m_list.GetCurSel();
}

// Index -1 passes the range test: it clears the selection and still raises onClick. The handler is
// called directly because a native list sends no LBN_SELCHANGE for a selection set by code.
bool VbListBox::SetListIndex(int index) {
    if (index < -1 || index >= m_list.GetCount()) {
        return false;
    }
    m_list.SetCurSel(index);
    if (onClick) {
        onClick();
    }
    return true;
}

// The selection is set before the message goes out, so a handler that reads ListIndex finds the
// picked row.
void VbListBox::PickItem(int index) {
    if (index >= 0 && index < m_list.GetCount()) {
        m_list.SetCurSel(index);
        SendMessage(WM_COMMAND, MAKEWPARAM(kListId, LBN_SELCHANGE),
                    reinterpret_cast<LPARAM>(m_list.GetSafeHwnd()));
    }
}

BOOL VbListBox::OnCommand(WPARAM wParam, LPARAM lParam) {
    if (LOWORD(wParam) != kListId) {
        return CWnd::OnCommand(wParam, lParam);
    }
    if (HIWORD(wParam) == LBN_SELCHANGE && onClick) {
        onClick();
    }
    return TRUE;
}

void VbListBox::OnSize(UINT nType, int cx, int cy) {
    CWnd::OnSize(nType, cx, cy);
    if (m_list.GetSafeHwnd()) {
        m_list.MoveWindow(0, 0, cx, cy);
    }
}

} // namespace mor::vb
