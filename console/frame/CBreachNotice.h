#pragma once
// The "Serial Link Breach!" notice of the serial watchdog: a small window with an OK button
// that stands beside the console's other windows without holding them, as the system-modal
// box did. The main frame owns it and shows it when the link reports a breach; it ends when
// the operator presses OK, or when the view timer finds the link back. It is ended by its own
// handle, never by asking which window is active, so a dialog the operator has open at the
// time is not touched. It is a box as any other: it waits for its turn while another box
// stands or a menu is open, and while it stands the idle pass waits.

#include "platform/afx/BoxTurn.h"
#include "platform/afx/Dialog.h"

#include <functional>
#include <memory>

class CBreachNotice : public CDialog {
public:
    static constexpr const char* kText = "Serial Link Breach!";
    static constexpr UINT IDC_TEXT = 0xFFFF;

    static const DialogTemplate& Template();

    // `ended` gets the result when the notice ends: IDOK (or IDCANCEL) from the operator, 0
    // when the link came back.
    explicit CBreachNotice(std::function<void(int)> ended);

    // Shows the notice, or has it shown when its turn comes; nothing when it is up or waits
    // already. FALSE when it cannot be made.
    BOOL Show(CWnd* pParent);
    // Up, or waiting for its turn.
    bool IsShown() const { return m_bShown; }
    // Ends the notice with `result` (one still waiting never shows); nothing when it is not
    // shown.
    void End(int result);

    void OnOK() override { End(IDOK); }
    void OnCancel() override { End(IDCANCEL); }

private:
    std::function<void(int)> m_ended;
    bool m_bShown = false;
    // Held while the notice waits for its turn: the turn finds it gone once the notice ended.
    std::shared_ptr<int> m_turn;
    std::unique_ptr<mor::afx::NoticeRun> m_run;
};
