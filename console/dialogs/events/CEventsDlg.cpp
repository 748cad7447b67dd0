/*
 * Shows an activity log as a filtered list and acts on the selected line: views, deletes or prints
 * its captured still, adds a memo, or prints the listing. ReadFile loads the log into m_Lines, and
 * ApplyFilters rebuilds the list from that copy without going back to the file. m_bUserLog chooses
 * between the running login's own log and another one given by m_LogFileOnDisk or m_strLogFile, so
 * these must be set before OnInitDialog runs. For the still, the path goes from SelectedLine
 * through SelectedStill to GetCaptureFileName. The Print button's caption also carries state:
 * OnSelchangeList sets it and OnPrint reads it.
 */
#include "console/dialogs/events/CEventsDlg.h"

#include "console/dialogs/common/ColumnHeadings.h"

#include "console/dialogs/events/EventLines.h"
#include "console/dialogs/events/EventsPrinting.h"
#include "console/dialogs/memo/CMemoDlg.h"
#include "console/document/CLocatorDoc.h"
#include "console/document/UserFolders.h"
#include "console/services/CLogEntry.h"
#include "console/services/ConsoleServices.h"
#include "console/site/CUserSetup.h"
#include "platform/afx/Button.h"
#include "platform/afx/ListBox.h"
#include "platform/afx/Prompts.h"
#include "platform/afx/ShellOpen.h"
#include "platform/afx/Static.h"
#include "platform/base/Format.h"
#include "platform/win/WinPath.h"

#include <algorithm>
#include <array>
#include <chrono>
#include <ctime>
#include <filesystem>
#include <system_error>
#include <vector>

namespace {

constexpr const char* kNoSuchCapture = "No Such Capture File";

bool Holds(const std::string& text, const char* word) {
    return text.find(word) != std::string::npos;
}

// The text a note or memo keeps `skip` characters after its word, one line per backslash.
std::string Response(const std::string& line, size_t word, size_t skip) {
    // substr throws when it starts past the end, so a line that stops right after its word gives
    // an empty text. With word at "Memo" and skip 5, "Memo\tCall desk\Gate 2" gives "Call desk"
    // and "Gate 2" on two lines.
    std::string text = word + skip < line.size() ? line.substr(word + skip) : std::string();
    std::replace(text.begin(), text.end(), '\\', '\n');
    return text;
}

// The mark a box's lines carry right after the first TAB.
const char* MarkOf(UINT id) {
    switch (id) {
    case CEventsDlg::IDC_CAPTURE:
        return "V";
    case CEventsDlg::IDC_MEMO_BOX:
        return "M";
    case CEventsDlg::IDC_ACCESS:
        return "Ac";
    case CEventsDlg::IDC_ALARMS:
        return "AL";
    default:
        // Null for any other box, IDC_ALL included; a caller must rule those out before making a
        // string of it.
        return nullptr;
    }
}

// "%m/%d/%y  %H:%M:%S" of the file's last change, or empty.
std::string ModifiedStamp(const std::filesystem::path& file) {
    std::error_code error;
    const auto written = std::filesystem::last_write_time(file, error);
    if (error) {
        return {};
    }
    // The file clock may count from another epoch than the system clock, so the time is converted
    // before it becomes a time_t.
    const auto system = std::chrono::file_clock::to_sys(written);
    const std::time_t when = std::chrono::system_clock::to_time_t(system);
    // The GUI thread alone formats times this way.
    const std::tm* local = std::localtime(&when);
    return local ? mor::FormatTime("%m/%d/%y  %H:%M:%S", *local) : std::string();
}

} // namespace

