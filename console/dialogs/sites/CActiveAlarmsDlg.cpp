/*
 * Fills one list from either of two sources and passes a map name back to the opener. If m_Sites
 * was filled before the dialog runs, line n of the list stands for m_Sites[n], and selecting it
 * stores that site's map name in m_strMapName. With m_Sites empty, the document's event lines are
 * filtered and listed for reading, and OK stays disabled. OK starts disabled in both cases and is
 * enabled by a selection whose map is among the document's plans.
 */
#include "console/dialogs/sites/CActiveAlarmsDlg.h"

#include "console/devices/AlarmState.h"
#include "console/devices/AlarmStateTable.h"
#include "console/document/CLocatorDoc.h"
#include "console/services/ConsoleServices.h"
#include "console/site/CAuxSite.h"
#include "platform/afx/ListBox.h"
#include "platform/base/Format.h"

const DialogTemplate& CActiveAlarmsDlg::Template() {
    // The list has no LBS_SORT style. Lines must stay in the order they were added, because
    // OnSelchangeEntry uses the line index as an index into m_Sites.
    static const DialogTemplate kTemplate{
        .id = IDD,
        .caption = "Active Alarms & Call-In Requests",
        .cx = 162,
        .cy = 103,
        .controls = {
            Static(IDC_HEADING, "Type       Site Description", {7, 4, 148, 9}),
            List(IDC_ENTRIES, {7, 14, 148, 64},
                 LBS_NOTIFY | LBS_USETABSTOPS | WS_VSCROLL | WS_BORDER | WS_TABSTOP),
            PushButton(IDOK, "OK", {25, 83, 50, 14}, BS_DEFPUSHBUTTON | WS_TABSTOP),
            PushButton(IDCANCEL, "Cancel", {87, 83, 50, 14}, WS_TABSTOP),
        }};
    return kTemplate;
}

CActiveAlarmsDlg::CActiveAlarmsDlg(ConsoleServices& services, CWnd* pParent)
    : CDialog(Template(), pParent), m_services(services) {
    MapNotify(IDC_ENTRIES, LBN_SELCHANGE, &CActiveAlarmsDlg::OnSelchangeEntry);
    MapNotify(IDC_ENTRIES, LBN_DBLCLK, &CActiveAlarmsDlg::OnDblclkEntry);
}

std::string CActiveAlarmsDlg::SiteEntry(const CSite& site) const {
    std::string entry;
    if (const auto* aux = dynamic_cast<const CAuxSite*>(&site)) {
        // The number shown is one less than word 2: a word of 5 is listed as "Access 4".
        entry = mor::Format("Access %d", aux->GetWord(2) - 1);
    } else {
        // The state table is asked by alarm number. A number without a state word counts as no
        // trouble and is listed as "Alarm".
        const auto word = m_services.AlarmStates().Get(site.m_Word2);
        const bool trouble = word && (*word & mor::devices::AlarmState::Trouble);
        entry = mor::Format("%s%u", trouble ? "Trble " : "Alarm ", site.m_Word2);
    }
    // Only the first line of the name is shown. Without a carriage return find gives npos, and
    // substr then keeps the whole name.
    return entry + "\t" + site.m_String1.substr(0, site.m_String1.find('\r'));
}

std::string CActiveAlarmsDlg::EventEntry(const std::string& line) {
    // Tested before the report words, since a shunt or refused line may contain those too.
    if (line.find("Shunt") != std::string::npos || line.find("Not Valid") != std::string::npos) {
        return {};
    }
    if (line.find("ALARM") == std::string::npos && line.find("Access") == std::string::npos) {
        return {};
    }
    // Two characters are kept after the first capital O: with the O at position 20 the entry is 23
    // characters long, enough for "Off". A line without one is dropped.
    const size_t o = line.find('O');
    return o == std::string::npos ? std::string() : line.substr(0, o + 3);
}

BOOL CActiveAlarmsDlg::OnInitDialog() {
    CDialog::OnInitDialog();
    auto* list = GetDlgItem<CListBox>(IDC_ENTRIES);
    list->SetTabStops(40);
    GetDlgItem(IDOK)->EnableWindow(FALSE);
    if (!m_Sites.empty()) {
        for (const CSite* site : m_Sites) {
            // A null site still gets an empty line; skipping it would shift each later line away
            // from its entry in m_Sites.
            list->AddString(site ? SiteEntry(*site) : std::string());
        }
        return TRUE;
    }
    CLocatorDoc* doc = m_services.Document();
    if (!doc || doc->m_EventList.empty()) {
        return TRUE;
    }
    for (const std::string& line : doc->m_EventList) {
        const std::string entry = EventEntry(line);
        if (!entry.empty()) {
            list->AddString(entry);
        }
    }
    SetDlgItemText(IDC_HEADING, "Date         Time                   Alarm #");
    SetDlgItemText(IDCANCEL, "Exit");
    // Reached only when event lines were gone through; the site list and an empty event list both
    // return earlier and leave m_bPending as it was.
    doc->m_bPending = 0;
    return TRUE;
}

void CActiveAlarmsDlg::OnDblclkEntry() {
    if (GetDlgItem(IDOK)->IsWindowEnabled()) {
        OnOK();
    }
}

void CActiveAlarmsDlg::OnSelchangeEntry() {
    // Event lines are only listed: their text holds no site to go to.
    const int line = GetDlgItem<CListBox>(IDC_ENTRIES)->GetCurSel();
    CLocatorDoc* doc = m_services.Document();
    if (m_Sites.empty() || line < 0 || static_cast<size_t>(line) >= m_Sites.size() || !doc) {
        return;
    }
    // The line's own site: an access contact and an alarm may share a number.
    const CSite* site = m_Sites[static_cast<size_t>(line)];
    // Set even when OK stays disabled, so the opener should read it only after the dialog ended
    // with OK.
    m_strMapName = site ? site->m_String2 : std::string();
    GetDlgItem(IDOK)->EnableWindow(site && doc->m_Plans.Get(m_strMapName) != nullptr);
}
