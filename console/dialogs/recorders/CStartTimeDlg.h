#pragma once
// "Select Start Time" (template 1715): the date and time from which a recorder-link window
// plays. Only the start time (1028) and the start date (1030) are used; the stop date and
// time are kept hidden.

#include "platform/afx/Dialog.h"

#include <ctime>

class CStartTimeDlg : public CDialog {
public:
    static constexpr UINT IDD = 1715;
    enum : UINT {
        IDC_START_TIME = 1028,
        IDC_STOP_DATE = 1029,
        IDC_START_DATE = 1030,
        IDC_STOP_TIME = 1031,
    };
    static const DialogTemplate& Template();

    // All four values start at `now`.
    CStartTimeDlg(const std::tm& now, CWnd* pParent = nullptr);

    BOOL OnInitDialog() override;
    void OnOK() override;

    std::tm m_StartTime;
    std::tm m_StopDate;
    std::tm m_StartDate;
    std::tm m_StopTime;
};
