#pragma once
// Date and time pickers; a person's change sends DTN_DATETIMECHANGE.

#include "platform/afx/Wnd.h"

constexpr DWORD GDT_VALID = 0;
constexpr DWORD GDT_NONE = 1;

class CDateTimeCtrl : public CWnd {
public:
    using CWnd::Create; // the window's own creation stays callable
    BOOL Create(DWORD style, const CRect& rect, CWnd* pParent, UINT nID);
    BOOL SetTime(const SYSTEMTIME* pTime);
    DWORD GetTime(SYSTEMTIME* pTime) const;
    // Qt-style format ("dd/MM/yyyy", "HH:mm:ss").
    BOOL SetFormat(const std::string& format);
};
