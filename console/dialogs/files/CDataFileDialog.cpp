#include "console/dialogs/files/CDataFileDialog.h"

#include "platform/afx/ComboBox.h"
#include "platform/afx/ListBox.h"
#include "platform/afx/Prompts.h"
#include "platform/base/Format.h"
#include "platform/win/WinPath.h"

#include <algorithm>
#include <system_error>

namespace {

const DialogTemplate kTemplate{
    .id = CDataFileDialog::IDD,
    .caption = "Open",
    .cx = 260,
    .cy = 190,
    .controls = {
        Static(CDataFileDialog::IDC_FOLDER, "", {8, 6, 244, 10}),
        List(CDataFileDialog::IDC_FILES, {8, 20, 244, 110}, WS_VSCROLL | WS_TABSTOP | LBS_NOTIFY),
        Static(IDC_STATIC, "File &name:", {8, 138, 50, 10}),
        Edit(CDataFileDialog::IDC_FILE_NAME, {60, 136, 136, 12}, ES_AUTOHSCROLL | WS_TABSTOP),
        Static(IDC_STATIC, "Files of &type:", {8, 156, 50, 10}),
        Combo(CDataFileDialog::IDC_FILTER, {60, 154, 136, 40}, CBS_DROPDOWNLIST | WS_TABSTOP),
        PushButton(IDOK, "&Open", {202, 135, 50, 14}, BS_DEFPUSHBUTTON | WS_TABSTOP),
        PushButton(IDCANCEL, "Cancel", {202, 153, 50, 14}, WS_TABSTOP),
    }};

// The data-file extensions, in the order the check tests the title for them.
constexpr const char* kExtensions[] = {"1st", "2nd", "3rd"};

std::string_view FileNameOf(std::string_view path) {
    const size_t slash = path.find_last_of("\\/");
    return slash == std::string_view::npos ? path : path.substr(slash + 1);
}

std::string_view ExtensionOf(std::string_view path) {
    const std::string_view name = FileNameOf(path);
    const size_t dot = name.rfind('.');
    return dot == std::string_view::npos ? std::string_view() : name.substr(dot + 1);
}

// "*.1st" matches names ending in ".1st", in any case; "" and "*.*" match every name;
// "*.bmp;*.gif" matches what either pattern does.
bool MatchesPattern(const std::string& name, const std::string& pattern) {
    if (const size_t semicolon = pattern.find(';'); semicolon != std::string::npos) {
        return MatchesPattern(name, pattern.substr(0, semicolon)) ||
               MatchesPattern(name, pattern.substr(semicolon + 1));
    }
    if (pattern.empty() || pattern == "*.*" || pattern == "*") {
        return true;
    }
    if (pattern.rfind("*.", 0) != 0) {
        return mor::EqualsNoCase(name, pattern);
    }
    const std::string_view wanted = std::string_view(pattern).substr(2);
    return mor::EqualsNoCase(ExtensionOf(name), wanted);
}

bool LooksLikeWindowsPath(const std::string& text) {
    return text.find('\\') != std::string::npos || (text.size() >= 2 && text[1] == ':');
}

} // namespace

CDataFileDialog::NameCheck CDataFileDialog::CheckFileName(std::string_view title,
                                                          std::string_view path) {
    for (const char* extension : kExtensions) {
        if (title.find(std::string(".") + extension) == std::string_view::npos) {
            continue;
        }
        if (ExtensionOf(path) == extension) {
            return {true, ""};
        }
        return {false, mor::Format("File Must Have .%s Extension", extension)};
    }
    return {false, ""};
}

CDataFileDialog::CDataFileDialog() : CDialog(kTemplate, nullptr) {
    MapNotify(IDC_FILES, LBN_SELCHANGE, &CDataFileDialog::OnSelchangeFiles);
    MapNotify(IDC_FILES, LBN_DBLCLK, &CDataFileDialog::OnDblclkFiles);
}

BOOL CDataFileDialog::OnInitDialog() {
    CDialog::OnInitDialog();
    if (!m_strTitle.empty()) {
        SetWindowText(m_strTitle);
    }
    if (auto* filter = GetDlgItem<CComboBox>(IDC_FILTER)) {
        std::string entry = m_strFilterName;
        if (!m_strFilterPattern.empty()) {
            entry += (entry.empty() ? "" : " ") + ("(" + m_strFilterPattern + ")");
        }
        filter->AddString(entry);
        filter->SetCurSel(0);
    }
    std::error_code error;
    ShowFolder(m_initialFolder.empty() ? std::filesystem::current_path(error) : m_initialFolder);
    if (CWnd* name = GetDlgItem(IDC_FILE_NAME)) {
        name->SetFocus();
    }
    return FALSE;
}

