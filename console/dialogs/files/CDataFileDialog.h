#pragma once
// The open-file dialog of the login's data-file choices: it lists the folders and the files
// that match its filter, and insists that a chosen file has the extension its title names
// (".1st", ".2nd" or ".3rd"). The caller sets the title, the filter and the flags, runs it
// modally and on IDOK takes GetPathName().

#include "platform/afx/Dialog.h"

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

class CDataFileDialog : public CDialog {
public:
    // The platform's own numbers for its open-file dialog and controls.
    static constexpr UINT IDD = 1536;
    static constexpr UINT IDC_FOLDER = 1088;    // the folder shown
    static constexpr UINT IDC_FILES = 1120;     // folders ("[name]") and matching files
    static constexpr UINT IDC_FILTER = 1136;    // the filter's name and pattern
    static constexpr UINT IDC_FILE_NAME = 1152; // the name typed or picked

    static constexpr DWORD OFN_OVERWRITEPROMPT = 0x00000002;
    static constexpr DWORD OFN_HIDEREADONLY = 0x00000004;
    static constexpr DWORD OFN_NOCHANGEDIR = 0x00000008;
    static constexpr DWORD OFN_PATHMUSTEXIST = 0x00000800;
    static constexpr DWORD OFN_FILEMUSTEXIST = 0x00001000;

    // The outcome of the file-name check: accepted, or refused with a message to show (a
    // title that names no data-file extension refuses every file without one).
    struct NameCheck {
        bool accepted = false;
        std::string message;
    };
    static NameCheck CheckFileName(std::string_view title, std::string_view path);

    CDataFileDialog();

    BOOL OnInitDialog() override;
    void OnOK() override;
    // TRUE refuses the chosen file and keeps the dialog open, as the platform's check does.
    virtual BOOL OnFileNameOK();

    // The chosen file: its Windows form ("c:\korvan32\data\kor.1st") when it lies under the
    // drive root, else the native path; empty before a file was accepted.
    std::string GetPathName() const { return m_strPathName; }
    std::string GetFileName() const;
    std::string GetFileExt() const;
    const std::filesystem::path& GetFolder() const { return m_folder; }

    std::string m_strTitle;
    std::string m_strFilterName;           // "User Data Files"
    std::string m_strFilterPattern;        // "*.1st"; empty lists every file
    std::filesystem::path m_initialFolder; // empty: the working folder
    DWORD m_dwFlags = OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT;

private:
    void ShowFolder(const std::filesystem::path& folder);
    void OnSelchangeFiles();
    void OnDblclkFiles();
    // The list line's folder, or empty when the line is a file or nothing is chosen.
    std::filesystem::path FolderOfLine(int line) const;
    std::filesystem::path Resolve(const std::string& typed) const;

    std::filesystem::path m_folder;
    std::vector<std::filesystem::path> m_lineFolders; // per list line; empty for a file
    std::string m_strPathName;
};
