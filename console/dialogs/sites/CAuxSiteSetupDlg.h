#pragma once
// Places or edits an auxiliary site (template 1285): its number, description, the alarm input
// ("contact") that belongs to it and what an alarm there does (the button it presses, the
// camera it calls up, the monitor and preset), and for the status kinds the alarm input that
// reports its state. Each save writes the site, the contact index, the status-contact bit and
// the .2nd file, and has the serial thread's copy of the site published anew.

#include "console/dialogs/sites/CSiteSetupDlg.h"
#include "platform/afx/Geometry.h"

#include <cstdint>
#include <string>

class CAuxSite;

class CAuxSiteSetupDlg : public CSiteSetupDlg {
public:
    static constexpr UINT IDD = 1285;
    enum : UINT {
        IDC_SITE = 271,
        IDC_DESCRIPTION = 1525,
        IDC_CONTACT = 1530,
        IDC_CONTACT_NO = 1053,
        IDC_CONTACT_NC = 1055,
        IDC_SUPERVISED_OFF = 1532,
        IDC_SUPERVISED_ON = 1533,
        IDC_SUPERVISED_LABEL = 281,
        IDC_WORD6 = 1527,
        IDC_CONTACT_EXTRA1 = 273,
        IDC_CONTACT_EXTRA2 = 277,
        IDC_CONTACT_LABEL = 1531,
        IDC_ALARM_BUTTON = 1529,
        IDC_CAMERA = 280,
        IDC_CALL_CAMERA = 1041,
        IDC_WORD3 = 275,
        IDC_MONITOR = 1566,
        IDC_PRESET = 290,
        IDC_MONITOR_LABEL = 1564,
        IDC_PRESET_LABEL = 1536,
        IDC_STATUS_ALARM = 1505,
        IDC_STATUS_NO = 1054,
        IDC_STATUS_NC = 1056,
        IDC_STATUS_HIGH = 1537,
        IDC_STATUS_LOW = 1538,
        IDC_STATUS_OPT1 = 1641,
        IDC_STATUS_OPT2 = 1642,
        IDC_STATUS_LABEL1 = 300,
        IDC_STATUS_LABEL2 = 1535,
        IDC_STATUS_LABEL3 = 1534,
        IDC_STATUS_LABEL4 = 1018,
        IDC_BUTTONS = 279,
        IDC_NO_PICTURE = 1639,
        IDC_SITE_EXTRA = 1640,
        IDC_LABEL1 = 1524,
        IDC_LABEL2 = 1526,
        IDC_LABEL3 = 1528,
        IDC_LABEL4 = 262,
    };

    static const DialogTemplate& Template();
    // The kinds whose state an alarm input reports: 61 to 68 but 63 and 66.
    static bool IsStatusKind(int kind);
    // The picture of a status kind: bitmap 789 + the kind, drawn in the place of "No Picture".
    static constexpr UINT kStatusPictureBase = 789;
    // The rectangle the picture takes, in client coordinates (empty before the dialog exists).
    CRect StatusPictureRect() const;

    explicit CAuxSiteSetupDlg(ConsoleServices& services, CWnd* pParent = nullptr);

    BOOL OnInitDialog() override;
    void OnOK() override;
    void OnSelchangeSite();
    void OnSelchangeContact();
    void OnSelchangeCamera();
    void OnSelchangeStatusAlarm();
    void OnButtons();

    // Set by the opener.
    int m_bNew = 0;
    CPoint m_pPlacePoint;
    int m_nKind = 0;
    std::string m_strMapName;
    int m_nSite = -1; // on IDOK: the number of the placed site
    int m_nContact = 0;

protected:
    void OnPaint() override;

private:
    CAuxSite* FindSite(int number) const;
    bool IsAlarmInUse(int alarm) const;
    void ShowControls(bool show);
    void ShowStatusGroup(bool show);
    void EnableContactGroup(bool enable);
    void EnableCameraGroup(bool enable);
    void ShowSite(const CAuxSite* site);
    void FillSite(CAuxSite& site, int number, bool isNew);
    void SaveSite(int number);
    void Register(CAuxSite& site);
    void Unregister(const CAuxSite& site);
    void MarkAlarm(int alarm, bool marked);
    void OnPartner(UINT id);
};
