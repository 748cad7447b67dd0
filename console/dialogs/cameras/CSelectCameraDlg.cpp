/*
 * Fills one list box in one of three ways according to m_nListKind, which has to be set before the
 * dialog opens. The first row picked ends the dialog: OnSelchangeList copies its index and text
 * into the public members and closes with IDOK. An unknown kind leaves the list empty.
 */
#include "console/dialogs/cameras/CSelectCameraDlg.h"

#include "console/document/CLocatorDoc.h"
#include "console/site/CSite.h"
#include "platform/afx/ListBox.h"

#include <algorithm>
#include <string>

namespace {

constexpr int kNumberRows = 16;
constexpr int kMonitorRows = 8;
constexpr int kMaxCameraNumber = 511;

} // namespace

const DialogTemplate& CSelectCameraDlg::Template() {
    static const DialogTemplate kTemplate{
        .id = IDD,
        .caption = "Select Camera To Display",
        .cx = 149,
        .cy = 188,
        .controls = {
            Static(IDC_LABEL, "&Site Number and Title", {8, 6, 90, 9}),
            List(IDC_LIST, {8, 18, 133, 144},
                 LBS_NOTIFY | LBS_USETABSTOPS | WS_VSCROLL | WS_BORDER | WS_TABSTOP),
            PushButton(IDCANCEL, "Cancel", {50, 168, 50, 14}, WS_TABSTOP),
        }};
    return kTemplate;
}

CSelectCameraDlg::CSelectCameraDlg(CLocatorDoc* doc, int cameras, CWnd* pParent)
    : CDialog(Template(), pParent), m_pDoc(doc), m_nCameras(cameras) {
    MapNotify(IDC_LIST, LBN_SELCHANGE, &CSelectCameraDlg::OnSelchangeList);
}

BOOL CSelectCameraDlg::OnInitDialog() {
    CDialog::OnInitDialog();
    auto* list = GetDlgItem<CListBox>(IDC_LIST);
    if (!list) {
        return TRUE;
    }
    switch (m_nListKind) {
    case kCameras: {
        // An exclusive bound, so the numbers stop at 511: a count of 600 gives 512, while a count
        // of 20 gives 20 and the numbers 0 to 19.
        const int last = std::min(m_nCameras, kMaxCameraNumber + 1);
        for (int n = 0; n < last && m_pDoc; ++n) {
            // Numbers without a CSite are left out, so rows and camera numbers can part: with
            // cameras 0 and 2 alone, row 1 is camera 2. The number is the part of m_strSelected
            // before the tab.
            if (const auto* camera =
                    dynamic_cast<const CSite*>(m_pDoc->m_Cameras.Get(static_cast<uint16_t>(n)))) {
                list->AddString(std::to_string(n) + "\t" + camera->m_String3);
            }
        }
        break;
    }
    case kNumbers:
        // Row 0 shows 1, so the chosen number is m_nSelection plus 1.
        for (int n = 1; n <= kNumberRows; ++n) {
            list->AddString(std::to_string(n));
        }
        break;
    case kMonitors:
        SetWindowText("Select Monitor");
        SetWindowPos(nullptr, 0, 0, 134, 175, SWP_NOMOVE | SWP_NOZORDER);
        list->SetWindowPos(nullptr, 0, 0, 110, 115, SWP_NOMOVE | SWP_NOZORDER);
        if (CWnd* label = GetDlgItem(IDC_LABEL)) {
            label->ShowWindow(SW_HIDE);
        }
        if (CWnd* cancel = GetDlgItem(IDCANCEL)) {
            cancel->SetWindowPos(nullptr, 24, 6, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
        }
        for (int n = 0; n < kMonitorRows; ++n) {
            list->AddString(std::string(1, static_cast<char>('A' + n)));
        }
        break;
    default:
        break;
    }
    return TRUE;
}

void CSelectCameraDlg::OnSelchangeList() {
    auto* list = GetDlgItem<CListBox>(IDC_LIST);
    const int index = list ? list->GetCurSel() : -1;
    if (index < 0) {
        return;
    }
    m_nSelection = index;
    list->GetText(index, m_strSelected);
    EndDialog(IDOK);
}
