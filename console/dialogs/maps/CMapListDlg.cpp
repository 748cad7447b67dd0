/*
 * Shows the maps by name and closes on the first choice. OnInitDialog finds the overview map and
 * resets m_nChoice; the handlers then end in OnOK, which copies the selected name out. The opener
 * sets m_strPreviousMap and m_nTopBelow beforehand and reads m_nChoice to know which of the three
 * names counts.
 */
#include "console/dialogs/maps/CMapListDlg.h"

#include "console/document/CLocatorDoc.h"
#include "console/services/ConsoleServices.h"
#include "console/site/CPlan.h"
#include "platform/afx/DataExchange.h"
#include "platform/afx/ListBox.h"

const DialogTemplate& CMapListDlg::Template() {
    static const DialogTemplate kTemplate{
        .id = IDD,
        .caption = "", // a pop-up without a caption bar
        .x = 0,
        .y = 28,
        .cx = 85,
        .cy = 243,
        .controls =
            {
                PushButton(IDC_OVERVIEW, "&Overview", {4, 4, 77, 14}, WS_TABSTOP),
                PushButton(IDC_PREVIOUS, "&Previous", {4, 21, 77, 14}, WS_TABSTOP),
                PushButton(IDCANCEL, "Cancel", {4, 38, 77, 14}, WS_TABSTOP),
                List(IDC_MAPS, {4, 56, 77, 183},
                     LBS_SORT | LBS_NOTIFY | WS_VSCROLL | WS_BORDER | WS_TABSTOP),
                PushButton(IDOK, "Button4", {4, 225, 77, 14}, WS_TABSTOP).Hidden(),
            },
        .style = WS_POPUP,
    };
    return kTemplate;
}

CMapListDlg::CMapListDlg(ConsoleServices& services, CWnd* pParent)
    : CDialog(Template(), pParent), m_services(services) {
    MapNotify(IDC_MAPS, LBN_SELCHANGE, &CMapListDlg::OnSelectMap);
    MapCommand(IDC_PREVIOUS, &CMapListDlg::OnPrevious);
    MapCommand(IDC_OVERVIEW, &CMapListDlg::OnOverview);
}

BOOL CMapListDlg::OnInitDialog() {
    CDialog::OnInitDialog();
    m_strOverviewMap.clear();
    // Picked is the starting value, so OnSelectMap can close without setting it; the two buttons
    // replace it.
    m_nChoice = Picked;
    auto* maps = GetDlgItem<CListBox>(IDC_MAPS);
    if (const CLocatorDoc* doc = m_services.Document(); doc && maps) {
        // The document holds only the maps the logged-in user may see.
        for (const auto& [key, object] : doc->m_Plans) {
            const auto* map = dynamic_cast<const CPlan*>(object);
            if (key == CLocatorDoc::kMonitorMapKey || map == nullptr) {
                continue;
            }
            maps->AddString(key);
            // If several maps carry the mark, the last one walked is kept. With none the name
            // stays empty and the Overview button is disabled below.
            if (map->m_Word1 == 1) {
                m_strOverviewMap = map->m_String2;
            }
        }
    }
    CRect place;
    GetWindowRect(&place);
    // Moves the box down, never up, and keeps its left edge and size: a top of 60 with m_nTopBelow
    // at 80 goes to 80, while a top of 90 stays.
    if (place.top < m_nTopBelow) {
        MoveWindow(place.left, m_nTopBelow, place.Width(), place.Height(), FALSE);
    }
    GetDlgItem(IDC_OVERVIEW)->EnableWindow(m_strOverviewMap.empty() ? FALSE : TRUE);
    GetDlgItem(IDC_PREVIOUS)->EnableWindow(m_strPreviousMap.empty() ? FALSE : TRUE);
    return TRUE;
}

void CMapListDlg::DoDataExchange(CDataExchange* pDX) {
    DDX_LBString(pDX, IDC_MAPS, m_strSelectedMap);
}

void CMapListDlg::OnSelectMap() {
    OnOK();
}

void CMapListDlg::OnPrevious() {
    m_nChoice = Previous;
    OnOK();
}

void CMapListDlg::OnOverview() {
    m_nChoice = Overview;
    OnOK();
}
