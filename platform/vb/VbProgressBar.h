#pragma once
// The progress bar of the common controls: Min, Max and Value. A value outside Min to Max is
// refused with "Invalid property value" (380), as the control does; the bar keeps its value.

#include "platform/afx/ProgressCtrl.h"
#include "platform/afx/Wnd.h"
#include "platform/vb/VbError.h"

namespace mor::vb {

class VbProgressBar : public CWnd {
public:
    VbProgressBar() = default;
    ~VbProgressBar() override;

    using CWnd::Create; // the window's own creation stays callable
    BOOL Create(CWnd* parent, UINT id, const CRect& rect, bool visible = true);

    int Min() const { return m_min; }
    int Max() const { return m_max; }
    int Value() const { return m_value; }
    // vbErrNone, or vbErrInvalidPropertyValue (nothing changes). Min stays below Max.
    int SetMin(int min);
    int SetMax(int max);
    int SetValue(int value);
    // The bar as drawn now (its range and position).
    int ShownPosition() const;

protected:
    void OnSize(UINT nType, int cx, int cy) override;

private:
    void Show();
    CProgressCtrl m_bar;
    int m_min = 0;
    int m_max = 100;
    int m_value = 0;
};

} // namespace mor::vb
