/*
 * Edits the console's setup record, which the document keeps in m_Keypads under kRecordKey.
 * OnInitDialog fills the controls from the record, or with defaults when there is none, and the
 * selection handlers then enable OK and move the focus along. Nothing reaches the record before
 * OnOK, which writes the choices into it, saves the document's third file and only then applies
 * the setup to the running console. A failed save puts the old values back and leaves the dialog
 * open. The lists are stored as row indexes, not as the numbers they show.
 */
#include "console/dialogs/setup/CInitialSetupDlg.h"

#include "console/dialogs/common/PrivilegedDialog.h"
#include "console/document/CLocatorDoc.h"
#include "console/services/ConsoleServices.h"
#include "console/site/CInitSetup.h"
#include "console/site/CUserSetup.h"
#include "platform/afx/ComboBox.h"
#include "platform/afx/Prompts.h"

#include <array>
#include <memory>
#include <string>
#include <vector>

namespace {

// A drop-down list takes no typed text, so a choice is always one of its rows.
constexpr DWORD kDropList = CBS_DROPDOWNLIST | WS_VSCROLL | WS_TABSTOP;
constexpr UINT kNoId = static_cast<UINT>(-1);

// Both ends are included. Numbers(0, 511) has rows equal to their numbers, but in Numbers(1, 64)
// the row is one less: row 63 shows 64.
std::vector<std::string> Numbers(int first, int last) {
    std::vector<std::string> entries;
    for (int n = first; n <= last; ++n) {
        entries.push_back(std::to_string(n));
    }
    return entries;
}

const std::vector<std::string> kPorts = {"COM 1", "COM 2", "COM 3", "COM 4"};

// A stored high byte survives below `limit`; anything else was never written by a console.
uint16_t KeepHighByte(uint16_t stored, unsigned limit, unsigned reset) {
    // The low byte comes back as 0 for the caller to fill. With limit 10 and reset 6, a stored
    // 0x0C02 has high byte 12 and gives 0x0600, while 0x0302 gives 0x0300.
    const unsigned high = stored >> 8;
    return static_cast<uint16_t>((high < limit ? high : reset) << 8);
}

} // namespace

