#pragma once
// What a control host script answers for the prompts the control raises: the answers it
// queued go to the next file dialogs and message boxes; a prompt with none queued goes on to
// the handler that was there before, or to the real one when a person can answer it. When
// nobody can (the program on the offscreen platform), and for a box the queued answer does not
// fit, the prompt is closed as a close without a button closes it, named, and the script
// stops: so is every prompt after it. Installed over the prompts while it lives.

#include "platform/afx/Prompts.h"

#include <deque>
#include <functional>
#include <optional>
#include <string>

class ScriptAnswers : public mor::afx::PromptHandler {
public:
    using Output = std::function<void(const std::string& line)>;

    // Who gets a real prompt the script queued no answer for.
    enum class Unqueued { GoToAPerson, AreClosed };

    ScriptAnswers(Output& output, Unqueued unqueued);
    ~ScriptAnswers() override;
    ScriptAnswers(const ScriptAnswers&) = delete;
    ScriptAnswers& operator=(const ScriptAnswers&) = delete;

    // An empty path cancels.
    void QueueFile(std::string path);
    void QueueBox(int answer);
    // IDOK, IDYES, IDNO or IDCANCEL by its name (any case).
    static std::optional<int> ParseAnswer(const std::string& word);

    // The first prompt closed unanswered (one the queued answer did not fit, or one nobody
    // could answer), with why: the script stops at its line.
    const std::optional<std::string>& Unanswered() const { return m_unanswered; }

    int MessageBox(const std::string& text, const std::string& caption, UINT type) override;
    int MessageBoxUtf8(const std::string& text, const std::string& caption, UINT type,
                       CWnd* owner) override;
    void MessageBeep(UINT type) override;
    std::optional<int> RunModal(CDialog& dialog) override;
    std::optional<UINT> TrackPopupMenu(CMenu& menu, CPoint screenPoint) override;
    int RunPrintDialog(CPrintDialog& dialog) override;
    std::optional<std::string> RunFileDialog(CFileDialog& dialog) override;
    bool MayRunModalForm(CWnd& form) override;

private:
    // A box's text in UTF-8; `passOn` shows it through the handler before, unanswered.
    int Box(const std::string& text, UINT type, const std::function<int()>& passOn);
    // Whether a prompt with nothing queued for it can go on (to the handler before, or the real
    // one on a display); if not it is closed, named by its kind and its text or title, and the
    // script stops.
    bool SomeoneAnswers(const std::string& kind, const std::string& name);
    mor::afx::PromptHandler& Previous();

    Output& m_output;
    Unqueued m_unqueued;
    mor::afx::PromptHandler* m_previous = nullptr;
    std::deque<std::string> m_files;
    std::deque<int> m_boxes;
    std::optional<std::string> m_unanswered;
};
