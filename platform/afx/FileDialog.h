#pragma once
// The open and save-as file dialogs. They run through the framework's prompts, so a test
// answers them with a path.

#include "platform/afx/AfxTypes.h"

#include <string>

class CWnd;

class CFileDialog {
public:
    explicit CFileDialog(BOOL bOpenFileDialog, const char* lpszDefExt = nullptr,
                         const std::string& fileName = "", DWORD dwFlags = 0,
                         const std::string& filter = "", CWnd* pParentWnd = nullptr);

    // IDOK with a chosen path, else IDCANCEL.
    int DoModal();
    std::string GetPathName() const { return m_strPathName; }

    BOOL m_bOpenFileDialog;
    std::string m_strDefExt;
    std::string m_strFileName;
    std::string m_strFilter;
    CWnd* m_pParentWnd;

private:
    std::string m_strPathName;
};
