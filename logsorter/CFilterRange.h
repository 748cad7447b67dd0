#pragma once
// The "Filter Range" page: no range, the selected rows, line numbers or a user, and whether the
// current list or the whole file is filtered.

#include "platform/afx/PropertyPage.h"
#include "platform/afx/ToolTipCtrl.h"

#include <string>

namespace mor::logsorter {

enum : UINT {
    IDC_FROM = 1000,
    IDC_BY_USER = 1001,
    IDC_SELECTION = 1002,
    IDC_NO_RANGE = 1003,
    IDC_FROM_LINE = 1004,
    IDC_TO_LINE = 1005,
    IDC_USER_NAME = 1006,
    IDC_WHOLE_FILE = 1028,
    IDC_CURRENT_LIST = 1029,
};

class CFilterRange : public CPropertyPage {
public:
    CFilterRange();
    void DoDataExchange(CDataExchange* pDX) override;
    BOOL OnInitDialog() override;
    BOOL OnSetActive() override;
    void SetSelectionAvailable(BOOL bAvailable) { m_bNoSelection = bAvailable ? 0 : 1; }

    UINT m_nFromLine = 0;
    UINT m_nToLine = 0;
    std::string m_strUserName;
    int m_nRangeChoice = -1;
    int m_nSource = -1;
    CToolTipCtrl m_tooltip;
    int m_bNoSelection = 0;

private:
    void OnRangeButton();
    void OnLineChange();
    void OnUserNameChange();
    void OnSourceButton();
    void CheckRange(UINT id);
    // The fields are being filled from the members: their change is no choice of the user's.
    bool m_bFilling = false;
};

} // namespace mor::logsorter
