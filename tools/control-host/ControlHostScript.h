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

    // A command of the script: its name, the words after it, what it does.
    struct Command {
        const char* name;
        const char* words;
        const char* does;
    };
    // Every command the script takes, in the order the help lists them.
    static std::span<const Command> Commands();
    // The commands one a line, how values are written, and an example script.
    static std::string Help();

    ControlHostScript(CControlHostWnd& host, Output output);
    ~ControlHostScript();

    // A line the script could not read (an unknown command, missing or bad words), by its
    // number from 1, with what was wrong.
    struct UnreadLine {
        int number = 0;
        std::string problem;
    };

    // Runs every line; returns how many commands could not be read or carried out.
    int Run(std::string_view script);
    bool RunLine(std::string_view line);

    // What Run found: the lines it could not read, and the line after which a close (SIGTERM,
    // SIGINT) stopped the script before its end (0: it was not stopped).
    const std::vector<UnreadLine>& UnreadLines() const { return m_unreadLines; }
    int CutShortAfter() const { return m_cutShortAfter.value_or(0); }

private:
    struct Hosted {
        UINT id = 0;
        std::unique_ptr<CWnd> wnd;
        std::shared_ptr<mor::com::IDispatch> dispatch;
    };

    class Answers;

    bool Create(std::string_view rest);
    bool Answer(const std::string& kind, std::string_view value);
    bool Cells(const std::string& name, Hosted& hosted);
    Hosted* Find(const std::string& name);
    bool Fail(const std::string& text);
    // Fail for a line that cannot be read, as against one the control refused.
    bool Unreadable(const std::string& text);

    CControlHostWnd& m_host;
    Output m_output;
    std::map<std::string, Hosted> m_controls;
    UINT m_nextId = 1001;
    // Installed over the prompts at the first "answer" while the script lives.
    std::unique_ptr<Answers> m_answers;
    std::optional<std::string> m_lineUnreadable;
    std::vector<UnreadLine> m_unreadLines;
    std::optional<int> m_cutShortAfter;
};
