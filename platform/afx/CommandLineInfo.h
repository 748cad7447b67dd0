#pragma once
// What a program's command line asks of it at start-up (CWinApp::ParseCommandLine): a document
// to open, or nothing. Options start with '-'; the first other argument names the file.

#include "platform/afx/AfxTypes.h"

#include <string>

class CCommandLineInfo {
public:
    enum ShellCommand { FileNew = 0, FileOpen, FileNothing };

    virtual ~CCommandLineInfo() = default;

    // One argument, its leading '-' taken off when it is an option.
    virtual void ParseParam(const char* param, BOOL bFlag, BOOL bLast);

    ShellCommand m_nShellCommand = FileNew;
    std::string m_strFileName;
};
