#pragma once
// The dates of one holiday of one schedule owner (template 1358), opened by the time schedule
// dialog for its owner and holiday. Up to ten dates; OK with changes asks "Save Holidays ?"
// and Yes replaces every stored date of the holiday by the list. The third data file is
// saved on OK after changes, Yes or No.

#include "platform/afx/Dialog.h"

#include <cstdint>

class ConsoleServices;

class CHolidaysDlg : public CDialog {
public:
    static constexpr UINT IDD = 1358;
    enum : UINT {
        IDC_MONTH = 1048,
        IDC_DAY = 1052,
        IDC_DATES = 1607,
        IDC_ADD = 1576,
        IDC_DELETE = 217,
    };
    static constexpr int kMaxDates = 10;

    static const DialogTemplate& Template();

    explicit CHolidaysDlg(ConsoleServices& services, CWnd* pParent = nullptr);

    BOOL OnInitDialog() override;
    void OnOK() override;

    // Set by the opener: the owner key and the day code 11, 12 or 13.
    uint16_t m_wGroupKey = 0;
    int m_nDayCode = 11;

private:
    int Holiday() const;
    void OnAdd();
    void OnDelete();
    void OnDatesChanged();

    ConsoleServices& m_services;
};
