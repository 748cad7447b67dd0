#pragma once
// The prepared alarm response texts (template 2524): a slot list and the text of the chosen
// slot. Choosing another slot after typing asks "Save response?"; OK stores a typed text
// without asking. Each store saves the non-iconic data file at once.
//
// The dialog keeps its own record of a typed text: the document's modified mark belongs to
// the document's own changes, which must still be offered when the console closes.

#include "platform/afx/Dialog.h"

#include <functional>
#include <string>

class ConsoleServices;

class CAlarmResponsesDlg : public CDialog {
public:
    static constexpr UINT IDD = 2524;
    enum : UINT {
        IDC_RESPONSE_LIST = 1507,
        IDC_RESPONSE_LABEL = 1508,
        IDC_RESPONSE_TEXT = 1509,
    };
    static constexpr int kSlots = 32;

    static const DialogTemplate& Template();

    explicit CAlarmResponsesDlg(ConsoleServices& services, CWnd* pParent = nullptr);

    BOOL OnInitDialog() override;
    void OnOK() override;
    void DoDataExchange(CDataExchange* pDX) override;

    int m_nResponse = -1;
    // A click on the dialog itself: the live video window is enabled and takes the keys (the
    // operator steers the camera while he writes).
    std::function<void()> m_focusLiveVideo;

protected:
    void OnLButtonDown(UINT nFlags, CPoint point) override;

private:
    void OnSelectResponse();
    void OnTextChanged();
    void StoreResponse(int slot, const std::string& text);

    ConsoleServices& m_services;
    bool m_bTextChanged = false;
    bool m_bShowing = false; // the dialog itself is setting the text
};
