#include "console/dialogs/events/CActivityLogDlg.h"

#include "console/dialogs/events/EventLines.h"
#include "console/document/CLocatorDoc.h"
#include "console/document/UserFolders.h"
#include "console/services/ConsoleServices.h"
#include "console/site/CUserSetup.h"
#include "platform/afx/Button.h"
#include "platform/afx/ListBox.h"
#include "platform/win/WinPath.h"

#include <algorithm>
#include <array>
#include <filesystem>
#include <system_error>
#include <utility>
#include <vector>

namespace {

namespace fs = std::filesystem;

// A login's file in a user's log folder, and the spelling of that folder it lies in (empty
// when the folder has but one).
struct LogFile {
    std::string name;
    fs::path onDisk;
    std::string spelling;
};

// What tells `spelling` from the other spellings of the same folder: each of its folders
// whose name differs from theirs, with its encoding ("sécu (1252, Earlier Build)").
std::string SpellingOf(const fs::path& spelling, const std::vector<fs::path>& spellings) {
    const std::vector<fs::path> parts(spelling.begin(), spelling.end());
    std::string shown;
    fs::path folder;
    for (size_t i = 0; i < parts.size(); ++i) {
        folder /= parts[i];
        const bool differs =
            std::any_of(spellings.begin(), spellings.end(), [&](const auto& other) {
                const std::vector<fs::path> otherParts(other.begin(), other.end());
                return i >= otherParts.size() || otherParts[i] != parts[i];
            });
        if (differs) {
            shown += (shown.empty() ? "" : "\\") + mor::win::SpellingLabel(folder);
        }
    }
    return shown;
}

// The normal files of a user's log folder, by name, with where each lies: the folder under
// every spelling it has on disk (a copy or an earlier build's may lie beside it, and both are
// the user's), each file with the spelling it lies in; nothing when there is no folder.
std::vector<LogFile> LogFiles(CLocatorDoc& doc, const std::string& folder) {
    std::vector<LogFile> files;
    const auto native = mor::win::ToNativePath(folder);
    if (!native) {
        return files;
    }
    const std::vector<fs::path> spellings = mor::win::SpellingsOnDisk(native.value());
    for (const fs::path& spelling : spellings) {
        const std::string shown =
            spellings.size() > 1 ? SpellingOf(spelling, spellings) : std::string();
        std::error_code error;
        for (fs::directory_iterator it(spelling, error), end; !error && it != end;
             it.increment(error)) {
            if (it->is_regular_file(error)) {
                files.push_back(
                    {mor::win::ShownNativeName(it->path().filename().string()), it->path(), shown});
            }
        }
        doc.TellFoldersOnDiskTwice(spelling);
    }
    return files;
}

// A browser line without the spelling a line of a folder under several spellings ends with.
std::string LoginPart(const std::string& line) {
    const size_t tab = line.find('\t');
    return tab == std::string::npos ? line : line.substr(0, line.find('\t', tab + 1));
}

} // namespace

const DialogTemplate& CActivityLogDlg::Template() {
    static const DialogTemplate kTemplate{
        .id = IDD,
        .caption = "Activity Log",
        .cx = 240,
        .cy = 176,
        .controls = {
            List(IDC_LIST, {7, 7, 226, 128},
                 LBS_NOTIFY | LBS_SORT | LBS_USETABSTOPS | WS_VSCROLL | WS_BORDER | WS_TABSTOP),
            Check(IDC_USER_ONLY, "&User Only", {7, 140, 80, 10}, WS_TABSTOP),
            Check(IDC_MONTH_ONLY, "&Month Only", {7, 154, 80, 10}, WS_TABSTOP),
            PushButton(IDOK, "OK", {120, 152, 50, 14}, BS_DEFPUSHBUTTON | WS_TABSTOP),
            PushButton(IDCANCEL, "Cancel", {183, 152, 50, 14}, WS_TABSTOP),
        }};
    return kTemplate;
}

CActivityLogDlg::CActivityLogDlg(ConsoleServices& services, CWnd* pParent)
    : CDialog(Template(), pParent), m_services(services) {
    MapNotify(IDC_LIST, LBN_SELCHANGE, &CActivityLogDlg::OnSelchangeList);
    MapCommand(IDC_USER_ONLY, &CActivityLogDlg::OnUserOnly);
    MapCommand(IDC_MONTH_ONLY, &CActivityLogDlg::OnMonthOnly);
}