const DialogTemplate& CEventsDlg::Template() {
    // View, Delete and Memo start disabled: OnSelchangeList enables the first two for a capture
    // line, ReadFile enables Memo for the running login's own log.
    static const DialogTemplate kTemplate{
        .id = IDD,
        .caption = "Events",
        .cx = 430,
        .cy = 262,
        .controls = {
            Static(IDC_HEADS,
                   "Date          Time            Event                                      "
                   "Description",
                   {7, 5, 416, 9}),
            List(IDC_LIST, {7, 15, 416, 150},
                 LBS_NOTIFY | LBS_USETABSTOPS | WS_VSCROLL | WS_HSCROLL | WS_BORDER | WS_TABSTOP),
            Static(IDC_RESPONSE_LABEL, "&Response", {7, 170, 60, 9}),
            Edit(IDC_RESPONSE, {7, 180, 300, 56},
                 ES_MULTILINE | ES_READONLY | ES_AUTOVSCROLL | WS_VSCROLL | WS_BORDER),
            Check(IDC_ALARMS, "Alar&ms", {316, 172, 50, 10}, WS_TABSTOP),
            Check(IDC_CAPTURE, "&Capture", {316, 184, 50, 10}, WS_TABSTOP),
            Check(IDC_ACCESS, "Acce&ss", {316, 196, 50, 10}, WS_TABSTOP),
            Check(IDC_MEMO_BOX, "Mem&o", {316, 208, 50, 10}, WS_TABSTOP),
            Check(IDC_ALL, "&All", {316, 220, 50, 10}, WS_TABSTOP),
            PushButton(IDC_VIEW, "&View", {373, 170, 50, 14}, WS_TABSTOP | WS_DISABLED),
            PushButton(IDC_PRINT, "&Print", {373, 186, 50, 14}, WS_TABSTOP),
            PushButton(IDC_DELETE, "&Delete", {373, 202, 50, 14}, WS_TABSTOP | WS_DISABLED),
            PushButton(IDC_MEMO, "M&emo", {373, 218, 50, 14}, WS_TABSTOP | WS_DISABLED),
            PushButton(IDOK, "Exit", {373, 241, 50, 14}, BS_DEFPUSHBUTTON | WS_TABSTOP),
            Progress(IDC_PROGRESS, {7, 243, 300, 10}),
        }};
    return kTemplate;
}

CEventsDlg::CEventsDlg(ConsoleServices& services, EventsPrinting* printing, CWnd* pParent)
    : CDialog(Template(), pParent), m_services(services), m_printing(printing) {
    // A file found under no spelling counts as not opened, the same as a failed open, so OnView
    // has one failure to report.
    m_openOutside = [](const std::string& windowsPath) {
        const auto native = mor::win::FileUnderAnySpelling(windowsPath);
        return native && ShellOpenFile(native.value());
    };
    MapNotify(IDC_LIST, LBN_SELCHANGE, &CEventsDlg::OnSelchangeList);
    for (const UINT box : {IDC_ALL, IDC_CAPTURE, IDC_ACCESS, IDC_ALARMS, IDC_MEMO_BOX}) {
        // A range of one id each, because the range handler is given the id: one OnFilterBox
        // serves all five boxes.
        MapCommandRange(box, box, &CEventsDlg::OnFilterBox);
    }
    MapCommand(IDC_MEMO, &CEventsDlg::OnMemo);
    MapCommand(IDC_VIEW, &CEventsDlg::OnView);
    MapCommand(IDC_DELETE, &CEventsDlg::OnDelete);
    MapCommand(IDC_PRINT, &CEventsDlg::OnPrint);
    // The response box is read, never typed in: the focus goes on.
    MapNotify(IDC_RESPONSE, EN_SETFOCUS, &CEventsDlg::NextDlgCtrl);
}

BOOL CEventsDlg::OnInitDialog() {
    CDialog::OnInitDialog();
    CLogEntry("In DiEvents Begin InitDialog");
    if (CWnd* progress = GetDlgItem(IDC_PROGRESS)) {
        progress->ShowWindow(SW_HIDE);
    }
    auto* list = GetDlgItem<CListBox>(IDC_LIST);
    if (list) {
        // One set of stops serves the list and its headings; separate values would let the
        // headings drift off their columns.
        const std::vector<int> stops{75, 170, 300};
        list->SetTabStops(static_cast<int>(stops.size()), stops.data());
        // Date and time share the first column.
        if (auto* heads = GetDlgItem<CStatic>(IDC_HEADS)) {
            HeadColumns(*heads, 2, stops);
        }
    }
    // Only the running login's own log is read with the limit; another log is read whole.
    ReadFile(m_bUserLog == 0);
    for (const UINT box : {IDC_CAPTURE, IDC_ACCESS, IDC_ALARMS, IDC_MEMO_BOX}) {
        CheckDlgButton(static_cast<int>(box), 1);
    }
    // Four boxes ticked and All clear hide no line, which agrees with the unfiltered list ReadFile
    // has just filled.
    CheckDlgButton(IDC_ALL, 0);
    if (list && list->GetCount() > kVisibleLines) {
        // Puts the newest lines in view: the top index is the count less the visible lines, so the
        // last line stands at the bottom.
        list->SetTopIndex(list->GetCount() - kVisibleLines);
    }
    if (CWnd* exit = GetDlgItem(IDOK)) {
        GotoDlgCtrl(exit);
    }
    // FALSE tells the dialog manager that the focus is already set; TRUE would move it to the
    // first control with a tab stop.
    return FALSE;
}

