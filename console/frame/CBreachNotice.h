#pragma once
// The "Serial Link Breach!" notice of the serial watchdog: a small window with an OK button
// that stands beside the console's other windows without holding them, as the system-modal
// box did. The main frame owns it and shows it when the link reports a breach; it ends when
// the operator presses OK, or when the view timer finds the link back. It is ended by its own
// handle, never by asking which window is active, so a dialog the operator has open at the
// time is not touched.

#include "platform/afx/Dialog.h"

#include <functional>

class CBreachNotice : public CDialog {
public:
    static constexpr const char* kText = "Serial Link Breach!";
    static constexpr UINT IDC_TEXT = 0xFFFF;

    static const DialogTemplate& Template();

    // `ended` gets the result when the notice ends: IDOK (or IDCANCEL) from the operator, 0
    // when the link came back.
    explicit CBreachNotice(std::function<void(int)> ended);

    // Shows the notice; nothing when it shows already. FALSE when it cannot be made.
    BOOL Show(CWnd* pParent);
    bool IsShown() const { return m_bShown; }
    // Ends the notice with `result`; nothing when it is not shown.
    void End(int result);

    void OnOK() override { End(IDOK); }
    void OnCancel() override { End(IDCANCEL); }

private:
    std::function<void(int)> m_ended;
    bool m_bShown = false;
};