BOOL CActivityLogDlg::OnInitDialog() {
    CDialog::OnInitDialog();
    CheckDlgButton(IDC_MONTH_ONLY, m_strMonthFilter != kAll ? 1 : 0);
    CheckDlgButton(IDC_USER_ONLY, m_strUserFilter != kAll ? 1 : 0);
    auto* list = GetDlgItem<CListBox>(IDC_LIST);
    if (list) {
        const std::array<int, 2> stops{75, 145};
        list->SetTabStops(static_cast<int>(stops.size()), stops.data());
    }
    m_Entries.clear();
    m_LogFiles.clear();
    if (CLocatorDoc* doc = m_services.Document()) {
        // The folders come from the path module: no folder is found by a word in its path.
        for (const auto& [fullName, object] : doc->m_Users) {
            const auto* user = dynamic_cast<const CUserSetup*>(object);
            if (!user) {
                continue;
            }
            const std::string folder =
                UserFolders::ActivityLogFolder(doc->m_strUserLogFolder, user->m_String1);
            for (const LogFile& file : LogFiles(*doc, folder)) {
                // The file of the login now running is still being written.
                if (file.onDisk == doc->m_ActivityLogFile) {
                    continue;
                }
                std::string line = EventLines::LoginLine(user->m_String1, file.name);
                if (line.empty()) {
                    continue;
                }
                // Each spelling's file is a line of its own, opening that very file.
                if (!file.spelling.empty()) {
                    line += '\t' + file.spelling;
                }
                m_LogFiles[line] = file.onDisk;
                m_Entries.push_front(std::move(line));
            }
        }
    }
    FillList();
    if (list && list->GetCount() > kVisibleLines) {
        list->SetTopIndex(list->GetCount() - kVisibleLines);
    }
    return TRUE;
}

void CActivityLogDlg::FillList() {
    auto* list = GetDlgItem<CListBox>(IDC_LIST);
    if (!list) {
        return;
    }
    list->ResetContent();
    for (const std::string& line : m_Entries) {
        if (m_strUserFilter != kAll) {
            const size_t tab = line.find('\t');
            if (tab == std::string::npos || line.compare(0, tab, m_strUserFilter) != 0 ||
                tab != m_strUserFilter.size()) {
                continue;
            }
        }
        if (m_strMonthFilter == kAll || line.find(m_strMonthFilter) != std::string::npos) {
            list->AddString(line);
        }
    }
}

bool CActivityLogDlg::SelectedLine(std::string& line, size_t& tab) const {
    const auto* list = GetDlgItem<CListBox>(IDC_LIST);
    const int selected = list ? list->GetCurSel() : LB_ERR;
    if (selected == LB_ERR) {
        return false;
    }
    line = list->GetText(selected);
    tab = line.find('\t');
    return tab != std::string::npos;
}

void CActivityLogDlg::OnSelchangeList() {
    const auto* list = GetDlgItem<CListBox>(IDC_LIST);
    const int selected = list ? list->GetCurSel() : LB_ERR;
    m_strSelection = selected == LB_ERR ? std::string() : list->GetText(selected);
}

void CActivityLogDlg::OnUserOnly() {
    Narrow(IDC_USER_ONLY, m_strUserFilter, false);
}

void CActivityLogDlg::OnMonthOnly() {
    Narrow(IDC_MONTH_ONLY, m_strMonthFilter, true);
}

void CActivityLogDlg::Narrow(UINT box, std::string& filter, bool month) {
    if (IsDlgButtonChecked(static_cast<int>(box))) {
        std::string line;
        size_t tab = 0;
        if (!SelectedLine(line, tab)) {
            CheckDlgButton(static_cast<int>(box), 0);
            return;
        }
        // The TAB, the month and the backslash; or the name before the TAB.
        filter = month ? line.substr(tab, 4) : line.substr(0, tab);
    } else {
        filter = kAll;
    }
    FillList();
}

void CActivityLogDlg::OnOK() {
    std::string line;
    size_t tab = 0;
    const auto* list = GetDlgItem<CListBox>(IDC_LIST);
    if (!list || list->GetCurSel() == LB_ERR) {
        return;
    }
    static_cast<void>(SelectedLine(line, tab));
    m_strSelection = line;
    EndDialog(IDOK);
}

std::filesystem::path CActivityLogDlg::LogFileOnDisk() const {
    const auto listed = m_LogFiles.find(m_strSelection);
    return listed == m_LogFiles.end() ? std::filesystem::path() : listed->second;
}

std::string CActivityLogDlg::LogFileOf(const CLocatorDoc& doc, const std::string& browserLine) {
    // "name\tMM\DD hh:mm:ss", and the spelling of its folder after a TAB
    const std::string line = LoginPart(browserLine);
    const size_t tab = line.find('\t');
    if (tab == std::string::npos || line.size() != tab + 15) {
        return {};
    }
    const std::string stamp = line.substr(tab + 1);
    const std::string name = stamp.substr(0, 2) + stamp.substr(3, 2) + stamp.substr(6, 2) +
                             stamp.substr(9, 2) + "." + stamp.substr(12, 2);
    const std::string user = line.substr(0, tab);
    if (EventLines::LoginLine(user, name) != line) {
        return {};
    }
    for (const auto& [fullName, object] : doc.m_Users) {
        const auto* setup = dynamic_cast<const CUserSetup*>(object);
        if (setup && setup->m_String1 == user) {
            return UserFolders::ActivityLogFolder(doc.m_strUserLogFolder, user) + "\\" + name;
        }
    }
    return {};
}
