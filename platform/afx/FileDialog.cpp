/*
 * Lets the user walk folders and pick or type a file name, and answers with that file as text and
 * as a native path. DoModal asks the prompts for an answer, and Browse runs the dialog itself.
 * OnInitDialog settles the filters and the first folder, and ShowFolder fills the list together
 * with m_lineFolders and m_lineFiles, which its line numbers index. Selecting a file fills the
 * name field; OnOK turns that field into a path, checks it and sets m_strPathName and m_nativePath
 * together before it ends the dialog.
 */
#include "platform/afx/FileDialog.h"

#include "platform/afx/ComboBox.h"
#include "platform/afx/ListBox.h"
#include "platform/afx/PaintScope.h"
#include "platform/afx/Prompts.h"
#include "platform/base/Format.h"
#include "platform/win/WinPath.h"

#include <algorithm>
#include <string_view>
#include <system_error>

namespace {

// The list's lines must stay in the order ShowFolder adds them, since their numbers index
// m_lineFolders and m_lineFiles; a sorting style on IDC_FILES would break that pairing. The
// captions are those for opening, and OnInitDialog changes them for saving.
const DialogTemplate kTemplate{
    .id = CFileDialog::IDD,
    .caption = "Open",
    .cx = 260,
    .cy = 190,
    .controls = {
        Static(CFileDialog::IDC_FOLDER, "", {8, 6, 244, 10}, SS_NOPREFIX),
        List(CFileDialog::IDC_FILES, {8, 20, 244, 110}, WS_VSCROLL | WS_TABSTOP | LBS_NOTIFY),
        Static(IDC_STATIC, "File &name:", {8, 138, 50, 10}),
        Edit(CFileDialog::IDC_FILE_NAME, {60, 136, 136, 12}, ES_AUTOHSCROLL | WS_TABSTOP),
        Static(IDC_STATIC, "Files of &type:", {8, 156, 50, 10}),
        Combo(CFileDialog::IDC_FILTER, {60, 154, 136, 40}, CBS_DROPDOWNLIST | WS_TABSTOP),
        PushButton(IDOK, "&Open", {202, 135, 50, 14}, BS_DEFPUSHBUTTON | WS_TABSTOP),
        PushButton(IDCANCEL, "Cancel", {202, 153, 50, 14}, WS_TABSTOP),
    }};

// Both separators count, as a path may be in Windows or native form: "c:\data\kor.1st" and
// "/data/kor.1st" both give "kor.1st". A path that ends in a separator gives an empty name.
std::string_view FileNameOf(std::string_view path) {
    const size_t slash = path.find_last_of("\\/");
    return slash == std::string_view::npos ? path : path.substr(slash + 1);
}

// A path in the system's text, in its Windows form where it has one.
std::string Shown(const std::filesystem::path& path) {
    return mor::win::TextOfNativePath(path);
}

// Sorts (shown name, name on disk) lines by name. Names that read alike (an earlier build's
// 1252 name beside its UTF-8 twin) would make identical lines: each of those says its spelling.
void LabelSpellings(std::vector<std::pair<std::string, std::string>>& lines) {
    // Sorting brings equal names side by side, so comparing neighbours finds every twin.
    std::sort(lines.begin(), lines.end());
    std::vector<bool> twin(lines.size(), false);
    for (size_t i = 1; i < lines.size(); ++i) {
        if (lines[i].first == lines[i - 1].first) {
            twin[i] = twin[i - 1] = true;
        }
    }
    // Relabelling waits until all twins are marked: changing a name during the comparison would
    // hide a third line that reads the same. The lines keep the place their unlabelled names gave
    // them.
    for (size_t i = 0; i < lines.size(); ++i) {
        if (twin[i]) {
            lines[i].first = mor::win::SpellingLabel(lines[i].second);
        }
    }
}

} // namespace

CFileDialog::CFileDialog(BOOL bOpenFileDialog, const char* lpszDefExt, const std::string& fileName,
                         DWORD dwFlags, const std::string& filter, CWnd* pParentWnd)
    : CDialog(kTemplate, pParentWnd), m_bOpenFileDialog(bOpenFileDialog),
      m_strDefExt(lpszDefExt ? lpszDefExt : ""), m_strFileName(fileName), m_strFilter(filter),
      m_dwFlags(dwFlags) {
    MapNotify(IDC_FILES, LBN_SELCHANGE, &CFileDialog::OnSelchangeFiles);
    MapNotify(IDC_FILES, LBN_DBLCLK, &CFileDialog::OnDblclkFiles);
    MapNotify(IDC_FILTER, CBN_SELCHANGE, &CFileDialog::OnSelchangeFilter);
}

