/*
 * Shows a progress bar while its owner window is disabled. Create disables the owner before making
 * the dialog, and ReEnableParent undoes that when creation fails or the object is destroyed.
 * OnInitDialog reads the range and step members, so they must be set before Create.
 */
#include "console/dialogs/progress/CProgressDlg.h"

#include "platform/afx/DataExchange.h"
#include "platform/afx/Resources.h"
#include "platform/afx/WinApp.h"

namespace {

const DialogTemplate kTemplate{
    .id = CProgressDlg::IDD,
    .caption = "Downloading",
    .cx = 200,
    .cy = 50,
    .controls = {
        Progress(CProgressDlg::IDC_PROGRESS, {10, 10, 180, 12}, WS_BORDER),
        Static(CProgressDlg::IDC_STATUS, " ", {10, 30, 180, 10}),
    }};

} // namespace

CProgressDlg::CProgressDlg(UINT nCaptionID)
    : CDialog(kTemplate, nullptr),
      m_nCaptionID(nCaptionID != 0 ? nCaptionID : IDS_PROGRESS_CAPTION) {
    std::string caption;
    // The built-in caption is registered only when no string can be loaded under this number.
    if (!AfxLoadString(IDS_PROGRESS_CAPTION, caption)) {
        mor::afx::RegisterString(IDS_PROGRESS_CAPTION, "Downloading");
    }
}

CProgressDlg::~CProgressDlg() {
    // The owner is enabled before the dialog window goes, because Windows cannot activate a
    // disabled owner and would bring another window to the front.
    ReEnableParent();
    if (m_hWnd) {
        DestroyWindow();
    }
}

void CProgressDlg::ReEnableParent() {
    if (!m_bParentDisabled) {
        return;
    }
    m_bParentDisabled = FALSE;
    // The owner may have gone while the download ran.
    if (CWnd* owner = CWnd::FromHandle(m_hOwner)) {
        owner->EnableWindow(TRUE);
    }
    m_hOwner = nullptr;
}

BOOL CProgressDlg::Create(CWnd* pParent) {
    CWnd* owner = pParent ? pParent->GetTopLevelParent() : AfxGetMainWnd();
    // An owner that is already disabled is left alone and not recorded, so this dialog will not
    // enable a window that something else disabled.
    if (owner && owner->IsWindowEnabled()) {
        owner->EnableWindow(FALSE);
        m_bParentDisabled = TRUE;
        m_hOwner = owner->GetSafeHwnd();
    }
    if (!CDialog::Create(pParent)) {
        ReEnableParent();
        return FALSE;
    }
    return TRUE;
}

void CProgressDlg::DoDataExchange(CDataExchange* pDX) {
    CDialog::DoDataExchange(pDX);
    DDX_Control(pDX, IDC_PROGRESS, m_Progress);
    DDX_Control(pDX, IDC_STATUS, m_Status);
}

BOOL CProgressDlg::OnInitDialog() {
    CDialog::OnInitDialog();
    m_Progress.SetRange32(m_nLower, m_nUpper);
    m_Progress.SetStep(m_nStep);
    m_Progress.SetPos(m_nLower);
    std::string caption;
    if (AfxLoadString(m_nCaptionID, caption)) {
        SetWindowText(caption);
    }
    return TRUE;
}

int CProgressDlg::SetPos(int nPos) {
    // Handlers of waiting messages run inside this call, so the caller's state may have changed
    // when it returns.
    AfxPumpPendingMessages();
    return m_Progress.SetPos(nPos);
}
