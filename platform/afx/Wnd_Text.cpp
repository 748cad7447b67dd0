// A window's text, and the text, numbers and checks of a dialog's controls.

#include "platform/afx/Wnd.h"

#include "platform/afx/qt/AfxQt.h"
#include "platform/afx/qt/Controls.h"
#include "platform/base/Check.h"
#include "platform/base/Format.h"

#include <QAbstractButton>

#include <cstdlib>

using namespace mor::afx;

// Reads and writes a window's text, and builds the access to a dialog's items on it. Item calls
// find the control by its id; a missing one reads as empty text, 0 or unchecked. Numbers pass
// through the text calls, formatted on the way in and parsed on the way out, while checks go
// straight to the button widget.
void CWnd::SetWindowText(const std::string& text) {
    MOR_CHECK_GUI_THREAD(return );
    if (QWidget* w = m_pImpl->m_window) {
        if (!SetControlText(w, text)) {
            w->setWindowTitle(ToQt(text));
        }
    }
}

std::string CWnd::GetWindowText() const {
    MOR_CHECK_GUI_THREAD(return std::string());
    QWidget* w = m_pImpl->m_window;
    if (!w) {
        return std::string();
    }
    // No value means the widget has no control text and its title is used; an empty control text
    // is a value and is returned as it is.
    std::optional<std::string> text = ControlText(w);
    return text ? *text : FromQt(w->windowTitle());
}

int CWnd::GetWindowTextLength() const {
    return static_cast<int>(GetWindowText().size());
}

void CWnd::SetDlgItemText(int nID, const std::string& text) {
    if (CWnd* item = GetDlgItem(nID)) {
        item->SetWindowText(text);
    }
}

std::string CWnd::GetDlgItemText(int nID) const {
    CWnd* item = GetDlgItem(nID);
    return item ? item->GetWindowText() : std::string();
}

int CWnd::GetDlgItemText(int nID, std::string& text) const {
    text = GetDlgItemText(nID);
    return static_cast<int>(text.size());
}

// The flag decides how the same bits are written: 0xFFFFFFFF becomes "-1" signed and "4294967295"
// unsigned.
void CWnd::SetDlgItemInt(int nID, UINT value, BOOL bSigned) {
    SetDlgItemText(nID,
                   bSigned ? mor::Format("%d", static_cast<int>(value)) : mor::Format("%u", value));
}

UINT CWnd::GetDlgItemInt(int nID, BOOL* pTranslated, BOOL bSigned) const {
    std::string text = GetDlgItemText(nID);
    size_t start = text.find_first_not_of(" \t");
    bool ok = start != std::string::npos;
    long long value = 0;
    if (ok) {
        char* end = nullptr;
        value = std::strtoll(text.c_str() + start, &end, 10);
        // Parsing in 64 bits lets a number too large for 32 fail the range test instead of
        // wrapping; one beyond 64 bits is clamped by strtoll and fails too. "-1" passes only when
        // signed.
        ok = end != text.c_str() + start && (bSigned || value >= 0) &&
             value <= (bSigned ? 0x7FFFFFFFLL : 0xFFFFFFFFLL) && value >= -0x80000000LL;
        // Only blanks may follow the digits: "42 " gives 42, "42a" fails.
        while (ok && *end) {
            ok = *end == ' ' || *end == '\t';
            ++end;
        }
    }
    // Without pTranslated the caller cannot tell a failure from a real 0.
    if (pTranslated) {
        *pTranslated = ok ? TRUE : FALSE;
    }
    return ok ? static_cast<UINT>(value) : 0;
}

void CWnd::CheckDlgButton(int nID, UINT nCheck) {
    MOR_CHECK_GUI_THREAD(return );
    CWnd* item = GetDlgItem(nID);
    auto* button = item ? qobject_cast<QAbstractButton*>(WindowWidget(item)) : nullptr;
    SetButtonChecked(button, nCheck != 0);
}

UINT CWnd::IsDlgButtonChecked(int nID) const {
    MOR_CHECK_GUI_THREAD(return 0);
    CWnd* item = GetDlgItem(nID);
    auto* button = item ? qobject_cast<QAbstractButton*>(WindowWidget(item)) : nullptr;
    return button && button->isChecked() ? 1 : 0;
}

// Goes through the whole range, so checking 11 in 10 to 12 also unchecks 10 and 12.
void CWnd::CheckRadioButton(int nFirst, int nLast, int nCheck) {
    MOR_CHECK_GUI_THREAD(return );
    for (int id = nFirst; id <= nLast; ++id) {
        CWnd* item = GetDlgItem(id);
        auto* button = item ? qobject_cast<QAbstractButton*>(WindowWidget(item)) : nullptr;
        SetButtonChecked(button, id == nCheck);
    }
}

// The lowest checked id wins; 0 means none.
int CWnd::GetCheckedRadioButton(int nFirst, int nLast) const {
    for (int id = nFirst; id <= nLast; ++id) {
        if (IsDlgButtonChecked(id)) {
            return id;
        }
    }
    return 0;
}
