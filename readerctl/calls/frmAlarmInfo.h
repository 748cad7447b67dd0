#pragma once
// The site information window: the text the alarm log builds for the selected alarm group (the
// site's description and the unit's state at the call). One serves the library; closing it
// only hides it, so its text is there at the next showing.

#include "platform/vb/VbForm.h"

#include <string>

namespace mor::readerctl {

class frmAlarmInfo : public vb::VbForm {
public:
    static const vb::VbFormTemplate kTemplate;

    frmAlarmInfo();

    void SetInfoText(const std::string& text);
    std::string InfoText() const;
    // Visible, and in front of the other windows.
    void ShowInFront();

protected:
    // The text fills the whole inner area.
    void OnSize(UINT nType, int cx, int cy) override;

private:
    std::string m_text;
};

// The library's site information window on this thread.
frmAlarmInfo& AlarmInfoWindow();

} // namespace mor::readerctl
