/*
 * Holds the page's choices in public members that DoDataExchange copies to and from the controls,
 * so an owner sees what was last exchanged, not what is being typed.
 */
#pragma once
// The "Filter Type" page: event categories, the five-word filter, case and And/Or.

#include "platform/afx/PropertyPage.h"

#include <string>

namespace mor::logsorter {

enum : UINT {
    IDC_WORDS = 1012,
    IDC_ALARM = 1013,
    IDC_CAPTURE = 1014,
    IDC_ACCESS = 1015,
    IDC_NO_WORD_FILTER = 1016,
    IDC_MEMO = 1017,
    IDC_CASE_SENSITIVE = 1025,
    IDC_OR = 1026,
    IDC_AND = 1027,
};

class CFilterText : public CPropertyPage {
public:
    CFilterText();
    void DoDataExchange(CDataExchange* pDX) override;
    BOOL OnInitDialog() override;

    std::string m_strWords;
    int m_bAccess = 0;
    int m_bAlarm = 0;
    int m_bNoWordFilter = 0;
    int m_bCapture = 0;
    int m_bMemo = 0;
    int m_bCaseSensitive = 0;
    // Counted by the buttons' order in the template, not by id: And is 0, Or is 1, and -1 is
    // neither.
    int m_nOperation = -1;

private:
    void OnCategory();
    void OnNoWordFilter();
    void OnCaseOrOperation();
    bool HoldsAWordFilter() const;
};

} // namespace mor::logsorter
