#pragma once
// The About box "Korvane Info": one text, made by BuildAboutText, in static 1608, and OK.

#include "platform/afx/Dialog.h"

#include <string>

class CAboutDlg : public CDialog {
public:
    static constexpr UINT IDD = 102;
    static constexpr UINT IDC_ABOUT_TEXT = 1608;

    explicit CAboutDlg(CWnd* pParent = nullptr);

    void DoDataExchange(CDataExchange* pDX) override;

    std::string m_strText;
};
