#pragma once
// Runs a control host script, one command a line ("#" starts a comment). The commands, each with
// its words and what it does, are the table Commands(); `control-host --help` prints it (Help()).
//
// Values are written as in a bag file ("I2 12", "BSTR \"text\"", "BOOL True", "BYTES 01 02"),
// byte arrays also as "UI1() 01 02", or, shorter, as Basic literals (12, -70000, 2.5, True,
// "text"). Each command prints what happened; events and property-changed notices print as they
// arrive ("event v.Name(args)", "notice v.Name"), byte arrays whole, and every refused call
// prints its error number and text.
//
// A script is UTF-8, and so is the text it gives and prints: a container's text.

#include "CControlHostWnd.h"
#include "ScriptAnswers.h"

#include "platform/afx/Wnd.h"
#include "platform/com/Dispatch.h"

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

class ControlHostScript {
public:
    using Output = std::function<void(const std::string& line)>;

    // A command of the script: its name, the words after it, what it does, and how many words
    // it takes (kRestOfLine: it reads the rest of the line itself).
    static constexpr int kRestOfLine = -1;
    struct Command {
        const char* name;
        const char* words;
        const char* does;
        int wordCount;
    };
    // Every command the script takes, in the order the help lists them.
    static std::span<const Command> Commands();
    // The commands one a line, how values are written, and an example script.
    static std::string Help();

    // A real prompt with no answer queued goes to a person (a display, a test that answers
    // it), or, where nobody can answer it, is closed and ends the script (ScriptAnswers).
    ControlHostScript(CControlHostWnd& host, Output output,
                      ScriptAnswers::Unqueued unqueued = ScriptAnswers::Unqueued::GoToAPerson);
    ~ControlHostScript();

    // A line of the script by its number from 1, with what was wrong with it.
    struct LineProblem {
        int number = 0;
        std::string problem;
    };

    // Runs every line; returns how many commands could not be read or carried out. A box that
    // the answer the script queued does not fit, or that nobody can answer (ScriptAnswers),
    // ends the script at its line.
    int Run(std::string_view script);
    bool RunLine(std::string_view line);

    // What Run found: the lines it could not read (an unknown command, missing, extra or bad
    // words); its script errors, lines it could not carry out (a control that could not be
    // made or was never made, a member the control lacks, a box closed unanswered, a host
    // step that failed) as against a call the control refused; and the line after
    // which a close (SIGTERM, SIGINT) stopped the script before its end (0: it was not).
    const std::vector<LineProblem>& UnreadLines() const { return m_unreadLines; }
    const std::vector<LineProblem>& ScriptErrors() const { return m_scriptErrors; }
    int CutShortAfter() const { return m_cutShortAfter.value_or(0); }
    // The box (or dialog, menu, form) closed unanswered, once one was: the queued answer did
    // not fit it, or nobody could answer it. The script stops at its line.
    std::optional<std::string> UnansweredBox() const;

private:
    struct Hosted {
        UINT id = 0;
        std::unique_ptr<CWnd> wnd;
        std::shared_ptr<mor::com::IDispatch> dispatch;
    };

    bool Create(std::string_view rest);
    bool Answer(const std::string& kind, std::string_view value);
    bool Cells(const std::string& name, Hosted& hosted);
    Hosted* Find(const std::string& name);
    // A line that did not do what it says: the control refused it (Fail: output alone), it
    // cannot be read (Unreadable), or the host could not carry it out (ScriptError).
    bool Fail(const std::string& text);
    bool Unreadable(const std::string& text);
    bool ScriptError(const std::string& text);
    // A call's error: a member the control lacks (438) is the script's error, any other the
    // control's refusal.
    bool CallFailed(const std::string& text, const mor::com::DispError& error);

    CControlHostWnd& m_host;
    Output m_output;
    std::map<std::string, Hosted> m_controls;
    UINT m_nextId = 1001;
    // Over the prompts while the script lives.
    std::unique_ptr<ScriptAnswers> m_answers;
    std::optional<std::string> m_lineUnreadable;
    std::optional<std::string> m_lineError;
    std::vector<LineProblem> m_unreadLines;
    std::vector<LineProblem> m_scriptErrors;
    std::optional<int> m_cutShortAfter;
};
