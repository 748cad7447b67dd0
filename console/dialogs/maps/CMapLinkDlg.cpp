/*
 * Offers the document's maps by name and returns the chosen one in m_strMapName. The opener sets
 * m_pLinkSite first when it edits a link; the selection then decides whether OK is enabled, and
 * closing with OK copies the name out through DoDataExchange.
 */
#include "console/dialogs/maps/CMapLinkDlg.h"

#include "console/document/CLocatorDoc.h"
#include "console/services/ConsoleServices.h"
#include "console/site/CPlan.h"
#include "console/site/CSite.h"
#include "platform/afx/ComboBox.h"
#include "platform/afx/DataExchange.h"

namespace {
constexpr UINT kNoId = static_cast<UINT>(-1);
} // namespace

const DialogTemplate& CMapLinkDlg::Template() {
    static const DialogTemplate kTemplate{
        .id = IDD,
        .caption = "Map Link",
        .cx = 160,
        .cy = 62,
        .controls = {
            Static(kNoId, "Link to map", {8, 10, 44, 9}),
            Combo(IDC_MAPS, {56, 8, 96, 100}, CBS_DROPDOWNLIST | WS_VSCROLL | WS_TABSTOP),
            PushButton(IDOK, "OK", {24, 40, 50, 14}, BS_DEFPUSHBUTTON | WS_TABSTOP),
            PushButton(IDCANCEL, "Cancel", {86, 40, 50, 14}, WS_TABSTOP),
        }};
    return kTemplate;
}

CMapLinkDlg::CMapLinkDlg(ConsoleServices& services, CWnd* pParent)
    : CDialog(Template(), pParent), m_services(services) {
    MapNotify(IDC_MAPS, CBN_SELCHANGE, &CMapLinkDlg::OnSelchangeMaps);
}

BOOL CMapLinkDlg::OnInitDialog() {
    CDialog::OnInitDialog();
    const std::string linked = m_pLinkSite ? m_pLinkSite->m_String3 : std::string();
    auto* maps = GetDlgItem<CComboBox>(IDC_MAPS);
    if (const CLocatorDoc* doc = m_services.Document(); doc && maps) {
        for (const auto& [key, object] : doc->m_Plans) {
            if (key != CLocatorDoc::kMonitorMapKey && dynamic_cast<const CPlan*>(object)) {
                maps->AddString(key);
            }
        }
        if (m_pLinkSite) {
            // FindStringExact gives -1 when the linked map is no longer listed, and SetCurSel(-1)
            // selects nothing, so the user has to choose again.
            maps->SetCurSel(maps->FindStringExact(-1, linked));
        }
    }
    // Setting the selection from code sends no CBN_SELCHANGE, so the state of OK is worked out by
    // hand for the opening selection.
    OnSelchangeMaps();
    return TRUE;
}

void CMapLinkDlg::DoDataExchange(CDataExchange* pDX) {
    DDX_CBString(pDX, IDC_MAPS, m_strMapName);
}

void CMapLinkDlg::OnSelchangeMaps() {
    auto* maps = GetDlgItem<CComboBox>(IDC_MAPS);
    GetDlgItem(IDOK)->EnableWindow(maps && maps->GetCurSel() >= 0 ? TRUE : FALSE);
}

// Tests the selection again, so that closing does not depend on the button's state. Index 0 is a
// valid choice; -1 means none.
void CMapLinkDlg::OnOK() {
    auto* maps = GetDlgItem<CComboBox>(IDC_MAPS);
    if (!maps || maps->GetCurSel() < 0) {
        return;
    }
    CDialog::OnOK();
}
