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

// The normal files of a user's log folder, by name, with where each lies: the folder under
// every spelling it has on disk (a copy or an earlier build's may lie beside it, and both are
// the user's); nothing when there is no folder.
std::vector<std::pair<std::string, std::filesystem::path>> LogFiles(CLocatorDoc& doc,
                                                                    const std::string& folder) {
    std::vector<std::pair<std::string, std::filesystem::path>> files;
    const auto native = mor::win::ToNativePath(folder);
    if (!native) {
        return files;
    }
    for (const std::filesystem::path& spelling : mor::win::SpellingsOnDisk(native.value())) {
        std::error_code error;
        for (std::filesystem::directory_iterator it(spelling, error), end; !error && it != end;
             it.increment(error)) {
            if (it->is_regular_file(error)) {
                files.emplace_back(mor::win::ShownNativeName(it->path().filename().string()),
                                   it->path());
            }
        }
        doc.TellFoldersOnDiskTwice(spelling);
    }
    std::sort(files.begin(), files.end());
    return files;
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
    if (CLocatorDoc* doc = m_services.Document()) {
        // The folders come from the path module: no folder is found by a word in its path.
        for (const auto& [fullName, object] : doc->m_Users) {
            const auto* user = dynamic_cast<const CUserSetup*>(object);
            if (!user) {
                continue;
            }
            const std::string folder =
                UserFolders::ActivityLogFolder(doc->m_strUserLogFolder, user->m_String1);
            for (const auto& [name, onDisk] : LogFiles(*doc, folder)) {
                // The file of the login now running is still being written.
                if (onDisk == doc->m_ActivityLogFile) {
                    continue;
                }
                const std::string line = EventLines::LoginLine(user->m_String1, name);
                if (!line.empty()) {
                    m_Entries.push_front(line);
                }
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

std::string CActivityLogDlg::LogFileOf(const CLocatorDoc& doc, const std::string& line) {
    // "name\tMM\DD hh:mm:ss"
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