const DialogTemplate& CInitialSetupDlg::Template() {
    // Built once, on the first call, and shared by later dialogs. OK starts disabled here and
    // OnInitDialog enables it.
    static const DialogTemplate kTemplate{
        .id = IDD,
        .caption = "Initial Setup",
        .cx = 204,
        .cy = 183,
        .controls = {
            Static(kNoId, "Highest &Site Address", {6, 8, 86, 9}),
            Combo(IDC_SITE_ADDRESS, {96, 6, 40, 14}, kDropList).Items(Numbers(0, 511)),
            Static(kNoId, "Highest &Monitor Address", {6, 24, 86, 9}),
            Combo(IDC_MONITOR_ADDRESS, {96, 22, 40, 14}, kDropList).Items(Numbers(1, 64)),
            Static(kNoId, "Number of &Keypads", {6, 40, 86, 9}),
            Combo(IDC_KEYPADS, {96, 38, 40, 14}, kDropList).Items(Numbers(1, 64)),
            Static(kNoId, "Highest &Alarm Address", {6, 56, 86, 9}),
            Combo(IDC_ALARM_ADDRESS, {96, 54, 40, 14}, kDropList).Items(Numbers(0, 511)),
            Static(kNoId, "Serial &Port", {6, 72, 86, 9}),
            Combo(IDC_PORT, {96, 70, 40, 14}, kDropList).Items(kPorts),
            Static(IDC_SECOND_PORT_LABEL, " 2&nd Serial Port", {6, 88, 86, 9}).Hidden(),
            Combo(IDC_SECOND_PORT, {96, 86, 40, 14}, kDropList).Items(kPorts).Hidden(),
            Static(kNoId, "&Timeout, min. ", {6, 104, 86, 9}),
            Combo(IDC_LOGOUT_TIMEOUT, {96, 102, 40, 14}, kDropList)
                .Items({"None", "15", "30", "45", "60"}),
            Static(kNoId, "P&asswrd Timeout, min. ", {6, 120, 86, 9}),
            Combo(IDC_PASSWORD_TIMEOUT, {96, 118, 40, 14}, kDropList)
                .Items({"None", "30", "60", "90", "120"}),
            Group(kNoId, "&Baud Rate", {144, 4, 54, 36}),
            Radio(IDC_BAUD_9600, "&9600", {150, 14, 40, 10}, BS_AUTORADIOBUTTON | WS_GROUP),
            Radio(IDC_BAUD_2400, "&2400", {150, 26, 40, 10}, BS_AUTORADIOBUTTON),
            Group(kNoId, "&Video Format", {144, 44, 54, 36}),
            Radio(IDC_NTSC, "&NTSC", {150, 54, 40, 10}, BS_AUTORADIOBUTTON | WS_GROUP),
            Radio(IDC_PAL, "PA&L", {150, 66, 40, 10}, BS_AUTORADIOBUTTON),
            Group(kNoId, "Time S&ource", {144, 84, 54, 36}),
            Radio(IDC_TIME_COMPUTER, "&Computer", {150, 94, 46, 10}, BS_AUTORADIOBUTTON | WS_GROUP),
            Radio(IDC_TIME_SWITCHER, "&Varnex III", {150, 106, 46, 10}, BS_AUTORADIOBUTTON),
            Static(kNoId,
                   "Note: For Radeon and DirectX video cards NTSC default is NTSC_M, and PAL "
                   "default is PAL_B. ",
                   {6, 138, 192, 18}),
            PushButton(IDOK, "OK", {40, 162, 50, 14},
                       BS_DEFPUSHBUTTON | WS_TABSTOP | WS_DISABLED | WS_GROUP),
            PushButton(IDCANCEL, "Cancel", {114, 162, 50, 14}, WS_TABSTOP),
        }};
    return kTemplate;
}

CInitialSetupDlg::CInitialSetupDlg(ConsoleServices& services, CWnd* pParent)
    : CDialog(Template(), pParent), m_services(services) {
    // The highest alarm address has no handler: its choice is simply read in OnOK and moves no
    // focus.
    MapNotify(IDC_SITE_ADDRESS, CBN_SELCHANGE, &CInitialSetupDlg::OnSelectSiteAddress);
    MapNotify(IDC_MONITOR_ADDRESS, CBN_SELCHANGE, &CInitialSetupDlg::OnSelectMonitorAddress);
    MapNotify(IDC_KEYPADS, CBN_SELCHANGE, &CInitialSetupDlg::OnSelectKeypads);
    MapNotify(IDC_PORT, CBN_SELCHANGE, &CInitialSetupDlg::OnSelectPort);
    MapNotify(IDC_LOGOUT_TIMEOUT, CBN_SELCHANGE, &CInitialSetupDlg::OnSelectTimeout);
    MapNotify(IDC_PASSWORD_TIMEOUT, CBN_SELCHANGE, &CInitialSetupDlg::OnSelectTimeout);
}

int CInitialSetupDlg::Selection(UINT id) const {
    // A missing control and a list without a choice both give CB_ERR, which is negative, so
    // callers test for >= 0.
    const auto* combo = GetDlgItem<CComboBox>(static_cast<int>(id));
    return combo ? combo->GetCurSel() : CB_ERR;
}

void CInitialSetupDlg::Select(UINT id, int index) {
    if (auto* combo = GetDlgItem<CComboBox>(static_cast<int>(id))) {
        // An index the list does not hold selects nothing.
        if (combo->SetCurSel(index) == CB_ERR) {
            combo->SetCurSel(-1);
        }
    }
}

