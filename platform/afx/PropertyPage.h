#pragma once
// One page of a property sheet, built from its own template like a dialog.

#include "platform/afx/Dialog.h"

class CPropertySheet;

class CPropertyPage : public CDialog {
public:
    explicit CPropertyPage(const DialogTemplate& dialogTemplate, UINT nIDCaption = 0);

    // Becoming the shown page; FALSE refuses.
    virtual BOOL OnSetActive();
    // Leaving the page; the default exchanges the data and refuses on a failed validation.
    virtual BOOL OnKillActive();
    // Wizard buttons: 0 moves on, -1 stays.
    virtual LRESULT OnWizardNext();
    virtual LRESULT OnWizardBack();
    // TRUE ends the wizard.
    virtual BOOL OnWizardFinish();
    virtual BOOL OnApply();
    void OnOK() override;
    void OnCancel() override;
    // Apply is enabled while a page of the sheet is marked modified.
    void SetModified(BOOL bChanged = TRUE);
    bool IsModified() const { return m_bModified; }
    CPropertySheet* GetSheet() const { return m_pSheet; }
    std::string GetCaption() const;

    // Framework side.
    BOOL CreatePage(CPropertySheet* sheet);
    CPropertySheet* m_pSheet = nullptr;

private:
    UINT m_nIDCaption;
    bool m_bModified = false;
};
