#pragma once
// The activity log browser (template 1294): one line per login of every user, made from the
// log files in the users' folders (the file of the login now running left out), narrowed to
// the selected line's user or month by two check boxes. A user's folder that lies on disk
// under several spellings (an earlier build's 1252 name, a copy's UTF-8) gives a line for each
// file of each, ending with the spelling it lies in. After IDOK the opener reads
// m_strSelection: LogFileOnDisk is the very file of the line, LogFileOf its Windows path.

#include "platform/afx/Dialog.h"

#include <filesystem>
#include <list>
#include <map>
#include <string>

class CLocatorDoc;
class ConsoleServices;

class CActivityLogDlg : public CDialog {
public:
    static constexpr UINT IDD = 1294;
    enum : UINT { IDC_LIST = 1553, IDC_USER_ONLY = 1596, IDC_MONTH_ONLY = 1042 };
    static constexpr const char* kAll = "all";
    static constexpr int kVisibleLines = 13;

    static const DialogTemplate& Template();

    explicit CActivityLogDlg(ConsoleServices& services, CWnd* pParent = nullptr);

    BOOL OnInitDialog() override;
    void OnOK() override;

    // Rebuilds the list from m_Entries and the two filters.
    void FillList();

    // The activity log file a browser line names: "<users folder>\<user's folder>\MMDDhhmm.ss"
    // of the first user of `doc` whose login name is the line's name; empty when none is or
    // the line is not a browser line.
    static std::string LogFileOf(const CLocatorDoc& doc, const std::string& browserLine);
    // The file of the line m_strSelection as it lies on disk; empty when it is no line listed.
    std::filesystem::path LogFileOnDisk() const;

    std::list<std::string> m_Entries;
    std::string m_strUserFilter = kAll;
    std::string m_strMonthFilter = kAll;
    std::string m_strSelection;

private:
    // Each line listed, with its file on disk.
    std::map<std::string, std::filesystem::path> m_LogFiles;

    void OnSelchangeList();
    void OnUserOnly();
    void OnMonthOnly();
    // A box ticked sets `filter` to the selected line's month or user (a box without a line
    // to take it from clears itself); cleared, it shows every line again.
    void Narrow(UINT box, std::string& filter, bool month);
    // The selected line's text when it holds a TAB, and where that TAB is.
    bool SelectedLine(std::string& line, size_t& tab) const;

    ConsoleServices& m_services;
};