int CFileDialog::DoModal() {
    MOR_CHECK_NO_MODAL_IN_PAINT("file dialog", return IDCANCEL);
    // A path left from an earlier run must not pass for this run's answer in the test below.
    m_nativePath.clear();
    std::optional<std::string> path = mor::afx::Prompts().RunFileDialog(*this);
    if (!path || path->empty()) {
        m_nativePath.clear();
        return IDCANCEL;
    }
    // An answer given as a path (a script's) is found as any path is; the dialog's own answer
    // is the file it accepted.
    if (m_nativePath.empty() || *path != m_strPathName) {
        const mor::Result<std::filesystem::path> native = mor::win::ToNativePath(*path);
        m_nativePath = native ? native.value() : std::filesystem::path();
    }
    m_strPathName = *path;
    return IDOK;
}

// CDialog::DoModal is named outright because this class's own DoModal goes to the prompts instead
// of showing the dialog.
std::optional<std::string> CFileDialog::Browse() {
    if (CDialog::DoModal() != IDOK || m_strPathName.empty()) {
        return std::nullopt;
    }
    return m_strPathName;
}

// Only the file name is searched, so a dot in a folder does not count: "c:\v1.2\data" has no
// extension. "kor." gives an empty one too. The result points into the caller's text and must not
// outlive it.
std::string_view CFileDialog::ExtensionOf(std::string_view path) {
    const std::string_view name = FileNameOf(path);
    const size_t dot = name.rfind('.');
    return dot == std::string_view::npos ? std::string_view() : name.substr(dot + 1);
}

std::vector<std::pair<std::string, std::string>>
CFileDialog::ParseFilter(const std::string& filter) {
    std::vector<std::pair<std::string, std::string>> pairs;
    size_t at = 0;
    while (at < filter.size()) {
        const size_t nameEnd = filter.find('|', at);
        // An empty name ends the list, which is how the closing "||" works: in "A|*.a||" the first
        // pair ends at index 5, and the bar at index 6 stops the loop. A name with no bar after it
        // is dropped.
        if (nameEnd == std::string::npos || nameEnd == at) {
            break;
        }
        // A last pattern without a closing bar runs to the end of the string, as min() turns npos
        // into the size.
        const size_t patternEnd = std::min(filter.find('|', nameEnd + 1), filter.size());
        pairs.emplace_back(filter.substr(at, nameEnd - at),
                           filter.substr(nameEnd + 1, patternEnd - nameEnd - 1));
        at = patternEnd + 1;
    }
    return pairs;
}

bool CFileDialog::MatchesPattern(const std::string& name, const std::string& pattern) {
    // The pattern is split at its first semicolon and the rest goes through the same test, so
    // "*.bmp;*.gif" is tried as "*.bmp" and then as "*.gif".
    if (const size_t semicolon = pattern.find(';'); semicolon != std::string::npos) {
        return MatchesPattern(name, pattern.substr(0, semicolon)) ||
               MatchesPattern(name, pattern.substr(semicolon + 1));
    }
    if (pattern.empty() || pattern == "*.*" || pattern == "*") {
        return true;
    }
    // A pattern that does not begin with "*." is compared with the whole name, ignoring case:
    // "setup.ini" matches "SETUP.INI".
    if (pattern.rfind("*.", 0) != 0) {
        return mor::EqualsNoCase(name, pattern);
    }
    const std::string_view wanted = std::string_view(pattern).substr(2);
    return mor::EqualsNoCase(ExtensionOf(name), wanted);
}

