#pragma once
// A list to read: the alarm groups (kind 0) or, in the master build, the network users that
// are connected (kind 1). The caller sets the strings and the kind, then runs it modally.

#include "platform/afx/Dialog.h"
#include "platform/afx/ListBox.h"
#include "platform/afx/Static.h"

class CStringArray;

class CAlarmGroupsDlg : public CDialog {
public:
    static constexpr UINT IDD = 165;
    static constexpr UINT IDC_LIST_TITLE = 1025;
    static constexpr UINT IDC_LIST = 1569;

    enum ListKind : int {
        AlarmGroups = 0,
        NetworkUsers = 1,
    };

    explicit CAlarmGroupsDlg(CWnd* pParent = nullptr);

    BOOL OnInitDialog() override;
    void DoDataExchange(CDataExchange* pDX) override;

    CStatic m_Title;
    CListBox m_List;
    const CStringArray* m_pStrings = nullptr; // the caller's; shown in order
    int m_nListKind = AlarmGroups;
};
