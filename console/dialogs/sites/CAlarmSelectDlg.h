#pragma once
// Copies one set of alarm settings to many alarm numbers at once (template 1300). The alarm
// contact dialog fills the template members and runs it; OK writes them into the alarm site of
// every selected number (at most 100), making the missing ones alarm sites without an icon,
// and saves the .2nd file.

#include "platform/afx/Dialog.h"

#include <array>
#include <cstdint>
#include <string>

class CLocatorDoc;
class CSite;
class ConsoleServices;

class CAlarmSelectDlg : public CDialog {
public:
    static constexpr UINT IDD = 1300;
    enum : UINT { IDC_ALARMS = 1569 };
    static constexpr int kMaxSelected = 100;

    static const DialogTemplate& Template();

    explicit CAlarmSelectDlg(ConsoleServices& services, CWnd* pParent = nullptr);

    BOOL OnInitDialog() override;
    void OnOK() override;

    std::string m_strName;
    std::string m_strMapName; // only for sites without an icon
    std::string m_strDescription;
    uint16_t m_wWord4 = 0;
    std::array<uint16_t, 15> m_TemplateWords{};

private:
    void ApplyToAlarm(int number);
    template <class Site>
    void CopyTemplate(Site& site, int number, bool onMap) const;

    ConsoleServices& m_services;
    CLocatorDoc* m_pDoc = nullptr;
};