void CEventsDlg::ReadFile(bool withLimit) {
    const CLocatorDoc* doc = m_services.Document();
    // This login's file lies where the login made it.
    const std::filesystem::path file =
        m_bUserLog ? (!m_LogFileOnDisk.empty() ? m_LogFileOnDisk
                                               : EventLines::StoredLogOnDisk(m_strLogFile))
                   : (doc ? doc->m_ActivityLogFile : std::filesystem::path());
    bool overLimit = false;
    m_Lines = EventLines::ReadLines(file, withLimit ? kMaxEvents : 0, &overLimit);
    if (auto* list = GetDlgItem<CListBox>(IDC_LIST)) {
        // The list gets every line read, whatever the boxes say; a caller that wants the filters
        // kept must call ApplyFilters afterwards, as OnMemo does.
        list->ResetContent();
        list->AddStrings(m_Lines);
    }
    if (overLimit) {
        AfxMessageBox("Too Long List of Events\nPlease, Logout and Login", MB_OK);
    }
    // A memo is added to the running login's activity, so the button stays disabled while another
    // log is shown.
    if (m_bUserLog == 0) {
        if (CWnd* memo = GetDlgItem(IDC_MEMO)) {
            memo->EnableWindow(TRUE);
        }
    }
}

void CEventsDlg::ApplyFilters() {
    auto* list = GetDlgItem<CListBox>(IDC_LIST);
    if (!list) {
        return;
    }
    list->ResetContent();
    const bool all = Ticked(IDC_ALL);
    const bool alarms = Ticked(IDC_ALARMS);
    const bool access = Ticked(IDC_ACCESS);
    const bool capture = Ticked(IDC_CAPTURE);
    const bool memos = Ticked(IDC_MEMO_BOX);
    std::vector<std::string> shown;
    shown.reserve(m_Lines.size());
    for (const std::string& line : m_Lines) {
        if (!all) {
            // The words are sought anywhere in the line, case counting. A line with words of two
            // kinds needs both boxes ticked, and a line with none of them stays whatever the boxes
            // say.
            const bool hidden = ((Holds(line, "ALARM") || Holds(line, "Note")) && !alarms) ||
                                (Holds(line, "Access") && !access) ||
                                (Holds(line, "Video") && !capture) ||
                                (Holds(line, "Memo") && !memos);
            if (hidden) {
                continue;
            }
        }
        shown.push_back(line);
    }
    list->AddStrings(shown);
}

std::string CEventsDlg::SelectedLine() const {
    const auto* list = GetDlgItem<CListBox>(IDC_LIST);
    const int selected = list ? list->GetCurSel() : LB_ERR;
    return selected == LB_ERR ? std::string() : list->GetText(selected);
}

std::string CEventsDlg::UserFolder() const {
    const CLocatorDoc* doc = m_services.Document();
    if (!doc) {
        return {};
    }
    // The folder comes from the log's own path when another log is shown, otherwise from the login
    // name; it is empty without a document or a name.
    if (m_bUserLog) {
        return UserFolders::UserFolderOfLog(doc->m_strUserLogFolder, m_strLogFile);
    }
    return doc->m_strUserName.empty() ? std::string()
                                      : UserFolders::FolderNameOf(doc->m_strUserName);
}

std::string CEventsDlg::SelectedStill() const {
    const std::string line = SelectedLine();
    return line.empty() ? std::string()
                        : EventLines::StillOf(UserFolder(), line, m_strStillExtension);
}

std::string CEventsDlg::GetCaptureFileName() const {
    const std::string still = SelectedStill();
    const CLocatorDoc* doc = m_services.Document();
    // An empty result means that no still can be named: no line is selected, the line gives none,
    // or there is no document. It does not tell whether the file exists; OnDelete and PrintStill
    // look for it on disk.
    if (still.empty() || !doc) {
        return {};
    }
    const std::string file = UserFolders::CaptureRoot(doc->m_strUserLogFolder) + "\\" + still;
    CLogEntry("Capture File Name from Events", file);
    return file;
}

