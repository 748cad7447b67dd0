#pragma once
// The login box at start-up (template 1146): a small window without caption over the title
// picture, its OK and Cancel hidden, so that Enter goes on and Escape cancels. What it does is
// CLoginBox's.

#include "console/dialogs/login/CLoginBox.h"
#include "platform/afx/GdiObjects.h"

class CNamePasswordDlg : public CLoginBox {
public:
    static constexpr UINT kTemplateId = 1146;
    enum : UINT { IDC_LABEL = 1502 };

    static const DialogTemplate& Template();

    explicit CNamePasswordDlg(ConsoleServices& services, CWnd* pParent = nullptr);

    BOOL OnInitDialog() override;

private:
    CFont m_Font; // the label's
};
