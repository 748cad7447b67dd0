#pragma once
// "Monitor Plan" (template 1284): the picture the monitor map shows, a file of the graphics
// folder kept by its name alone, or "Default" for the built-in picture. OK files the plan
// under "monitormap" (made at the first OK of a site without one) and saves the .2nd file.

#include "platform/afx/Dialog.h"

#include <string>

class CSite;
class ConsoleServices;

class CMonitorPlanDlg : public CDialog {
public:
    static constexpr UINT IDD = 1284;
    enum : UINT {
        IDC_DEFAULT = 1018,
        IDC_FILE = 1519,
        IDC_SELECT_FILE = 1571,
    };
    static constexpr const char* kDefaultPicture = "Default";
    static constexpr const char* kOutsideWarning =
        "CAUTION!  To Ensure Proper Display Of Monitor \nMap Only Files From Subdirectory "
        "\"graphics\"\nOf The Current Directory Are Accepted";

    static const DialogTemplate& Template();

    explicit CMonitorPlanDlg(ConsoleServices& services, CWnd* pParent = nullptr);

    BOOL OnInitDialog() override;
    void OnOK() override;
    void DoDataExchange(CDataExchange* pDX) override;
    void OnDefault();
    void OnSelectFile();

    // The screen height the main frame recorded: the default picture is drawn for 480 lines
    // (Word3 0) or for larger screens (1).
    int m_nScreenHeight = 600;
    std::string m_strFileName;

private:
    CSite* MonitorMap() const;

    ConsoleServices& m_services;
};
