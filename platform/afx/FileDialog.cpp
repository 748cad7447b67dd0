#include "platform/afx/FileDialog.h"

#include "platform/afx/Prompts.h"

CFileDialog::CFileDialog(BOOL bOpenFileDialog, const char* lpszDefExt, const std::string& fileName,
                         DWORD, const std::string& filter, CWnd* pParentWnd)
    : m_bOpenFileDialog(bOpenFileDialog), m_strDefExt(lpszDefExt ? lpszDefExt : ""),
      m_strFileName(fileName), m_strFilter(filter), m_pParentWnd(pParentWnd) {}

int CFileDialog::DoModal() {
    std::optional<std::string> path = mor::afx::Prompts().RunFileDialog(*this);
    if (!path || path->empty()) {
        return IDCANCEL;
    }
    m_strPathName = *path;
    return IDOK;
}
