#pragma once
// The kit's horizontal scroll bar: Min, Max, Value, SmallChange and LargeChange as 32-bit
// numbers, and a Change event that comes both when a person moves the bar and when code sets
// Value to a new number, as the kit does. Positions never pass through a 16-bit message field,
// so a range of millions of steps works.

#include "platform/afx/ScrollBar.h"
#include "platform/afx/Wnd.h"

#include <cstdint>
#include <functional>

namespace mor::vb {

class VbHScrollBar : public CWnd {
public:
    VbHScrollBar() = default;
    ~VbHScrollBar() override;

    using CWnd::Create; // the window's own creation stays callable
    BOOL Create(CWnd* parent, UINT id, const CRect& rect, bool visible = true);

    int32_t Min() const { return m_min; }
    int32_t Max() const { return m_max; }
    int32_t Value() const { return m_value; }
    int32_t SmallChange() const { return m_smallChange; }
    int32_t LargeChange() const { return m_largeChange; }
    // A value outside Min..Max is limited to it.
    void SetMin(int32_t value);
    void SetMax(int32_t value);
    void SetSmallChange(int32_t value) { m_smallChange = value < 1 ? 1 : value; }
    void SetLargeChange(int32_t value) { m_largeChange = value < 1 ? 1 : value; }
    // Raises Change when the value changes.
    void SetValue(int32_t value);

    // As a person's click on the arrows or the track makes it: SB_LINEUP, SB_LINEDOWN,
    // SB_PAGEUP, SB_PAGEDOWN, or a drag of the thumb to `position`.
    void Scroll(UINT code, int32_t position = 0);

    std::function<void()> onChange;

protected:
    void OnHScroll(UINT nSBCode, UINT nPos, CScrollBar* pScrollBar) override;
    void OnSize(UINT nType, int cx, int cy) override;

private:
    void ShowRange();
    CScrollBar m_bar;
    int32_t m_min = 0;
    int32_t m_max = 32767;
    int32_t m_value = 0;
    int32_t m_smallChange = 1;
    int32_t m_largeChange = 1;
};

} // namespace mor::vb