void CInitialSetupDlg::CheckChoice(UINT first, UINT second, bool firstChosen) {
    // The pairs' ids are not in order, so each radio is set by itself.
    CheckDlgButton(static_cast<int>(first), firstChosen ? BST_CHECKED : BST_UNCHECKED);
    CheckDlgButton(static_cast<int>(second), firstChosen ? BST_UNCHECKED : BST_CHECKED);
}

bool CInitialSetupDlg::HasFocus(UINT id) const {
    const CWnd* focus = GetFocus();
    // Without the null test, no focus at all would equal a missing control and count as a match.
    return focus && focus == GetDlgItem(static_cast<int>(id));
}

BOOL CInitialSetupDlg::OnInitDialog() {
    CDialog::OnInitDialog();
    const CLocatorDoc* doc = m_services.Document();
    const auto* record =
        doc ? dynamic_cast<const CInitSetup*>(doc->m_Keypads.Get(kRecordKey)) : nullptr;
    if (record) {
        const auto& words = record->m_Words;
        // Only the low byte is the baud choice; the high byte holds another value that must not
        // count. So 0x0501 checks 9600 and 0x0500 checks 2400.
        CheckChoice(IDC_BAUD_9600, IDC_BAUD_2400, (words[5] & 0xFF) != 0);
        CheckChoice(IDC_NTSC, IDC_PAL, words[6] == 1);
        CheckChoice(IDC_TIME_COMPUTER, IDC_TIME_SWITCHER, words[7] == 1);
        // A stored 600 shows as 511, and OK then saves 511. The monitor and keypad words are not
        // clamped: one past row 63 selects nothing, and OnOK keeps it as stored.
        Select(IDC_SITE_ADDRESS, std::min<int>(words[1], 511));
        Select(IDC_MONITOR_ADDRESS, words[0]);
        Select(IDC_KEYPADS, words[2]);
        const int port = words[4] & 0xFF;
        // An index past the four ports shows COM 2.
        Select(IDC_PORT, port < 4 ? port : 1);
        Select(IDC_ALARM_ADDRESS, std::min<int>(words[3], 511));
        // The timeouts are rows, not minutes: 2 is 30 minutes in the logout list but 60 in the
        // password list.
        Select(IDC_LOGOUT_TIMEOUT, record->m_Word1);
        Select(IDC_PASSWORD_TIMEOUT, record->m_Word2);
    } else {
        CheckChoice(IDC_BAUD_9600, IDC_BAUD_2400, true);
        CheckChoice(IDC_NTSC, IDC_PAL, true);
        CheckChoice(IDC_TIME_COMPUTER, IDC_TIME_SWITCHER, true);
        Select(IDC_SITE_ADDRESS, 511);
        // Row 63 is the number 64, the top of both this list and the keypad list.
        Select(IDC_MONITOR_ADDRESS, 63);
        Select(IDC_KEYPADS, 63);
        // The alarms reach as far as the sites do.
        Select(IDC_ALARM_ADDRESS, 511);
        Select(IDC_PORT, 0);
        Select(IDC_LOGOUT_TIMEOUT, 0);
        Select(IDC_PASSWORD_TIMEOUT, 0);
    }
    GetDlgItem(IDOK)->EnableWindow(TRUE);
    // Taken after the lists are filled, as the handlers compare against these to tell a changed
    // choice from a repeated one.
    m_nSiteIndex = Selection(IDC_SITE_ADDRESS);
    m_nMonitorIndex = Selection(IDC_MONITOR_ADDRESS);
    m_nKeypadIndex = Selection(IDC_KEYPADS);
    GotoDlgCtrl(GetDlgItem(IDC_SITE_ADDRESS));
    // FALSE tells the framework that the focus has been set here, so it does not move it to the
    // first control.
    return FALSE;
}

