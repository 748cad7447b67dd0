#pragma once
// Answers the framework's prompts from a script while it lives: message boxes get queued answers
// and their texts are recorded, modal dialogs run a queued script (it receives the dialog after
// OnInitDialog, fills its controls through the normal wrappers and presses a button), pop-up
// menus pick a queued command. Restores the previous handler when it goes.

#include "platform/afx/Prompts.h"

#include <deque>
#include <functional>
#include <string>
#include <vector>

namespace mor::afx {

class ScriptedPrompts : public PromptHandler {
public:
    ScriptedPrompts();
    ~ScriptedPrompts() override;
    ScriptedPrompts(const ScriptedPrompts&) = delete;
    ScriptedPrompts& operator=(const ScriptedPrompts&) = delete;

    struct Shown {
        std::string text;
        std::string caption;
        UINT type = 0;
        int answer = 0;
        // The text came in UTF-8 (MessageBoxUtf8), not in the system's code page.
        bool utf8 = false;
    };
    using DialogScript = std::function<void(CDialog&)>;

    // The answer to the next box that asks a question; plain MB_OK boxes answer IDOK by
    // themselves and take nothing from the queue.
    void AnswerMessageBox(int answer);
    // The script for the next modal dialog.
    void AnswerModal(DialogScript script);
    // The command the next pop-up menu picks (0: none).
    void AnswerMenu(UINT id);
    // The answer of the next print dialog; without one it prints on the default printer.
    void AnswerPrintDialog(int answer);
    int PrintDialogs() const { return m_printDialogs; }
    // The path the next file dialog returns ("" cancels); without one a queued dialog script
    // plays the file dialog itself, and without that it is cancelled.
    void AnswerFileDialog(std::string path);

    const std::vector<Shown>& Messages() const { return m_shown; }
    std::vector<std::string> Texts() const;
    const std::vector<UINT>& Beeps() const { return m_beeps; }
    // Template numbers of the modal dialogs run, in order.
    const std::vector<UINT>& Dialogs() const { return m_dialogs; }
    // The pop-up menus tracked, in order, with the screen point each was shown at.
    struct TrackedMenu {
        const CMenu* menu = nullptr;
        CPoint at;
    };
    const std::vector<TrackedMenu>& Menus() const { return m_menus; }
    // Prompts that found no answer queued (answered with the default button / Cancel).
    int Unanswered() const { return m_unanswered; }

    int MessageBox(const std::string& text, const std::string& caption, UINT type) override;
    // Recorded as it is, in UTF-8, and marked so.
    int MessageBoxUtf8(const std::string& text, const std::string& caption, UINT type,
                       CWnd* = nullptr) override;
    void MessageBeep(UINT type) override;
    std::optional<int> RunModal(CDialog& dialog) override;
    std::optional<UINT> TrackPopupMenu(CMenu& menu, CPoint screenPoint) override;
    int RunPrintDialog(CPrintDialog& dialog) override;
    std::optional<std::string> RunFileDialog(CFileDialog& dialog) override;

private:
    PromptHandler* m_previous = nullptr;
    std::deque<int> m_answers;
    std::deque<DialogScript> m_scripts;
    std::deque<UINT> m_menuAnswers;
    std::deque<int> m_printAnswers;
    int m_printDialogs = 0;
    std::deque<std::string> m_fileAnswers;
    std::vector<Shown> m_shown;
    std::vector<UINT> m_beeps;
    std::vector<UINT> m_dialogs;
    std::vector<TrackedMenu> m_menus;
    int m_unanswered = 0;
};

} // namespace mor::afx