BOOL CFileDialog::OnInitDialog() {
    CDialog::OnInitDialog();
    SetWindowText(!m_strTitle.empty() ? m_strTitle : m_bOpenFileDialog ? "Open" : "Save As");
    if (!m_bOpenFileDialog) {
        SetDlgItemText(IDOK, "&Save");
    }
    m_filters = ParseFilter(m_strFilter);
    if (!m_strFilterName.empty() || !m_strFilterPattern.empty()) {
        std::string name = m_strFilterName;
        if (!m_strFilterPattern.empty()) {
            // Appended piece by piece: g++ 12 warns (-Wrestrict, wrongly) on "(" + std::string.
            name += name.empty() ? "(" : " (";
            name += m_strFilterPattern;
            name += ')';
        }
        // The filter set directly goes first, so it is the one selected at the start: "User Data
        // Files" with "*.1st" shows as "User Data Files (*.1st)".
        m_filters.insert(m_filters.begin(), {name, m_strFilterPattern});
    }
    // From here on m_filters has at least one entry, which front() below relies on.
    if (m_filters.empty()) {
        m_filters.emplace_back("All Files (*.*)", "*.*");
    }
    if (auto* filter = GetDlgItem<CComboBox>(IDC_FILTER)) {
        for (const auto& [name, pattern] : m_filters) {
            filter->AddString(name);
        }
        filter->SetCurSel(0);
    }
    // Needed before ShowFolder runs, as it lists files by m_pattern.
    m_pattern = m_filters.front().second;

    // The name given may carry its folder: the list starts there.
    std::filesystem::path folder = m_initialFolder;
    std::string name = m_strFileName;
    if (!name.empty()) {
        const std::filesystem::path given = Resolve(name);
        if (!given.empty() && given.has_parent_path() && given.is_absolute()) {
            // A folder set in m_initialFolder wins over the one in the name.
            if (folder.empty()) {
                folder = given.parent_path();
            }
            name = mor::win::ShownNativeName(given.filename().string());
        }
    }
    std::error_code error;
    ShowFolder(folder.empty() ? std::filesystem::current_path(error) : folder);
    SetDlgItemText(IDC_FILE_NAME, name);
    if (CWnd* edit = GetDlgItem(IDC_FILE_NAME)) {
        edit->SetFocus();
    }
    // FALSE tells the dialog that the focus has been set here and is not to be moved to the first
    // control.
    return FALSE;
}

void CFileDialog::ShowFolder(const std::filesystem::path& folder) {
    m_folder = folder;
    m_lineFolders.clear();
    m_lineFiles.clear();
    // The choice belonged to the list being replaced. Kept, it could join an old file name to the
    // new folder in OnOK.
    m_chosenFile.clear();
    auto* list = GetDlgItem<CListBox>(IDC_FILES);
    if (!list) {
        return;
    }
    list->ResetContent();
    SetDlgItemText(IDC_FOLDER, Shown(folder));

    // Each name as a message names it, beside the name on disk that its line opens.
    std::vector<std::pair<std::string, std::string>> folders;
    std::vector<std::pair<std::string, std::string>> files;
    std::error_code error;
    // The error_code forms keep a folder that cannot be read from throwing; the list then shows
    // what was read before the failure.
    for (std::filesystem::directory_iterator it(folder, error), end; !error && it != end;
         it.increment(error)) {
        std::string onDisk = it->path().filename().string();
        std::string name = mor::win::MessageNameOf(onDisk);
        std::error_code kindError;
        // An entry whose kind cannot be read counts as a file, not as a folder.
        if (it->is_directory(kindError)) {
            folders.emplace_back(std::move(name), std::move(onDisk));
        } else if (MatchesPattern(mor::win::ShownNativeName(onDisk), m_pattern)) {
            files.emplace_back(std::move(name), std::move(onDisk));
        }
    }
    LabelSpellings(folders);
    LabelSpellings(files);
    // The root is its own parent, so it gets no "[..]" line.
    if (folder.has_parent_path() && folder.parent_path() != folder) {
        list->AddString("[..]");
        m_lineFolders.push_back(folder.parent_path());
        // Each AddString is matched by one entry in both vectors, empty in the one that does not
        // apply. A line added without them would make every later line open its neighbour.
        m_lineFiles.emplace_back();
    }
    for (const auto& [name, onDisk] : folders) {
        list->AddString("[" + name + "]");
        m_lineFolders.push_back(folder / onDisk);
        m_lineFiles.emplace_back();
    }
    for (const auto& [name, onDisk] : files) {
        list->AddString(name);
        m_lineFolders.emplace_back();
        m_lineFiles.push_back(onDisk);
    }
}

bool CFileDialog::ChooseFileOfLine(int line) {
    // The negative test covers LB_ERR, and the empty name a folder's line. In these cases the name
    // field and the earlier choice stay as they were.
    if (line < 0 || static_cast<size_t>(line) >= m_lineFiles.size() ||
        m_lineFiles[static_cast<size_t>(line)].empty()) {
        return false;
    }
    m_chosenFile = m_lineFiles[static_cast<size_t>(line)];
    // The text is remembered so that OnOK can tell whether the user has edited the field since.
    m_chosenText = mor::win::ShownNativeName(m_chosenFile);
    SetDlgItemText(IDC_FILE_NAME, m_chosenText);
    return true;
}

std::filesystem::path CFileDialog::FolderOfLine(int line) const {
    if (line < 0 || static_cast<size_t>(line) >= m_lineFolders.size()) {
        return {};
    }
    return m_lineFolders[static_cast<size_t>(line)];
}

void CFileDialog::OnSelchangeFiles() {
    auto* list = GetDlgItem<CListBox>(IDC_FILES);
    ChooseFileOfLine(list ? list->GetCurSel() : LB_ERR);
}