bool CInitialSetupDlg::AllFieldsChosen() const {
    const int port = Selection(IDC_PORT);
    const auto* combo = GetDlgItem<CComboBox>(IDC_PORT);
    // Without a port choice the text stays empty and the test below fails. The alarm address and
    // the timeouts are not required.
    const std::string portText = combo && port >= 0 ? combo->GetLBText(port) : "";
    return Selection(IDC_SITE_ADDRESS) >= 0 && Selection(IDC_MONITOR_ADDRESS) >= 0 &&
           Selection(IDC_KEYPADS) >= 0 && !portText.empty();
}

void CInitialSetupDlg::EnableOkIfChosen(bool focus) {
    // This only ever enables OK; an incomplete choice leaves the button as it was.
    if (!AllFieldsChosen()) {
        return;
    }
    GetDlgItem(IDOK)->EnableWindow(TRUE);
    if (focus) {
        GotoDlgCtrl(GetDlgItem(IDOK));
    }
}

// Moves the focus on so that the administrator can confirm with Enter: a changed choice goes
// to OK once the port is known, the same choice again to the next list.
void CInitialSetupDlg::FocusOnChoice(int before, int after, UINT next) {
    if (after < 0) {
        return;
    }
    const bool portChosen = Selection(IDC_PORT) >= 0;
    // With a port chosen, going from row 63 to row 10 leads to OK, and picking row 10 again leads
    // to `next`. Without a port the focus goes to `next` either way.
    GotoDlgCtrl(GetDlgItem(static_cast<int>(before != after && portChosen ? UINT(IDOK) : next)));
}

void CInitialSetupDlg::OnSelectSiteAddress() {
    const int before = m_nSiteIndex;
    m_nSiteIndex = Selection(IDC_SITE_ADDRESS);
    // The focus is left alone here because the lines below decide it, by the monitor choice rather
    // than by the port.
    EnableOkIfChosen(false);
    if (m_nSiteIndex >= 0) {
        const bool toOk = before != m_nSiteIndex && Selection(IDC_MONITOR_ADDRESS) >= 0;
        GotoDlgCtrl(GetDlgItem(toOk ? IDOK : static_cast<int>(IDC_MONITOR_ADDRESS)));
    }
}

void CInitialSetupDlg::OnSelectMonitorAddress() {
    const int before = m_nMonitorIndex;
    m_nMonitorIndex = Selection(IDC_MONITOR_ADDRESS);
    // This may put the focus on OK, so it must come before FocusOnChoice, which has the last word
    // and can send it on to the keypad list.
    EnableOkIfChosen(true);
    FocusOnChoice(before, m_nMonitorIndex, IDC_KEYPADS);
}

void CInitialSetupDlg::OnSelectKeypads() {
    const int before = m_nKeypadIndex;
    m_nKeypadIndex = Selection(IDC_KEYPADS);
    EnableOkIfChosen(true);
    FocusOnChoice(before, m_nKeypadIndex, IDC_PORT);
}

void CInitialSetupDlg::OnSelectPort() {
    // No earlier port index is kept to compare with, so the notice comes with every selection
    // event.
    AfxMessageBox("To Activate New Comm Port Korvane Must be Restarted");
    EnableOkIfChosen(true);
}

void CInitialSetupDlg::OnSelectTimeout() {
    EnableOkIfChosen(true);
}

