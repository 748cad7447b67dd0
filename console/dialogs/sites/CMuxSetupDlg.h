#pragma once
// The number of a monitor or multiplexer placed on a map, with a multiplexer's type (template
// 2522); in its macro form the macro and switcher camera of a camera site. The dialog only
// chooses: the opener reads the two indexes on OK and stores the result.

#include "platform/afx/Dialog.h"

#include <array>

class ConsoleServices;

class CMuxSetupDlg : public CDialog {
public:
    static constexpr UINT IDD = 2522;
    enum : UINT {
        IDC_NUMBER_LABEL = 1611,
        IDC_NUMBER = 1032,
        IDC_TYPE_LABEL = 1634,
        IDC_TYPE = 1082,
    };
    static constexpr int kNumbers = 64;
    static constexpr int kMacros = 999;
    // The multiplexer types by list position; a multiplexer keeps its position as its model.
    static constexpr int kTypes = 14;
    static const std::array<const char*, kTypes>& TypeNames();

    static const DialogTemplate& Template();

    explicit CMuxSetupDlg(ConsoleServices& services, CWnd* pParent = nullptr);

    BOOL OnInitDialog() override;
    void DoDataExchange(CDataExchange* pDX) override;
    void OnOK() override;
    void OnSelchangeNumber();

    // Set by the opener.
    int m_bMacroMode = 0;
    int m_bMultiplexer = 0; // number form: a multiplexer rather than a monitor
    int m_nInitialMacro = 0;
    // Results: the positions chosen in the two lists (-1: none). In the macro form the opener
    // sets m_nSecond beforehand; a value outside the list selects "None".
    int m_nNumber = -1;
    int m_nSecond = -1;

private:
    void FillNumbers();
    void FillMacros();

    ConsoleServices& m_services;
    int m_nShown = -1; // the choice in the first list before the last change
};