void CDataFileDialog::ShowFolder(const std::filesystem::path& folder) {
    m_folder = folder;
    m_lineFolders.clear();
    auto* list = GetDlgItem<CListBox>(IDC_FILES);
    if (!list) {
        return;
    }
    list->ResetContent();
    mor::Result<std::string> shown = mor::win::ToWindowsPath(folder);
    SetDlgItemText(IDC_FOLDER, shown ? shown.value() : folder.string());

    std::vector<std::string> folders;
    std::vector<std::string> files;
    std::error_code error;
    for (std::filesystem::directory_iterator it(folder, error), end; !error && it != end;
         it.increment(error)) {
        const std::string name = it->path().filename().string();
        std::error_code kindError;
        if (it->is_directory(kindError)) {
            folders.push_back(name);
        } else if (MatchesPattern(name, m_strFilterPattern)) {
            files.push_back(name);
        }
    }
    std::sort(folders.begin(), folders.end());
    std::sort(files.begin(), files.end());
    if (folder.has_parent_path() && folder.parent_path() != folder) {
        list->AddString("[..]");
        m_lineFolders.push_back(folder.parent_path());
    }
    for (const std::string& name : folders) {
        list->AddString("[" + name + "]");
        m_lineFolders.push_back(folder / name);
    }
    for (const std::string& name : files) {
        list->AddString(name);
        m_lineFolders.emplace_back();
    }
}

std::filesystem::path CDataFileDialog::FolderOfLine(int line) const {
    if (line < 0 || static_cast<size_t>(line) >= m_lineFolders.size()) {
        return {};
    }
    return m_lineFolders[static_cast<size_t>(line)];
}

void CDataFileDialog::OnSelchangeFiles() {
    auto* list = GetDlgItem<CListBox>(IDC_FILES);
    const int line = list ? list->GetCurSel() : LB_ERR;
    if (line != LB_ERR && FolderOfLine(line).empty()) {
        SetDlgItemText(IDC_FILE_NAME, list->GetText(line));
    }
}

void CDataFileDialog::OnDblclkFiles() {
    auto* list = GetDlgItem<CListBox>(IDC_FILES);
    const int line = list ? list->GetCurSel() : LB_ERR;
    if (line == LB_ERR) {
        return;
    }
    const std::filesystem::path folder = FolderOfLine(line);
    if (!folder.empty()) {
        ShowFolder(folder);
        return;
    }
    SetDlgItemText(IDC_FILE_NAME, list->GetText(line));
    OnOK();
}

std::filesystem::path CDataFileDialog::Resolve(const std::string& typed) const {
    if (LooksLikeWindowsPath(typed)) {
        mor::Result<std::filesystem::path> native = mor::win::ToNativePath(typed);
        return native ? native.value() : std::filesystem::path();
    }
    const std::filesystem::path path(typed);
    return path.is_absolute() ? path : m_folder / path;
}

void CDataFileDialog::OnOK() {
    const std::string typed = GetDlgItemText(IDC_FILE_NAME);
    if (typed.empty()) {
        auto* list = GetDlgItem<CListBox>(IDC_FILES);
        const std::filesystem::path folder = FolderOfLine(list ? list->GetCurSel() : LB_ERR);
        if (!folder.empty()) {
            ShowFolder(folder);
        }
        return;
    }
    const std::filesystem::path path = Resolve(typed);
    std::error_code error;
    if (!path.empty() && std::filesystem::is_directory(path, error)) {
        SetDlgItemText(IDC_FILE_NAME, "");
        ShowFolder(path);
        return;
    }
    if ((m_dwFlags & OFN_PATHMUSTEXIST) &&
        (path.empty() || !std::filesystem::is_directory(path.parent_path(), error))) {
        AfxMessageBox(typed + "\nPath does not exist.\nCheck the path and try again.",
                      MB_OK | MB_ICONEXCLAMATION);
        return;
    }
    if ((m_dwFlags & OFN_FILEMUSTEXIST) &&
        (path.empty() || !std::filesystem::is_regular_file(path, error))) {
        AfxMessageBox(typed + "\nFile not found.\nCheck the file name and try again.",
                      MB_OK | MB_ICONEXCLAMATION);
        return;
    }
    mor::Result<std::string> windows = mor::win::ToWindowsPath(path);
    m_strPathName = windows ? windows.value() : path.string();
    if (OnFileNameOK()) {
        m_strPathName.clear();
        return;
    }
    EndDialog(IDOK);
}

BOOL CDataFileDialog::OnFileNameOK() {
    const NameCheck check = CheckFileName(m_strTitle, m_strPathName);
    if (!check.message.empty()) {
        AfxMessageBox(check.message, MB_OK | MB_ICONEXCLAMATION);
    }
    return check.accepted ? FALSE : TRUE;
}

std::string CDataFileDialog::GetFileName() const {
    return std::string(FileNameOf(m_strPathName));
}

std::string CDataFileDialog::GetFileExt() const {
    return std::string(ExtensionOf(m_strPathName));
}
