/*
 * Takes the first non-empty argument that is not an option as the file to open and skips the
 * others.
 */
#include "platform/afx/CommandLineInfo.h"

void CCommandLineInfo::ParseParam(const char* param, BOOL bFlag, BOOL) {
    if (bFlag || !param || !*param || !m_strFileName.empty()) {
        return;
    }
    m_strFileName = param;
    m_nShellCommand = FileOpen;
}
