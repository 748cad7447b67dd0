/*
 * Stands in for the person at the prompts while a script runs. Boxes and file dialogs take their
 * answers from two first-in, first-out queues; a prompt with nothing queued goes through
 * SomeoneAnswers, which lets it pass on to Previous() or closes it. The first prompt closed that
 * way, or a box its queued answer does not fit, sets m_unanswered. From then on each prompt
 * handled here except the beep is closed at once and prints nothing, so the control cannot block
 * after the script has failed.
 */
#include "ScriptAnswers.h"

#include "platform/afx/Dialog.h"
#include "platform/afx/FileDialog.h"
#include "platform/afx/Menu.h"
#include "platform/afx/Wnd.h"
#include "platform/base/Cp1252.h"
#include "platform/base/Format.h"

#include <utility>

namespace {

// Read in both directions, by ParseAnswer (word to code) and AnswerName (code to word), so a word
// added here is parsed and printed alike; HasButton must then learn which boxes carry it.
constexpr std::pair<const char*, int> kAnswers[] = {
    {"OK", IDOK}, {"YES", IDYES}, {"NO", IDNO}, {"CANCEL", IDCANCEL}};

std::string AnswerName(int answer) {
    for (const auto& [name, value] : kAnswers) {
        if (value == answer) {
            return name;
        }
    }
    return std::to_string(answer);
}

// The mask drops the icon and default-button bits that share `type` with the button set. A retry
// box accepts Cancel alone, as kAnswers has no word for its other button, and a button set not
// listed here fits no answer.
bool HasButton(UINT type, int answer) {
    switch (type & MB_TYPEMASK) {
    case MB_OK:
        return answer == IDOK;
    case MB_OKCANCEL:
        return answer == IDOK || answer == IDCANCEL;
    case MB_YESNO:
        return answer == IDYES || answer == IDNO;
    case MB_YESNOCANCEL:
        return answer == IDYES || answer == IDNO || answer == IDCANCEL;
    case MB_RETRYCANCEL:
        return answer == IDCANCEL;
    default:
        return false;
    }
}

// What a close without a button answers: OK for a box of OK alone, else Cancel.
int ClosedAnswer(UINT type) {
    return (type & MB_TYPEMASK) == MB_OK ? IDOK : IDCANCEL;
}

// A window's title as the script's UTF-8.
std::string TitleOf(const CWnd& window) {
    return mor::Cp1252ToUtf8(window.GetWindowText());
}

// A pop-up menu by its items.
std::string ItemsOf(const CMenu& menu) {
    std::string items;
    // Items without text, such as separators, are skipped, so the list has no empty places between
    // its commas.
    for (UINT i = 0; i < menu.GetMenuItemCount(); ++i) {
        const std::string item = menu.GetMenuString(i, MF_BYPOSITION);
        if (!item.empty()) {
            items += (items.empty() ? "" : ", ") + mor::Cp1252ToUtf8(item);
        }
    }
    return items;
}

} // namespace

// SetPromptHandler returns the handler it replaces, null when there was none. `output` is kept by
// reference and must outlive this object.
ScriptAnswers::ScriptAnswers(Output& output, Unqueued unqueued)
    : m_output(output), m_unqueued(unqueued), m_previous(mor::afx::SetPromptHandler(this)) {}

ScriptAnswers::~ScriptAnswers() {
    // Puts back what the constructor found, so handlers installed on top of one another must be
    // destroyed in reverse order.
    mor::afx::SetPromptHandler(m_previous);
}

void ScriptAnswers::QueueFile(std::string path) {
    m_files.push_back(std::move(path));
}

void ScriptAnswers::QueueBox(int answer) {
    m_boxes.push_back(answer);
}

std::optional<int> ScriptAnswers::ParseAnswer(const std::string& word) {
    for (const auto& [name, answer] : kAnswers) {
        if (mor::EqualsNoCase(word, name)) {
            return answer;
        }
    }
    return std::nullopt;
}

// Only the copy that is matched and printed is converted; the handler before gets the text in its
// own code page.
int ScriptAnswers::MessageBox(const std::string& text, const std::string& caption, UINT type) {
    // A box's text is the system's code page 1252 (a unit's name in it too); the script's lines
    // are UTF-8.
    return Box(mor::Cp1252ToUtf8(text), type,
               [&] { return Previous().MessageBox(text, caption, type); });
}

int ScriptAnswers::MessageBoxUtf8(const std::string& text, const std::string& caption, UINT type,
                                  CWnd* owner) {
    return Box(text, type, [&] { return Previous().MessageBoxUtf8(text, caption, type, owner); });
}

