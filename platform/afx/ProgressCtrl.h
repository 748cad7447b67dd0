#pragma once
// Progress bars.

#include "platform/afx/Wnd.h"

class CProgressCtrl : public CWnd {
public:
    using CWnd::Create; // the window's own creation stays callable
    BOOL Create(DWORD style, const CRect& rect, CWnd* pParent, UINT nID);
    void SetRange(short nLower, short nUpper) { SetRange32(nLower, nUpper); }
    void SetRange32(int nLower, int nUpper);
    void GetRange(int& nLower, int& nUpper) const;
    // Each returns the previous position (or step).
    int SetPos(int nPos);
    int GetPos() const;
    int OffsetPos(int nPos);
    int SetStep(int nStep);
    int StepIt();

private:
    int m_nStep = 10;
};
