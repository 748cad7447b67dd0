/*
 * Turns a title into a sequence of dome commands that a pacer works through on a timer of this
 * dialog. Opening for a preset, picking a row, OK and Cancel each start their own run of steps on
 * m_pacer, whose callback greys the buttons while a run lasts. OK and Cancel close the dialog from
 * the last step of their run, so the pacer and its timer stay alive for the steps before it. A
 * title kind that Sends() refuses starts no run and closes at once.
 */
#include "console/dialogs/cameras/CCameraTitleDlg.h"

#include "console/dialogs/common/TitleFilter.h"
#include "console/services/ConsoleServices.h"
#include "platform/afx/ComboBox.h"
#include "platform/afx/Edit.h"
#include "platform/afx/Prompts.h"
#include "platform/base/Format.h"

#include <vector>

namespace {

constexpr char kTitleLetter = '(';
// Ends a run with the dome's gap kept, so that what the operator does next waits for it.
const DomeCommandPacer::Step kKeepGap{.wait = false, .action = [] {}};

} // namespace

const DialogTemplate& CCameraTitleDlg::Template() {
    static const DialogTemplate kTemplate{
        .id = IDD,
        .caption = "Title",
        .cx = 60,
        .cy = 117,
        .controls = {
            Static(IDC_STATIC, "Set &Row", {6, 4, 48, 9}),
            Combo(IDC_ROW, {6, 14, 48, 120}, CBS_DROPDOWNLIST | WS_VSCROLL | WS_TABSTOP),
            Static(IDC_STATIC, "Edit &Title", {6, 34, 48, 9}),
            Edit(IDC_TITLE, {6, 44, 48, 12}, ES_AUTOHSCROLL | WS_BORDER | WS_TABSTOP),
            PushButton(IDOK, "OK", {6, 70, 48, 14}, BS_DEFPUSHBUTTON | WS_TABSTOP),
            PushButton(IDCANCEL, "Cancel", {6, 90, 48, 14}, WS_TABSTOP),
        }};
    return kTemplate;
}

CCameraTitleDlg::CCameraTitleDlg(ConsoleServices& services, CWnd* pParent)
    : CDialog(Template(), pParent), m_pacer(*this, kPaceTimer, services.LinkSendQueue(),
                                            [this](bool running) { EnableButtons(!running); }) {
    MapNotify(IDC_ROW, CBN_SELCHANGE, &CCameraTitleDlg::OnSelchangeRow);
    MapNotify(IDC_TITLE, EN_UPDATE, &CCameraTitleDlg::OnUpdateTitle);
}

std::string CCameraTitleDlg::TitleCharacters(const std::string& text) {
    // The leading :: picks the shared filter; without it the call would find this member and never
    // end.
    return ::TitleCharacters(text);
}

DomeCommandPacer::Step CCameraTitleDlg::TitleStep(const std::string& parameter) const {
    std::string command = m_pacer.ProgramCommand(parameter);
    if (!command.empty()) {
        // Index 3 follows the three address characters; the rest stays as the pacer built it. An
        // empty command has no such byte and is passed on as it is.
        command[3] = kTitleLetter;
    }
    return {.command = command};
}

void CCameraTitleDlg::EnableButtons(bool enable) {
    std::string title;
    GetDlgItemText(IDC_TITLE, title);
    if (CWnd* ok = GetDlgItem(IDOK)) {
        // The end of a run must not enable OK for an empty title, while Cancel depends on the run
        // alone.
        ok->EnableWindow(enable && !title.empty());
    }
    if (CWnd* cancel = GetDlgItem(IDCANCEL)) {
        cancel->EnableWindow(enable);
    }
}