void CFileDialog::OnDblclkFiles() {
    auto* list = GetDlgItem<CListBox>(IDC_FILES);
    const int line = list ? list->GetCurSel() : LB_ERR;
    if (line == LB_ERR) {
        return;
    }
    // A copy is needed, as ShowFolder clears m_lineFolders before it has finished with its
    // argument.
    const std::filesystem::path folder = FolderOfLine(line);
    if (!folder.empty()) {
        ShowFolder(folder);
        return;
    }
    if (ChooseFileOfLine(line)) {
        OnOK();
    }
}

void CFileDialog::OnSelchangeFilter() {
    auto* filter = GetDlgItem<CComboBox>(IDC_FILTER);
    const int chosen = filter ? filter->GetCurSel() : CB_ERR;
    if (chosen >= 0 && static_cast<size_t>(chosen) < m_filters.size()) {
        m_pattern = m_filters[static_cast<size_t>(chosen)].second;
        // The argument is m_folder itself, so ShowFolder must not empty that member before reading
        // the argument.
        ShowFolder(m_folder);
    }
}

// A relative name such as "kor.1st" is looked up below the folder shown; a Windows path or one
// that starts with "/" is converted whole. An empty result means that no native path could be
// made, and callers must test for it.
std::filesystem::path CFileDialog::Resolve(const std::string& typed) const {
    if (!typed.empty() && !mor::win::IsWindowsPath(typed) && typed.front() != '/' &&
        !m_folder.empty()) {
        return mor::win::NativePathBelow(m_folder, typed);
    }
    mor::Result<std::filesystem::path> native = mor::win::ToNativePath(typed);
    return native ? native.value() : std::filesystem::path();
}

void CFileDialog::OnOK() {
    std::string typed = GetDlgItemText(IDC_FILE_NAME);
    // With no name typed, OK opens the folder selected in the list, or does nothing.
    if (typed.empty()) {
        auto* list = GetDlgItem<CListBox>(IDC_FILES);
        const std::filesystem::path folder = FolderOfLine(list ? list->GetCurSel() : LB_ERR);
        if (!folder.empty()) {
            ShowFolder(folder);
        }
        return;
    }
    // A file chosen in the list is that very file, whatever other name reads the same.
    std::filesystem::path path =
        !m_chosenFile.empty() && typed == m_chosenText ? m_folder / m_chosenFile : Resolve(typed);
    std::error_code error;
    // A folder's name moves the list there instead of closing the dialog. This comes before the
    // extension step, so a folder never gets the default extension.
    if (!path.empty() && std::filesystem::is_directory(path, error)) {
        SetDlgItemText(IDC_FILE_NAME, "");
        ShowFolder(path);
        return;
    }
    // A name without an extension takes the default one, unless it names a file as it is.
    if (!path.empty() && !m_strDefExt.empty() && ExtensionOf(typed).empty() &&
        !std::filesystem::exists(path, error)) {
        // Path and text are extended alike so that the messages below name the file really looked
        // for: with "1st" as the default, "kor" becomes "kor.1st" in both.
        path += "." + m_strDefExt;
        typed += "." + m_strDefExt;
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
    // Reached with an empty path only when neither flag above was set, as their tests refuse one
    // themselves.
    if (path.empty()) {
        AfxMessageBox(typed + "\nThe file name is not valid.", MB_OK | MB_ICONEXCLAMATION);
        return;
    }
    // The answer is the system's text: a name it cannot hold is refused, never named otherwise.
    mor::Result<std::string> answer = mor::win::SystemTextOfNativePath(path);
    if (!answer) {
        mor::afx::ShowMessageBoxUtf8(answer.error().message, "", MB_OK | MB_ICONEXCLAMATION, this);
        return;
    }
    // Set before the last two questions, because OnFileNameOK reads the choice through
    // GetPathName(). Each refusal must clear both members again.
    m_strPathName = std::move(answer.value());
    m_nativePath = path;
    if (!m_bOpenFileDialog && (m_dwFlags & OFN_OVERWRITEPROMPT) &&
        std::filesystem::exists(path, error) &&
        AfxMessageBox(m_strPathName + " already exists.\nDo you want to replace it?",
                      MB_YESNO | MB_ICONEXCLAMATION) != IDYES) {
        m_strPathName.clear();
        m_nativePath.clear();
        return;
    }
    if (OnFileNameOK()) {
        m_strPathName.clear();
        m_nativePath.clear();
        return;
    }
    EndDialog(IDOK);
}

std::string CFileDialog::GetFileName() const {
    return std::string(FileNameOf(m_strPathName));
}

std::string CFileDialog::GetFileExt() const {
    return std::string(ExtensionOf(m_strPathName));
}
