#pragma once
// The modeless progress dialog of the switcher download. While it exists its owner (the main
// frame) is disabled; destroying it enables the owner again.

#include "platform/afx/Dialog.h"
#include "platform/afx/ProgressCtrl.h"
#include "platform/afx/Static.h"

class CProgressDlg : public CDialog {
public:
    static constexpr UINT IDD = 108;
    static constexpr UINT IDC_PROGRESS = 1010;
    static constexpr UINT IDC_STATUS = 1011;
    static constexpr UINT IDS_PROGRESS_CAPTION = 109; // "Downloading"

    // 0 keeps the caption string 109.
    explicit CProgressDlg(UINT nCaptionID = 0);
    ~CProgressDlg() override;

    // Disables the parent's top-level owner (when enabled) and makes the dialog. FALSE, with
    // the owner enabled again, when the dialog cannot be made.
    BOOL Create(CWnd* pParent = nullptr) override;
    // Lets the pending messages through first, so the windows stay alive during a long
    // download; returns the previous position.
    int SetPos(int nPos);

    BOOL OnInitDialog() override;
    void DoDataExchange(CDataExchange* pDX) override;
    // A modeless dialog is not ended by Enter or Escape: the download ends it.
    void OnOK() override {}
    void OnCancel() override {}

    CProgressCtrl m_Progress;
    CStatic m_Status;
    UINT m_nCaptionID;
    int m_nLower = 0;
    int m_nUpper = 100;
    int m_nStep = 10;
    BOOL m_bParentDisabled = FALSE;

private:
    void ReEnableParent();
    HWND m_hOwner = nullptr;
};
