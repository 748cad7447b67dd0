/*
 * Lets the user pick many alarm numbers and writes the same template to each of them. The list is
 * filled from 0 upwards without gaps or sorting, so a line's index is the alarm number, and OnOK
 * passes the selected indexes straight to ApplyToAlarm. That method finds the record on the map or
 * off it, or creates one off the map, and CopyTemplate fills it. The template members must be set
 * before the dialog runs.
 */
#include "console/dialogs/sites/CAlarmSelectDlg.h"

#include "console/dialogs/common/NumberMark.h"
#include "console/dialogs/sites/SiteDialogSupport.h"
#include "console/document/CLocatorDoc.h"
#include "console/services/ConsoleServices.h"
#include "console/site/CAlarmSite.h"
#include "platform/afx/ListBox.h"
#include "platform/afx/Prompts.h"

#include <algorithm>
#include <vector>

const DialogTemplate& CAlarmSelectDlg::Template() {
    static const DialogTemplate kTemplate{
        .id = IDD,
        .caption = "Select Alarms",
        .cx = 110,
        .cy = 180,
        .controls = {
            List(IDC_ALARMS, {8, 8, 94, 140},
                 LBS_NOTIFY | LBS_EXTENDEDSEL | WS_VSCROLL | WS_BORDER | WS_TABSTOP),
            PushButton(IDOK, "OK", {8, 156, 44, 14}, BS_DEFPUSHBUTTON | WS_TABSTOP),
            PushButton(IDCANCEL, "Cancel", {58, 156, 44, 14}, WS_TABSTOP),
        }};
    return kTemplate;
}

CAlarmSelectDlg::CAlarmSelectDlg(ConsoleServices& services, CWnd* pParent)
    : CDialog(Template(), pParent), m_services(services) {}

BOOL CAlarmSelectDlg::OnInitDialog() {
    CDialog::OnInitDialog();
    m_pDoc = m_services.Document();
    auto* list = GetDlgItem<CListBox>(IDC_ALARMS);
    // Only the alarms the site has: a number past them has no state word.
    const int alarms = std::clamp(m_services.AlarmCount(), 0, CLocatorDoc::kAlarmPoints);
    // Without a document the list stays empty, and OnOK then ends the dialog as a cancel.
    for (int n = 0; n < alarms && m_pDoc; ++n) {
        const auto key = static_cast<uint16_t>(n);
        // The marks stand two blanks after the number, whatever its width.
        const char* mark = m_pDoc->m_AlarmSites.Get(key)            ? "  *"
                           : m_pDoc->m_AlarmToAuxSite.contains(key) ? "  Acc."
                                                                    : "";
        list->AddString(std::to_string(n) + mark);
    }
    return TRUE;
}

void CAlarmSelectDlg::OnOK() {
    const auto* list = GetDlgItem<CListBox>(IDC_ALARMS);
    if (!m_pDoc || !list) {
        EndDialog(IDCANCEL);
        return;
    }
    // Checked before the selection is fetched: GetSelItems is given room for 100 numbers, so 101
    // selected lines would otherwise lose one without notice. The dialog stays open for the user
    // to deselect some.
    if (list->GetSelCount() > kMaxSelected) {
        AfxMessageBox("No More Than 100 Alarms May Be Selected Simultaneously");
        return;
    }
    std::vector<int> selected(static_cast<size_t>(kMaxSelected));
    const int count = list->GetSelItems(kMaxSelected, selected.data());
    {
        // The inner block ends the collection change before the file is saved.
        CLocatorDoc::CollectionChange change(*m_pDoc);
        for (int i = 0; i < count; ++i) {
            ApplyToAlarm(selected[static_cast<size_t>(i)]);
        }
    }
    site_dialog::SaveIconicFile(*m_pDoc);
    EndDialog(IDOK);
}

void CAlarmSelectDlg::ApplyToAlarm(int number) {
    const auto key = static_cast<uint16_t>(number);
    // A record on the map takes precedence over one off it. The cast gives null for a missing
    // entry as well as for a site of another type, so both fall through to the next case.
    if (auto* site = dynamic_cast<CAlarmSite*>(m_pDoc->m_AlarmSites.Get(key))) {
        CopyTemplate(*site, number, true);
    } else if (auto* offMap = dynamic_cast<CAlarmSite*>(m_pDoc->m_OffMapAlarms.Get(key))) {
        CopyTemplate(*offMap, number, false);
    } else {
        auto* created = new CAlarmSite();
        // CopyTemplate does not write the type tag, so a new record gets it here.
        created->m_Byte = CAlarmSite::kTypeTag;
        CopyTemplate(*created, number, false);
        created->SetWord(0, 15);
        m_pDoc->m_OffMapAlarms.SetAt(key, created);
    }
}

template <class Site>
void CAlarmSelectDlg::CopyTemplate(Site& site, int number, bool onMap) const {
    site.m_String1 = m_strName;
    site.m_Word2 = static_cast<uint16_t>(number);
    // A site with an icon keeps its own map name, because its icon stands on that map; the
    // template's map name would detach the two.
    if (!onMap) {
        site.m_String2 = m_strMapName;
    }
    site.m_String3 = m_strDescription;
    site.m_Word4 = m_wWord4;
    // Overwrites the first 15 words of the record, one for each template word, so a word that has
    // to differ must be set after this call.
    std::copy(m_TemplateWords.begin(), m_TemplateWords.end(), site.m_Words.begin());
}
