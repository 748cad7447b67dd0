#pragma once
// "Active Alarms & Call-In Requests" (template 170): the sites of the active alarms, from which
// OK goes to the map of the selected one; with no site given, the alarm and access lines of the
// event list, only to be read.

#include "platform/afx/Dialog.h"

#include <string>
#include <vector>

class CSite;
class ConsoleServices;

class CActiveAlarmsDlg : public CDialog {
public:
    static constexpr UINT IDD = 170;
    enum : UINT { IDC_HEADING = 1092, IDC_ENTRIES = 1094 };

    static const DialogTemplate& Template();

    explicit CActiveAlarmsDlg(ConsoleServices& services, CWnd* pParent = nullptr);

    BOOL OnInitDialog() override;
    void OnSelchangeEntry();
    // A double click is OK, when OK may be pressed.
    void OnDblclkEntry();

    // An event list line as the list shows it: cut after its "On"/"Off"; empty when the line
    // is no alarm or access report, or a shunt or refused one.
    static std::string EventEntry(const std::string& line);

    std::vector<const CSite*> m_Sites; // filled by the opener, in list order
    std::string m_strMapName;          // out: the map of the selected entry

private:
    std::string SiteEntry(const CSite& site) const;

    ConsoleServices& m_services;
};
