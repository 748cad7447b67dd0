/*
 * Stands in for the person at the prompts. Construction installs the object as handler and
 * destruction puts the previous one back, so nested objects must end in reverse order. Answers are
 * queued beforehand and taken from the front as prompts arrive, and prompts are recorded or
 * counted for the test to inspect. An empty queue never blocks: it gives a default result.
 */
#include "platform/afx/ScriptedPrompts.h"

#include "platform/afx/Dialog.h"
#include "platform/afx/FileDialog.h"
#include "platform/afx/Menu.h"

namespace mor::afx {

ScriptedPrompts::ScriptedPrompts() : m_previous(SetPromptHandler(this)) {}

ScriptedPrompts::~ScriptedPrompts() {
    SetPromptHandler(m_previous);
}

void ScriptedPrompts::AnswerMessageBox(int answer) {
    m_answers.push_back(answer);
}

void ScriptedPrompts::AnswerModal(DialogScript script) {
    m_scripts.push_back(std::move(script));
}

void ScriptedPrompts::AnswerMenu(UINT id) {
    m_menuAnswers.push_back(id);
}

std::vector<std::string> ScriptedPrompts::Texts() const {
    std::vector<std::string> texts;
    for (const Shown& s : m_shown) {
        texts.push_back(s.text);
    }
    return texts;
}

int ScriptedPrompts::MessageBoxUtf8(const std::string& text, const std::string& caption, UINT type,
                                    CWnd*) {
    const int answer = MessageBox(text, caption, type);
    // MessageBox has just added its record on every path, so the last one belongs to this text.
    m_shown.back().utf8 = true;
    return answer;
}

int ScriptedPrompts::MessageBox(const std::string& text, const std::string& caption, UINT type) {
    int answer = IDOK;
    // Drops the icon and default-button bits, so MB_YESNO | MB_ICONQUESTION compares as MB_YESNO.
    UINT buttons = type & MB_TYPEMASK;
    if (buttons != MB_OK) {
        if (!m_answers.empty()) {
            answer = m_answers.front();
            m_answers.pop_front();
        } else {
            // Nobody scripted this question: the default button, as Enter would give.
            ++m_unanswered;
            switch (buttons) {
            case MB_YESNO:
            case MB_YESNOCANCEL:
                // MB_YESNO | MB_DEFBUTTON2 gives IDNO, plain MB_YESNO gives IDYES.
                answer = (type & MB_DEFBUTTON2) ? IDNO : IDYES;
                break;
            case MB_ABORTRETRYIGNORE:
                answer = IDABORT;
                break;
            case MB_RETRYCANCEL:
                answer = IDRETRY;
                break;
            default:
                answer = (type & MB_DEFBUTTON2) ? IDCANCEL : IDOK;
                break;
            }
        }
    }
    m_shown.push_back(Shown{text, caption, type, answer});
    return answer;
}

void ScriptedPrompts::MessageBeep(UINT type) {
    m_beeps.push_back(type);
}

std::optional<int> ScriptedPrompts::RunModal(CDialog& dialog) {
    // Recorded before the script is looked up, so a dialog that found none is listed too.
    m_dialogs.push_back(dialog.GetTemplateId());
    if (m_scripts.empty()) {
        ++m_unanswered;
        return IDCANCEL;
    }
    // Taken off the queue before it runs, so a dialog opened from within the script gets the next
    // script and not this one again.
    DialogScript script = std::move(m_scripts.front());
    m_scripts.pop_front();
    script(dialog);
    if (!dialog.IsModalEnded()) {
        // The script left the dialog open; a person would still be looking at it.
        ++m_unanswered;
        return IDCANCEL;
    }
    return dialog.GetModalResult();
}

std::optional<UINT> ScriptedPrompts::TrackPopupMenu(CMenu& menu, CPoint screenPoint) {
    // Only the menu's address is kept: it can be compared later, but not followed once the menu is
    // gone.
    m_menus.push_back({&menu, screenPoint});
    if (m_menuAnswers.empty()) {
        ++m_unanswered;
        return 0u;
    }
    // The answer is used up even if the menu turns it down below, and that case does not count as
    // unanswered.
    UINT id = m_menuAnswers.front();
    m_menuAnswers.pop_front();
    // A person cannot pick what is greyed out or missing.
    if (id == 0 || !menu.HasCommand(id) || (menu.GetMenuState(id, MF_BYCOMMAND) & MF_GRAYED)) {
        return 0u;
    }
    return id;
}

void ScriptedPrompts::AnswerPrintDialog(int answer) {
    m_printAnswers.push_back(answer);
}

int ScriptedPrompts::RunPrintDialog(CPrintDialog&) {
    ++m_printDialogs;
    // An empty queue is a normal case here: the dialog prints and m_unanswered stays as it is.
    if (m_printAnswers.empty()) {
        return IDOK;
    }
    int answer = m_printAnswers.front();
    m_printAnswers.pop_front();
    return answer;
}

void ScriptedPrompts::AnswerFileDialog(std::string path) {
    m_fileAnswers.push_back(std::move(path));
}

std::optional<std::string> ScriptedPrompts::RunFileDialog(CFileDialog& dialog) {
    // Without a path queued, a dialog script plays the dialog itself.
    if (m_fileAnswers.empty() && !m_scripts.empty()) {
        // The script stays queued at this point, because RunModal is what takes scripts off the
        // queue.
        return dialog.Browse();
    }
    if (m_fileAnswers.empty()) {
        ++m_unanswered;
        return std::nullopt;
    }
    std::string path = std::move(m_fileAnswers.front());
    m_fileAnswers.pop_front();
    // An empty path is a scripted Cancel, so it is not counted as unanswered.
    if (path.empty()) {
        return std::nullopt;
    }
    return path;
}

} // namespace mor::afx