BOOL CCameraTitleDlg::OnInitDialog() {
    CDialog::OnInitDialog();
    // Area titles too go to the dome: the dome's address, never "000".
    m_pacer.SetAddress(m_nAddress);
    if (m_nTitleKind == kPresetTitle) {
        // The preset goes out as two decimal digits, each behind a '1': preset 27 sends "12" and
        // "17", preset 5 sends "10" and "15". Hundreds are dropped.
        m_pacer.Run({
            {.parameter = "2B"},
            {.parameter = "34"},
            {.parameter = mor::Format("1%d", (m_nPreset / 10) % 10)},
            {.parameter = mor::Format("1%d", m_nPreset % 10)},
            {.parameter = "35"},
            kKeepGap,
        });
    }
    if (auto* rows = GetDlgItem<CComboBox>(IDC_ROW)) {
        for (int row = 1; row <= kRows; ++row) {
            rows->AddString(std::to_string(row));
        }
    }
    if (auto* title = GetDlgItem<CEdit>(IDC_TITLE)) {
        title->LimitText(kTitleLength);
    }
    if (CWnd* ok = GetDlgItem(IDOK)) {
        ok->EnableWindow(FALSE);
    }
    return TRUE;
}

void CCameraTitleDlg::OnSelchangeRow() {
    auto* rows = GetDlgItem<CComboBox>(IDC_ROW);
    const int row = rows ? rows->GetCurSel() : -1;
    if (!Sends() || row < 0 || row >= kRows) {
        return;
    }
    // Rows 10 and 11 are the letters A and B.
    const char digit = row < 10 ? static_cast<char>('0' + row) : static_cast<char>('A' + row - 10);
    // The index counts from 0 while the list shows 1 to 12: the choice "1" sends "00" and the
    // choice "11" sends "0A".
    m_pacer.Run({TitleStep(std::string("0") + digit), kKeepGap});
}

void CCameraTitleDlg::OnUpdateTitle() {
    std::string text;
    GetDlgItemText(IDC_TITLE, text);
    const std::string kept = TitleCharacters(text);
    // Writing back just when the filter removed something also ends the round: the new text raises
    // its own update, which then finds nothing to remove.
    if (kept != text) {
        MessageBeep(MB_ICONEXCLAMATION);
        SetDlgItemText(IDC_TITLE, kept);
    }
    if (CWnd* ok = GetDlgItem(IDOK)) {
        ok->EnableWindow(!kept.empty() && !m_pacer.Running());
    }
}

void CCameraTitleDlg::OnOK() {
    if (!Sends()) {
        EndDialog(IDOK);
        return;
    }
    std::string title;
    GetDlgItemText(IDC_TITLE, title);
    title = TitleCharacters(title).substr(0, kTitleLength);
    std::vector<DomeCommandPacer::Step> steps{TitleStep("20")};
    // All 16 places are sent in hex, a short title filled up with blanks: "GATE" becomes 47, 41,
    // 54, 45 and then twelve times 20.
    for (int i = 0; i < kTitleLength; ++i) {
        const auto c =
            static_cast<unsigned char>(i < static_cast<int>(title.size()) ? title[i] : ' ');
        steps.push_back(TitleStep(mor::Format("%02X", c)));
    }
    if (m_nTitleKind == kPresetTitle) {
        steps.push_back({.parameter = "34"});
    }
    steps.push_back({.parameter = "2F", .wait = false});
    steps.push_back({.wait = false, .action = [this] { EndDialog(IDOK); }});
    m_pacer.Run(std::move(steps));
}

void CCameraTitleDlg::OnCancel() {
    if (!Sends()) {
        EndDialog(IDCANCEL);
        return;
    }
    // Leaving without a title still sends commands first, for both title kinds; no title character
    // is among them.
    m_pacer.Run({{.parameter = "33"},
                 {.parameter = "2F", .wait = false},
                 {.wait = false, .action = [this] { EndDialog(IDCANCEL); }}});
}

void CCameraTitleDlg::OnTimer(UINT_PTR nIDEvent) {
    if (nIDEvent == kPaceTimer) {
        m_pacer.OnTimer();
        return;
    }
    CDialog::OnTimer(nIDEvent);
}
