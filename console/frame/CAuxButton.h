#pragma once
// One of the dialog bar's eight auxiliary-function buttons. A press runs the function of its
// index on the bar and holds the mouse capture; the end of the press, wherever the button is
// released or when the capture or the focus is taken, gives the bar the chance to send a
// momentary function's stop.

#include "platform/afx/Button.h"

class CAuxButton : public CButton {
public:
    explicit CAuxButton(int index = 0);

    int Index() const { return m_nIndex; }
    void SetIndex(int index) { m_nIndex = index; }

    void OnLButtonDown(UINT nFlags, CPoint point) override;
    // Released on the button or off it: off it there is no click, so the stop goes from here.
    void OnLButtonUp(UINT nFlags, CPoint point) override;
    void OnKillFocus(CWnd* pNewWnd) override;

private:
    LRESULT OnCaptureChanged(WPARAM wParam, LPARAM lParam);
    void EndPress();

    int m_nIndex;
};
