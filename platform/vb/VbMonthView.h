#pragma once
// The month calendar of the kit: one day chosen (Value, Year, Month, Day); a person's click on a
// day raises DateClick with it. Setting the value from code raises nothing.

#include "platform/afx/MonthCalCtrl.h"
#include "platform/afx/Wnd.h"

#include <functional>

namespace mor::vb {

struct VbDate {
    int year = 0;
    int month = 0;
    int day = 0;
    bool operator==(const VbDate&) const = default;
};

class VbMonthView : public CWnd {
public:
    VbMonthView() = default;
    ~VbMonthView() override;

    using CWnd::Create; // the window's own creation stays callable
    BOOL Create(CWnd* parent, UINT id, const CRect& rect, bool visible = true);

    VbDate Value() const;
    // False (nothing changes) for a day that does not exist.
    bool SetValue(const VbDate& date);
    // As a person's click on the day.
    void ClickDay(const VbDate& date);

    std::function<void(const VbDate&)> onDateClick;

protected:
    BOOL OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* pResult) override;
    void OnSize(UINT nType, int cx, int cy) override;

private:
    CMonthCalCtrl m_calendar;
    // Kept also without a window.
    VbDate m_value;
};

} // namespace mor::vb
