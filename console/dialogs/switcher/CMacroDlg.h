#pragma once
// Composes the switcher macros (template 1303): a macro is chosen by number, named, and built
// from steps of an address, a function and a parameter. Choosing another macro or OK after a
// change asks "Save Macro ?"; Yes stores the macro, saves the non-iconic data file and hands
// the serial thread the new macros.
//
// The dialog keeps its own record of a change: looking at a macro changes nothing, and the
// document's modified mark stays what the document's own changes made it.

#include "platform/afx/Dialog.h"
#include "platform/base/Result.h"

#include <string>

class ConsoleServices;

class CMacroDlg : public CDialog {
public:
    static constexpr UINT IDD = 1303;
    enum : UINT {
        IDC_MACRO = 1588,
        IDC_NAME = 1599,
        IDC_STEPS = 1589,
        IDC_ADDRESS = 1066,
        IDC_FUNCTION = 1057,
        IDC_PARAMETER = 1605,
        IDC_ADD = 1601,
        IDC_DELETE = 1600,
    };
    static constexpr int kAddresses = 1000;
    static constexpr int kParameters = 64;

    static const DialogTemplate& Template();

    explicit CMacroDlg(ConsoleServices& services, CWnd* pParent = nullptr);

    BOOL OnInitDialog() override;
    void OnOK() override;

    // Shows stored macro `number` (nothing below 1).
    void LoadMacroIntoList(int number);
    // The stored form of the name and steps shown; an error for a name that cannot be stored.
    mor::Result<std::string> BuildMacroText() const;

private:
    void OnSelectMacro();
    void OnNameChanged();
    void OnStepsChanged();
    void OnAddFunction();
    void OnDeleteFunctions();
    // Stores the macro shown as `number`; false (after telling why) when it cannot be.
    bool SaveMacro(int number);
    void SetMacroEntry(int number, const std::string& name);

    ConsoleServices& m_services;
    int m_nMacro = 0; // the macro shown, 1-999
    bool m_bChanged = false;
    bool m_bLoading = false;
};
