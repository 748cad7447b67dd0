#pragma once
// The login box of the top bar's login button and of the identity check (template 141): a small
// captioned box with a Cancel button; Enter goes on through its hidden OK. The opener sets
// m_strMode to kIdCheck for the identity check. What it does is CLoginBox's.

#include "console/dialogs/login/CLoginBox.h"

class CLoginDlg : public CLoginBox {
public:
    static constexpr UINT kTemplateId = 141;
    enum : UINT { IDC_LABEL = 1512 };

    static const DialogTemplate& Template();

    explicit CLoginDlg(ConsoleServices& services, CWnd* pParent = nullptr);
};
