#pragma once
// The open and save-as file dialogs: a list of the folders and the files that match the chosen
// filter, the folder shown and the file chosen in the system's own form ("c:\korvan32\data")
// wherever they lie under the drive root, else as the native path. They run through the
// framework's prompts, so a test answers them with a path, or scripts the dialog itself.
// The list shows each name as it lies on disk; two names that read alike (an earlier build's
// 1252 "sécu" beside its UTF-8 twin) each say their spelling, "[sécu (UTF-8)]" and
// "[sécu (1252, Earlier Build)]", and each line opens its own. A file whose path holds a
// character the system's text cannot hold is refused by name, as the answer could name no file.

#include "platform/afx/Dialog.h"

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

class CFileDialog : public CDialog {
public:
    // The platform's own numbers for its file dialog and controls.
    static constexpr UINT IDD = 1536;
    static constexpr UINT IDC_FOLDER = 1088;    // the folder shown
    static constexpr UINT IDC_FILES = 1120;     // folders ("[name]") and matching files
    static constexpr UINT IDC_FILTER = 1136;    // the filters' names and patterns
    static constexpr UINT IDC_FILE_NAME = 1152; // the name typed or picked

    static constexpr DWORD OFN_OVERWRITEPROMPT = 0x00000002;
    static constexpr DWORD OFN_HIDEREADONLY = 0x00000004;
    static constexpr DWORD OFN_NOCHANGEDIR = 0x00000008;
    static constexpr DWORD OFN_PATHMUSTEXIST = 0x00000800;
    static constexpr DWORD OFN_FILEMUSTEXIST = 0x00001000;

    // `filter` in the framework's form: "Iconic Files (*.2nd)|*.2nd|All Files (*.*)|*.*||".
    // `fileName` is the name (or the path) the name field starts with.
    explicit CFileDialog(BOOL bOpenFileDialog, const char* lpszDefExt = nullptr,
                         const std::string& fileName = "",
                         DWORD dwFlags = OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT,
                         const std::string& filter = "", CWnd* pParentWnd = nullptr);

    // IDOK with a chosen path, else IDCANCEL.
    int DoModal() override;
    // Runs the dialog itself; the chosen path, or nothing when it was cancelled.
    std::optional<std::string> Browse();

    BOOL OnInitDialog() override;
    void OnOK() override;
    // TRUE refuses the chosen file (GetPathName()) and keeps the dialog open.
    virtual BOOL OnFileNameOK() { return FALSE; }

    // The chosen file: its Windows form ("c:\korvan32\data\kor.1st") when it lies under the
    // drive root, else the native path; empty before a file was accepted.
    std::string GetPathName() const { return m_strPathName; }
    // The chosen file as it lies on disk: the very file picked in the list, whatever other
    // spelling of its name lies beside it (an earlier build's 1252 name and its UTF-8 twin
    // read as one text). This is the path to open; empty before a file was accepted.
    const std::filesystem::path& GetNativePath() const { return m_nativePath; }
    std::string GetFileName() const;
    std::string GetFileExt() const;
    const std::filesystem::path& GetFolder() const { return m_folder; }

    // The extension of a path's file name ("1st"), empty without one.
    static std::string_view ExtensionOf(std::string_view path);
    // A filter string's (name, pattern) pairs, in order.
    static std::vector<std::pair<std::string, std::string>> ParseFilter(const std::string& filter);
    // Whether a file name matches a pattern: "*.1st" those ending in ".1st" in any case, "" and
    // "*.*" every name, "*.bmp;*.gif" what either does.
    static bool MatchesPattern(const std::string& name, const std::string& pattern);

    BOOL m_bOpenFileDialog;
    std::string m_strDefExt;
    std::string m_strFileName;
    std::string m_strFilter;
    std::string m_strTitle;                // the caption; empty: "Open" or "Save As"
    std::string m_strFilterName;           // one filter set directly: "User Data Files"
    std::string m_strFilterPattern;        // its pattern: "*.1st"; empty lists every file
    std::filesystem::path m_initialFolder; // empty: the name's folder, else the working folder
    DWORD m_dwFlags;

private:
    void ShowFolder(const std::filesystem::path& folder);
    void OnSelchangeFiles();
    void OnDblclkFiles();
    void OnSelchangeFilter();
    // The list line's folder, or empty when the line is a file or nothing is chosen.
    std::filesystem::path FolderOfLine(int line) const;
    // Puts the file of list line `line` into the name field; false when the line is no file.
    bool ChooseFileOfLine(int line);
    std::filesystem::path Resolve(const std::string& typed) const;

    std::vector<std::pair<std::string, std::string>> m_filters;
    std::string m_pattern; // of the filter chosen
    std::filesystem::path m_folder;
    std::vector<std::filesystem::path> m_lineFolders; // per list line; empty for a file
    std::vector<std::string> m_lineFiles;             // per list line: a file's name on disk
    // The file line chosen last: its name on disk and the text it put in the name field.
    std::string m_chosenFile;
    std::string m_chosenText;
    std::string m_strPathName;
    std::filesystem::path m_nativePath;
};
