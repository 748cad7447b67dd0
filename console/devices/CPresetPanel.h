#pragma once
// The dome preset panel: the narrow modeless panel at the right edge of the main frame
// (template 152) through which the operator programs a dome. The application creates it once
// at start-up, owned by the main frame, and keeps it hidden until a dome is called up. It
// never takes activation.
//
// Here the panel is made, sized and placed; its rows and commands come with the dome call-up.

#include "platform/afx/Dialog.h"

class CPresetPanel : public CDialog {
public:
    static constexpr UINT kTemplateId = 152;

    enum : UINT {
        IDC_CLEAR = 217,
        IDC_PRESETS = 1103,
        IDC_DWELL_LABEL = 1104,
        IDC_SET = 1105,
        IDC_TOUR = 1107,
        IDC_PRESET_LABEL = 1108,
        IDC_EXIT = 1517,
        IDC_DWELL = 1552,
        IDC_SET_TITLE = 1612,
        IDC_FOCUS = 1636,
    };

    static const DialogTemplate& Template();

    // Creates the panel at once, hidden, owned by `pParent`.
    explicit CPresetPanel(CWnd* pParent);
    ~CPresetPanel() override;

    BOOL OnInitDialog() override;
    int OnMouseActivate(CWnd* pDesktopWnd, UINT nHitTest, UINT message) override;
};
