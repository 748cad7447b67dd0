#pragma once
// The up-down (spin) control of the kit with its buddy: Min, Max, Value and Increment; each
// click on an arrow moves Value by Increment, within Min to Max (or round to the other end when
// Wrap is set), writes it into the buddy as a whole number and raises Change.

#include "platform/afx/SpinButtonCtrl.h"
#include "platform/afx/Wnd.h"

#include <functional>

namespace mor::vb {

class VbUpDown : public CWnd {
public:
    VbUpDown() = default;
    ~VbUpDown() override;

    using CWnd::Create; // the window's own creation stays callable
    BOOL Create(CWnd* parent, UINT id, const CRect& rect, bool visible = true);

    // Before Create.
    bool wrap = false;

    // The buddy shows the value; null: none.
    void SetBuddy(CWnd* buddy);
    CWnd* Buddy() const { return m_buddy; }
    void SetRange(int min, int max);
    int Min() const { return m_min; }
    int Max() const { return m_max; }
    void SetIncrement(int increment) { m_increment = increment > 0 ? increment : 1; }
    int Increment() const { return m_increment; }
    // Kept inside Min to Max; the buddy shows it. Raises Change when the value changes.
    void SetValue(int value);
    int Value() const { return m_value; }

    // A click on the up (+1) or down (-1) arrow.
    void ClickArrow(int direction);

    std::function<void()> onChange;

protected:
    BOOL OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* pResult) override;
    void OnVScroll(UINT nSBCode, UINT nPos, CScrollBar* pScrollBar) override;
    void OnSize(UINT nType, int cx, int cy) override;

private:
    void ShowInBuddy();
    CSpinButtonCtrl m_spin;
    CWnd* m_buddy = nullptr;
    int m_min = 0;
    int m_max = 10;
    int m_increment = 1;
    int m_value = 0;
};

} // namespace mor::vb
