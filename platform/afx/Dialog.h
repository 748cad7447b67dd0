#pragma once
// Dialogs built from a template (DialogTemplate: data beside the dialog's class). DoModal runs
// one modally (or hands it to a test's script through the prompt interface); Create makes a
// modeless one. IDOK and IDCANCEL reach the virtual OnOK and OnCancel; Enter presses the focused
// push button or the default one, Escape cancels.

#include "platform/afx/DialogTemplate.h"
#include "platform/afx/Wnd.h"

class CDataExchange;

class CDialog : public CWnd {
public:
    explicit CDialog(const DialogTemplate& dialogTemplate, CWnd* pParentWnd = nullptr);
    ~CDialog() override;

    // IDOK, IDCANCEL or what EndDialog was given; -1 when the dialog cannot be made.
    virtual int DoModal();
    // A modal dialog or window of the application is up (a scripted one too).
    static bool AnyModalRunning();
    // Modeless.
    using CWnd::Create; // the window's own creation stays callable
    virtual BOOL Create(CWnd* pParentWnd = nullptr);
    void EndDialog(int nResult);

    virtual BOOL OnInitDialog();
    virtual void OnOK();
    virtual void OnCancel();
    // Moves data between controls and members; FALSE when a value failed validation (the
    // failing control then has the focus).
    BOOL UpdateData(BOOL bSaveAndValidate = TRUE);
    virtual void DoDataExchange(CDataExchange* pDX);

    void NextDlgCtrl();
    void PrevDlgCtrl();
    void SetDefID(UINT nID) { m_nDefID = nID; }
    DWORD GetDefID() const;
    void MapDialogRect(CRect* pRect) const;

    UINT GetTemplateId() const { return m_pTemplate->id; }
    const DialogTemplate& GetTemplate() const { return *m_pTemplate; }
    bool IsModal() const { return m_bModal; }
    bool IsModalEnded() const { return m_bEnded; }
    int GetModalResult() const { return m_nResult; }

    CWnd* m_pParentWnd;

    void OnKeyDown(UINT nChar, UINT nRepCnt, UINT nFlags) override;
    void OnClose() override;

protected:
    // Builds the window and its controls; a child one for dialog bars and property pages.
    BOOL CreateFromTemplate(CWnd* pParent, bool child);
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

private:
    const DialogTemplate* m_pTemplate;
    bool m_bModal = false;
    bool m_bEnded = false;
    int m_nResult = 0;
    UINT m_nDefID = 0;
};
