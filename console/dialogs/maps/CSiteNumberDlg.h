#pragma once
// Another number for a camera (template 1310): the camera numbers no camera uses yet, in
// ascending order. The text chosen is read on OK; empty when nothing was chosen.

#include "platform/afx/Dialog.h"

#include <string>

class ConsoleServices;
class CBaseCameraSite;

class CSiteNumberDlg : public CDialog {
public:
    static constexpr UINT IDD = 1310;
    enum : UINT { IDC_NUMBERS = 1592 };

    static const DialogTemplate& Template();

    explicit CSiteNumberDlg(ConsoleServices& services, CWnd* pParent = nullptr);

    BOOL OnInitDialog() override;
    void DoDataExchange(CDataExchange* pDX) override;

    std::string m_strNumber;

private:
    ConsoleServices& m_services;
};

// Renumber: the dialog for `camera`, then the camera filed and saved under the number chosen.
// True when it was renumbered.
bool RunRenumberDialog(ConsoleServices& services, CBaseCameraSite* camera, CWnd* parent);