void CEventsDlg::OnSelchangeList() {
    const std::string line = SelectedLine();
    std::string response;
    // "Note" is tested before "Memo", so a line holding both is read as a note. With no line
    // selected both searches fail and the response is emptied.
    if (const size_t note = line.find("Note"); note != std::string::npos) {
        response = Response(line, note, 6);
    } else if (const size_t memo = line.find("Memo"); memo != std::string::npos) {
        response = Response(line, memo, 5);
        SetDlgItemText(IDC_RESPONSE_LABEL, "Memo");
    } else {
        SetDlgItemText(IDC_RESPONSE_LABEL, "Response");
    }
    SetDlgItemText(IDC_RESPONSE, response);
    // View and Delete follow this one condition together with the Print caption, so the three
    // agree on whether a still is selected.
    const bool still = Holds(line, "Video Capture") && (Ticked(IDC_ALL) || Ticked(IDC_CAPTURE));
    SetDlgItemText(IDC_PRINT, still ? "Pr. Cap." : "&Print");
    for (const UINT button : {IDC_DELETE, IDC_VIEW}) {
        if (CWnd* wnd = GetDlgItem(button)) {
            wnd->EnableWindow(still);
        }
    }
}

// Brings back the state of no selection. It is called whenever the list is rebuilt or thinned out,
// since the row the buttons referred to may have moved or gone.
void CEventsDlg::ResetSelection() {
    SetDlgItemText(IDC_PRINT, "&Print");
    for (const UINT button : {IDC_DELETE, IDC_VIEW}) {
        if (CWnd* wnd = GetDlgItem(button)) {
            wnd->EnableWindow(FALSE);
        }
    }
    if (auto* list = GetDlgItem<CListBox>(IDC_LIST)) {
        list->SetCurSel(-1);
    }
}

void CEventsDlg::OnFilterBox(UINT id) {
    ResetSelection();
    if (id == IDC_ALL) {
        if (Ticked(IDC_ALL)) {
            // Ticking All ticks the other four as well; clearing it leaves them as they stand, and
            // ApplyFilters then goes by them.
            for (const UINT box : {IDC_ALARMS, IDC_MEMO_BOX, IDC_ACCESS, IDC_CAPTURE}) {
                CheckDlgButton(static_cast<int>(box), 1);
            }
        }
        ApplyFilters();
        return;
    }
    // With All ticked the list shows everything, so a single box changes nothing yet. Capture
    // cleared now takes effect once All is cleared.
    if (Ticked(IDC_ALL)) {
        return;
    }
    // A box newly ticked needs lines that are no longer in the list, so the list is rebuilt from
    // m_Lines; a cleared box only has to remove rows.
    if (Ticked(id)) {
        ApplyFilters();
        return;
    }
    // MarkOf cannot give null here: IDC_ALL has returned above, and the constructor maps no box
    // beyond the four it knows.
    const std::string mark = MarkOf(id);
    if (auto* list = GetDlgItem<CListBox>(IDC_LIST)) {
        std::vector<int> going;
        for (int n = 0; n < list->GetCount(); ++n) {
            const std::string line = list->GetText(n);
            const size_t tab = line.find('\t');
            if (tab != std::string::npos && line.compare(tab + 1, mark.size(), mark) == 0) {
                // Rows are gathered first and deleted after the loop, since a deletion inside it
                // would shift the indexes still to come. m_Lines keeps the lines, so ticking the
                // box again brings them back.
                going.push_back(n);
            }
        }
        list->DeleteStrings(going);
    }
    if (id == IDC_ALARMS) {
        SetDlgItemText(IDC_RESPONSE, "");
    }
}

void CEventsDlg::OnMemo() {
    CMemoDlg memo(this);
    memo.m_strSubject = CMemoDlg::kSelectedEvent;
    if (memo.DoModal() == IDOK) {
        // The memo has to be added before ReadFile, which takes the lines from the file again.
        m_services.AddActivity("Memo\t" + memo.m_strMemo, 0);
        // The memo is now the last line of the file: read it whole, without the limit.
        ReadFile(false);
        ApplyFilters();
    }
    ResetSelection();
}

