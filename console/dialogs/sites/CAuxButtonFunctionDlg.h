#pragma once
// The eight auxiliary buttons of an auxiliary site or a dome (template 1286): each button's
// caption, the function or macro a press runs, a second function and whether presses are
// logged. Every change of a button is saved into the .2nd file at once; Delete removes the
// button's record. The opener sets the caption, the site number and the owner kind.

#include "platform/afx/Dialog.h"

#include <cstdint>
#include <string>

class CAuxiliaryBttn;
class CLocatorDoc;
class ConsoleServices;
class CMapWordToOb;

class CAuxButtonFunctionDlg : public CDialog {
public:
    static constexpr UINT IDD = 1286;
    enum : UINT {
        IDC_BUTTON = 1546,
        IDC_LABEL = 1547,
        IDC_FUNCTION = 1548,
        IDC_SECOND_FUNCTION = 1574,
        IDC_LOG = 1551,
        IDC_DELETE = 217,
        IDC_PICTURE = 2515,
    };
    static constexpr int kButtons = 8;
    // Function list positions: "None", then functions 0 to 159, then the macros.
    static constexpr int kFirstMacroPosition = 161;
    static constexpr uint16_t kMacroCode = 512;

    enum OwnerKind : int { OwnerAuxSite = 0, OwnerDome = 1 };

    static const DialogTemplate& Template();

    explicit CAuxButtonFunctionDlg(ConsoleServices& services, CWnd* pParent = nullptr);

    BOOL OnInitDialog() override;
    void OnOK() override;
    void OnSelchangeButton();
    void OnDeleteButton();

    // The function list position that shows a stored function code, and back.
    static int FunctionPosition(uint16_t code);
    static uint16_t FunctionCode(int position);

    std::string m_strCaption;
    int m_nSiteNumber = 0;
    int m_nOwnerKind = OwnerAuxSite;
    int m_nButton = -1;

private:
    bool LookupOwner(int number);
    CAuxiliaryBttn* FindButton(int index) const;
    void ShowButton(int index);
    void FillButton(CAuxiliaryBttn& button, int index);
    void SaveButton(int index);
    void SaveDataFile();
    void MarkButton(int index, bool marked);
    void OnEdited() { m_bEdited = true; }

    ConsoleServices& m_services;
    CLocatorDoc* m_pDoc = nullptr;
    CMapWordToOb* m_pButtons = nullptr; // the owner's button map
    // Edits not saved yet; the dialog's own, so changes elsewhere keep the document's mark.
    bool m_bEdited = false;
};
