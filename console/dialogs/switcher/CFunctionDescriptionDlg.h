#pragma once
// Readable descriptions of the 160 switcher functions (template 1349), shown wherever a
// function is chosen as "F%u %s". Typing updates the function's entry at once; choosing
// another function or OK asks "Save Function Name ?" and Yes stores the text and saves the
// non-iconic data file.
//
// The dialog keeps its own record of a typed description, so the document's modified mark
// stays what the document's own changes made it.

#include "platform/afx/Dialog.h"

#include <string>

class ConsoleServices;

class CFunctionDescriptionDlg : public CDialog {
public:
    static constexpr UINT IDD = 1349;
    enum : UINT {
        IDC_FUNCTION = 1588,
        IDC_DESCRIPTION = 1599,
    };
    static constexpr int kFunctions = 160;
    static constexpr int kMaxDescription = 100; // entries are formatted into 128 characters

    static const DialogTemplate& Template();

    explicit CFunctionDescriptionDlg(ConsoleServices& services, CWnd* pParent = nullptr);

    BOOL OnInitDialog() override;
    void OnOK() override;

    // Puts the stored description of `function` into the edit; empties it below 0.
    void ShowDescription(int function);
    std::string GetTypedDescription() const;

private:
    void OnChangeDescription();
    void OnSelchangeFunction();
    std::string Entry(int function, const std::string& description) const;
    std::string StoredDescription(int function) const;
    void StoreDescription(int function);

    ConsoleServices& m_services;
    int m_nFunction = -1; // the function the edit shows
    bool m_bTyped = false;
    bool m_bShowing = false; // the dialog itself is setting the text
};
