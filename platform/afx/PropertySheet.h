#pragma once
// Property sheets: pages shown one at a time, with tabs, or as a wizard with Back, Next and
// Finish. A sheet runs modally like a dialog (and a test's script receives it the same way).

#include "platform/afx/Dialog.h"

#include <vector>

class CPropertyPage;

constexpr int PSBTN_BACK = 0;
constexpr int PSBTN_NEXT = 1;
constexpr int PSBTN_FINISH = 2;
constexpr int PSBTN_OK = 3;
constexpr int PSBTN_APPLYNOW = 4;
constexpr int PSBTN_CANCEL = 5;
constexpr int ID_WIZFINISH_RESULT = 12325; // what DoModal returns after Finish

class CPropertySheet : public CDialog {
public:
    explicit CPropertySheet(const std::string& caption, CWnd* pParentWnd = nullptr,
                            UINT iSelectPage = 0);
    ~CPropertySheet() override;

    void AddPage(CPropertyPage* pPage);
    int GetPageCount() const { return static_cast<int>(m_pages.size()); }
    CPropertyPage* GetPage(int nPage) const;
    CPropertyPage* GetActivePage() const;
    int GetActiveIndex() const { return m_nActive; }
    BOOL SetActivePage(int nPage);
    void SetWizardMode() { m_bWizard = true; }
    bool IsWizard() const { return m_bWizard; }
    void SetWizardButtons(DWORD dwFlags);
    DWORD GetWizardButtons() const { return m_dwWizardButtons; }
    // Presses a sheet button as a person would.
    void PressButton(int nButton);

    int DoModal() override;
    // Enables Apply exactly while a page is marked modified.
    void UpdateApplyButton();
    BOOL OnInitDialog() override;

private:
    void Layout();
    void ShowButtons();

    DialogTemplate m_template;
    std::vector<CPropertyPage*> m_pages;
    int m_nActive = -1;
    UINT m_nStartPage;
    bool m_bWizard = false;
    DWORD m_dwWizardButtons = PSWIZB_NEXT;
};