void CInitialSetupDlg::OnOK() {
    // Enter in a list only confirms the choice there.
    if (!HasFocus(IDOK)) {
        return;
    }
    CLocatorDoc* doc = m_services.Document();
    if (!doc || AfxMessageBox("Current Computer Settings Will Be Saved", MB_YESNO) != IDYES) {
        return;
    }
    // Also null when an object of another kind stands under the key; a new record is then made as
    // if there were none.
    auto* record = dynamic_cast<CInitSetup*>(doc->m_Keypads.Get(kRecordKey));
    // Owns a new record until the document's map takes it over.
    std::unique_ptr<CInitSetup> created;
    if (!record) {
        created = std::make_unique<CInitSetup>(CPoint(0, 0), "", 0, 0, "", "", "", 0, 0,
                                               CInitSetup::kTypeTag);
        // These high bytes are the same values KeepHighByte falls back to, and they pass its
        // limits, so they survive the merge below.
        created->m_Words[4] = 6 << 8;
        created->m_Words[5] = 5 << 8;
        created->m_Word3 = kDefaultBrightness;
        record = created.get();
    }
    // A copy, not a reference: `words` below writes into the record itself, and a failed save
    // needs the old values.
    const auto before = record->m_Words;
    const uint16_t beforeLogout = record->m_Word1;
    const uint16_t beforeIdCheck = record->m_Word2;
    // A list left without a choice keeps what the record holds.
    const auto chosen = [this](UINT id, uint16_t stored) {
        const int index = Selection(id);
        return index >= 0 ? static_cast<uint16_t>(index) : stored;
    };
    auto& words = record->m_Words;
    words[0] = chosen(IDC_MONITOR_ADDRESS, before[0]);
    words[1] = chosen(IDC_SITE_ADDRESS, before[1]);
    words[2] = chosen(IDC_KEYPADS, before[2]);
    words[3] = chosen(IDC_ALARM_ADDRESS, before[3]);
    // The port fills the low byte and the stored high byte is kept: 0x0600 with COM 3, row 2,
    // becomes 0x0602.
    words[4] =
        static_cast<uint16_t>(KeepHighByte(before[4], 10, 6) | chosen(IDC_PORT, before[4] & 0xFF));
    words[5] = static_cast<uint16_t>(KeepHighByte(before[5], 192, 5) |
                                     (IsDlgButtonChecked(IDC_BAUD_9600) ? 1 : 0));
    words[6] = IsDlgButtonChecked(IDC_NTSC) ? 1 : 0;
    words[7] = IsDlgButtonChecked(IDC_TIME_COMPUTER) ? 1 : 0;
    record->m_Word1 = chosen(IDC_LOGOUT_TIMEOUT, beforeLogout);
    record->m_Word2 = chosen(IDC_PASSWORD_TIMEOUT, beforeIdCheck);
    // Must be read before release() below empties `created`, as the failure branch depends on it.
    const bool isNew = created != nullptr;
    {
        CLocatorDoc::CollectionChange change(*doc);
        if (created) {
            // From here the map holds the record; `record` and `words` still refer to the same
            // object.
            doc->m_Keypads.SetAt(kRecordKey, created.release());
        }
    }
    doc->m_nSaveMode = CLocatorDoc::SaveNonIconicInto;
    const bool saved = doc->OnSaveDocument(doc->m_str3rdFile);
    // Restored before the result is looked at, so that both outcomes leave the document in its
    // usual save mode.
    doc->m_nSaveMode = CLocatorDoc::SaveAll;
    if (!saved) {
        // The document told the administrator why; the site keeps the setup it runs with.
        CLocatorDoc::CollectionChange change(*doc);
        if (isNew) {
            // Taken out of the map before it is deleted, so that the map never holds a dangling
            // pointer.
            doc->m_Keypads.RemoveKey(kRecordKey);
            delete record;
        } else {
            words = before;
            record->m_Word1 = beforeLogout;
            record->m_Word2 = beforeIdCheck;
        }
        // EndDialog is not reached, so the dialog stays open with its choices and OK can be tried
        // again.
        return;
    }
    // Only a setup that was saved is applied, so the running console and the file agree. The video
    // standard is passed as stored: 1 for NTSC, 0 for PAL.
    m_services.ApplyInitialSetup();
    m_services.SwitchVideoStandard(words[6]);
    EndDialog(IDOK);
}

int RunInitialSetupDialog(ConsoleServices& services, CWnd* parent) {
    return RunPrivilegedDialog<CInitialSetupDlg>(services, parent);
}
