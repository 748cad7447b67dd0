#pragma once
// The capture device's own controls, as its property pages: brightness (0-63, what the set-up
// record keeps), the TV standard and the input of the running video. OK hands them to the
// opener, which applies them to the device and stores the standard; a refusal keeps the
// dialog open with its reason.

#include "platform/afx/Dialog.h"
#include "platform/base/Result.h"

#include <functional>

class CCaptureControlsDlg : public CDialog {
public:
    enum : UINT {
        IDC_BRIGHTNESS = 1001,
        IDC_NTSC = 1002,
        IDC_PAL = 1003,
        IDC_INPUT = 1004,
        IDC_REASON = 1005,
    };
    static constexpr int kMaxBrightness = 63;
    static constexpr int kMaxInput = 15;

    struct Controls {
        int brightness = 32;
        int standard = 0; // 1 NTSC, 0 PAL
        int input = 0;
    };
    using Apply = std::function<mor::Result<void>(const Controls&)>;

    static const DialogTemplate& Template();

    CCaptureControlsDlg(Controls controls, Apply apply, CWnd* pParent = nullptr);

    BOOL OnInitDialog() override;
    void OnOK() override;

    const Controls& Values() const { return m_controls; }

private:
    Controls m_controls;
    Apply m_apply;
};
