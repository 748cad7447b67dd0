#pragma once
// "Initial Setup" (template 2516): the highest site, monitor and alarm addresses, the number
// of keypads, the serial port and its speed, the video standard, the time source and the two
// time-outs, kept in the initial-setup record (key 64 of the document's m_Keypads). OK, only
// from the OK button itself, asks, stores the record, saves the non-iconic data file alone
// and has the application apply the record at once by its start-up rule. A save that fails
// leaves the record as it was.

#include "platform/afx/Dialog.h"

class ConsoleServices;

class CInitialSetupDlg : public CDialog {
public:
    static constexpr UINT IDD = 2516;
    enum : UINT {
        IDC_SITE_ADDRESS = 296,
        IDC_MONITOR_ADDRESS = 2543,
        IDC_KEYPADS = 2534,
        IDC_ALARM_ADDRESS = 1085,
        IDC_PORT = 298,
        IDC_SECOND_PORT_LABEL = 1060,
        IDC_SECOND_PORT = 299,
        IDC_LOGOUT_TIMEOUT = 1597,
        IDC_PASSWORD_TIMEOUT = 334,
        IDC_BAUD_9600 = 2507,
        IDC_BAUD_2400 = 197,
        IDC_NTSC = 2510,
        IDC_PAL = 2531,
        IDC_TIME_COMPUTER = 2512,
        IDC_TIME_SWITCHER = 2533,
    };
    // The command that opens the dialog, for a user with the privilege "Initial Setup".
    static constexpr UINT kCommand = 33003;
    static constexpr const char* kRight = "Initial Setup";
    // The record's key among the keypads.
    static constexpr uint16_t kRecordKey = 64;
    // The brightness a new record starts with (the brightness dialog's default).
    static constexpr uint16_t kDefaultBrightness = 58;

    static const DialogTemplate& Template();

    explicit CInitialSetupDlg(ConsoleServices& services, CWnd* pParent = nullptr);

    BOOL OnInitDialog() override;
    void OnOK() override;

    void OnSelectSiteAddress();
    void OnSelectMonitorAddress();
    void OnSelectKeypads();
    void OnSelectPort();
    void OnSelectTimeout();

    // True when the site, monitor and keypad lists have a selection and a port is chosen.
    bool AllFieldsChosen() const;

    int m_nSiteIndex = -1;
    int m_nMonitorIndex = -1;
    int m_nKeypadIndex = -1;
    std::string m_strPort;

private:
    int Selection(UINT id) const;
    void Select(UINT id, int index);
    bool HasFocus(UINT id) const;
    void CheckChoice(UINT first, UINT second, bool firstChosen);
    void FocusOnChoice(int before, int after, UINT next);
    void EnableOkIfChosen(bool focus);

    ConsoleServices& m_services;
};

// The Initial Setup command: the dialog for a user holding "Initial Setup".
int RunInitialSetupDialog(ConsoleServices& services, CWnd* parent);