void CEventsDlg::OnView() {
    // Kept in a member, not a local, so the path is still there after EndDialog has closed the
    // dialog with kViewResult.
    m_strCaptureFile = GetCaptureFileName();
    if (m_strCaptureFile.empty()) {
        AfxMessageBox(kNoSuchCapture, MB_OK);
        return;
    }
    if (m_bOutsideDisplayBuild) {
        ConsoleSettings settings = m_services.Settings();
        const int outside = settings.Get(Profile::UseOutsideCaptureDisplay);
        // Written back, so the key is there to be edited.
        static_cast<void>(settings.Write(Profile::UseOutsideCaptureDisplay, outside));
        // A nonzero setting opens the still outside and leaves this dialog open, even when opening
        // fails; zero goes on to end the dialog.
        if (outside != 0) {
            if (!m_openOutside || !m_openOutside(m_strCaptureFile)) {
                AfxMessageBox("Cannot Open Capture File", MB_OK);
            }
            return;
        }
    }
    EndDialog(kViewResult);
}

void CEventsDlg::OnDelete() {
    const std::string still = SelectedStill();
    const std::string file = GetCaptureFileName();
    const auto native = mor::win::FileUnderAnySpelling(file);
    if (still.empty() || !native) {
        AfxMessageBox(kNoSuchCapture, MB_OK);
        return;
    }
    std::error_code error;
    const bool removed = std::filesystem::remove(native.value(), error);
    // remove gives false both for a failure and for a file that is already gone; only the failure
    // sets `error`, which picks the message.
    if (!removed) {
        AfxMessageBox(error ? "Capture File Not Deleted\n" + error.message()
                            : std::string("Capture File Already Deleted"),
                      MB_OK);
        return;
    }
    // Logged only after the file is really gone; each failure above returns before this.
    m_services.AddActivity("\tVideo Deleted\t" + still, 0);
    ApplyFilters();
    ResetSelection();
}

void CEventsDlg::OnPrint() {
    const std::string text = GetDlgItem(IDC_PRINT) ? GetDlgItem(IDC_PRINT)->GetWindowText() : "";
    // "Cap" stands in "Pr. Cap." but not in "&Print". New captions must keep that difference, or
    // the button prints the wrong thing.
    if (Holds(text, "Cap")) {
        PrintStill();
    } else {
        PrintListing();
    }
}

void CEventsDlg::PrintListing() {
    std::string user;
    if (m_bUserLog) {
        const CLocatorDoc* doc = m_services.Document();
        user = doc ? UserFolders::UserFolderOfLog(doc->m_strUserLogFolder, m_strLogFile) : "";
    } else if (const CUserSetup* current = m_services.CurrentUser()) {
        user = current->m_String2;
    }
    std::vector<std::string> lines;
    if (const auto* list = GetDlgItem<CListBox>(IDC_LIST)) {
        // Prints the rows the list holds now, so lines hidden by the boxes are left out of the
        // printout too.
        for (int n = 0; n < list->GetCount(); ++n) {
            lines.push_back(EventLines::PrintedLine(list->GetText(n)));
        }
    }
    // No printing object counts as no printer, here and in PrintStill.
    if (!m_printing || m_printing->PrintListing("Log File Of The User: " + user, lines) ==
                           EventsPrinting::Outcome::NoPrinter) {
        AfxMessageBox("No Printer Available", MB_OK);
    }
}

void CEventsDlg::PrintStill() {
    const std::string file = GetCaptureFileName();
    const auto native = mor::win::FileUnderAnySpelling(file);
    if (file.empty() || !native) {
        AfxMessageBox(kNoSuchCapture, MB_OK);
        return;
    }
    BeginWaitCursor();
    std::vector<std::string> caption{"Capture File " + file};
    // A file whose time cannot be read is still printed, just without the date line.
    if (const std::string stamp = ModifiedStamp(native.value()); !stamp.empty()) {
        caption.push_back("Capture Date/Time " + stamp);
    }
    const EventsPrinting::Outcome outcome =
        m_printing ? m_printing->PrintStill(file, caption) : EventsPrinting::Outcome::NoPrinter;
    // The wait cursor ends before any message box opens, so the user doesn't answer one under an
    // hourglass.
    EndWaitCursor();
    if (outcome == EventsPrinting::Outcome::NoPicture) {
        AfxMessageBox(kNoSuchCapture, MB_OK);
    } else if (outcome == EventsPrinting::Outcome::NoPrinter) {
        AfxMessageBox("No Printer Available", MB_OK);
    }
}