// A queued answer goes to the next box, which must have it as a button (a queued OK fits a box
// of OK alone). A box it does not fit would wait for a person the script never has.
int ScriptAnswers::Box(const std::string& text, UINT type, const std::function<int()>& passOn) {
    // Tested before the queue, so boxes raised after the stop use up no answers.
    if (m_unanswered) {
        return ClosedAnswer(type);
    }
    if (m_boxes.empty()) {
        return SomeoneAnswers("box", text) ? passOn() : ClosedAnswer(type);
    }
    // The answer that does not fit stays in the queue and is named in the reason. A queued YES
    // meeting a box of OK alone, for example, sets m_unanswered and returns IDOK, the close of
    // such a box.
    if (!HasButton(type, m_boxes.front())) {
        m_unanswered =
            "the box \"" + text + "\" has no button for the answer " + AnswerName(m_boxes.front());
        m_output("box closed unanswered: " + text);
        return ClosedAnswer(type);
    }
    const int answer = m_boxes.front();
    m_boxes.pop_front();
    m_output("box answered " + AnswerName(answer) + ": " + text);
    return answer;
}

void ScriptAnswers::MessageBeep(UINT type) {
    Previous().MessageBeep(type);
}

std::optional<int> ScriptAnswers::RunModal(CDialog& dialog) {
    if (m_unanswered || !SomeoneAnswers("dialog", TitleOf(dialog))) {
        return IDCANCEL;
    }
    return Previous().RunModal(dialog);
}

// Zero is the menu's result for no item chosen, so a closed menu carries out no command.
std::optional<UINT> ScriptAnswers::TrackPopupMenu(CMenu& menu, CPoint screenPoint) {
    if (m_unanswered || !SomeoneAnswers("pop-up menu", ItemsOf(menu))) {
        return 0u;
    }
    return Previous().TrackPopupMenu(menu, screenPoint);
}

int ScriptAnswers::RunPrintDialog(CPrintDialog& dialog) {
    if (m_unanswered || !SomeoneAnswers("print dialog", "Print")) {
        return IDCANCEL;
    }
    return Previous().RunPrintDialog(dialog);
}

std::optional<std::string> ScriptAnswers::RunFileDialog(CFileDialog& dialog) {
    if (m_unanswered) {
        return std::nullopt;
    }
    // The title serves only to name the dialog if it has to be closed; a dialog without one goes
    // by its kind.
    if (m_files.empty()) {
        const std::string title = !dialog.m_strTitle.empty() ? dialog.m_strTitle
                                  : dialog.m_bOpenFileDialog ? "Open"
                                                             : "Save As";
        if (!SomeoneAnswers("file dialog", mor::Cp1252ToUtf8(title))) {
            return std::nullopt;
        }
        return Previous().RunFileDialog(dialog);
    }
    std::string path = std::move(m_files.front());
    m_files.pop_front();
    m_output(path.empty() ? std::string("file dialog cancelled") : "file dialog answered " + path);
    // A queued empty path is an answer like any other: the dialog is cancelled, but m_unanswered
    // stays unset and the script goes on.
    if (path.empty()) {
        return std::nullopt;
    }
    return path;
}

bool ScriptAnswers::MayRunModalForm(CWnd& form) {
    return !m_unanswered && SomeoneAnswers("form", TitleOf(form)) &&
           Previous().MayRunModalForm(form);
}

// A handler installed before counts as someone who answers, even under AreClosed. Callers test
// m_unanswered first, so the reason stored here is never overwritten by a later prompt's.
bool ScriptAnswers::SomeoneAnswers(const std::string& kind, const std::string& name) {
    if (m_previous != nullptr || m_unqueued == Unqueued::GoToAPerson) {
        return true;
    }
    m_unanswered = mor::Format("the %s \"%s\" waits for an answer that nobody can give on the "
                               "offscreen platform",
                               kind.c_str(), name.c_str());
    m_output(kind + " closed unanswered: " + name);
    return false;
}

mor::afx::PromptHandler& ScriptAnswers::Previous() {
    // The real prompts when nothing was installed before.
    if (m_previous) {
        return *m_previous;
    }
    // Prompts() gives the installed handler, so this one steps aside for a moment to reach the
    // real one. It is back in place before the real prompt is shown, and prompts raised while that
    // is open still come here.
    mor::afx::SetPromptHandler(nullptr);
    mor::afx::PromptHandler& real = mor::afx::Prompts();
    mor::afx::SetPromptHandler(this);
    return real;
}
