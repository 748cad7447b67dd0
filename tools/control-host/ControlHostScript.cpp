/*
 * Runs a script against the host window, one line at a time, and reports through m_output. Run
 * cuts the text into lines, and RunLine looks the first word up in kCommands, rejects surplus
 * words and carries the command out. Controls are kept by name from create to destroy, and
 * commands on an existing one get it through Find. A failed line returns false and may leave a
 * reason, which Run files with the line's number. A request to close or a message box without an
 * answer ends the script early.
 */
#include "ControlHostScript.h"

#include "ScriptAnswers.h"
#include "ScriptValues.h"

#include "platform/afx/WinApp.h"
#include "platform/afx/WindowRows.h"
#include "platform/base/Cp1252.h"
#include "platform/base/Format.h"
#include "platform/com/ClassRegistry.h"
#include "platform/com/Control.h"
#include "platform/com/PropertyBag.h"
#include "readerctl/core/CellProbe.h"

#include <algorithm>
#include <charconv>
#include <chrono>
#include <filesystem>
#include <functional>
#include <iterator>
#include <optional>
#include <thread>
#include <vector>

using mor::com::DispError;
using mor::com::DISPID;
using mor::com::DispStatus;
using mor::com::PropertyBag;
using mor::com::Variant;

namespace {

// Words of a command line; a word in double quotes may hold spaces.
class Words {
public:
    // Keeps a view and no copy, so the text must outlive this object.
    explicit Words(std::string_view line) : m_line(line) {}

    // Returns the next word without its quotes, or an empty string at the end of the line, which
    // callers take as a missing word. A quote counts only at the start of a word: "my file.bag" in
    // quotes is one word, while a quote further in is an ordinary character.
    std::string Next() {
        SkipSpaces();
        std::string word;
        if (m_pos < m_line.size() && m_line[m_pos] == '"') {
            ++m_pos;
            while (m_pos < m_line.size() && m_line[m_pos] != '"') {
                word += m_line[m_pos++];
            }
            // Steps over the closing quote. If the line ended without one, m_pos is now one past
            // the end of the line, so other code must compare with < and not with !=.
            ++m_pos;
            return word;
        }
        while (m_pos < m_line.size() && m_line[m_pos] != ' ' && m_line[m_pos] != '\t') {
            word += m_line[m_pos++];
        }
        return word;
    }
    // The rest of the line, spaces around it dropped.
    std::string_view Rest() {
        SkipSpaces();
        // substr throws when its start lies beyond the end, which an unclosed quote can cause,
        // hence the min.
        std::string_view rest = m_line.substr(std::min(m_pos, m_line.size()));
        while (!rest.empty() && (rest.back() == ' ' || rest.back() == '\t')) {
            rest.remove_suffix(1);
        }
        // The line is now used up: a later Next gives an empty word.
        m_pos = m_line.size();
        return rest;
    }

private:
    void SkipSpaces() {
        while (m_pos < m_line.size() && (m_line[m_pos] == ' ' || m_line[m_pos] == '\t')) {
            ++m_pos;
        }
    }
    std::string_view m_line;
    std::size_t m_pos = 0;
};

// True only if the entire text is one number that fits: "12" passes, while "12x", " 12", "+12" and
// an overflowing number fail. A minus sign is accepted, so callers check the range themselves.
// After a failure out may still have changed ("12x" leaves 12 in it), so use it only when the
// result is true. A 0x prefix is not understood even with base 16; the caller removes it.
bool ParseWhole(std::string_view text, long long& out, int base = 10) {
    if (text.empty()) {
        return false;
    }
    auto [ptr, ec] = std::from_chars(text.data(), text.data() + text.size(), out, base);
    return ec == std::errc() && ptr == text.data() + text.size();
}

std::string ErrorText(const DispError& error) {
    return mor::Format("error %ld: %s", error.number, error.description.c_str());
}

// A refused call for its arguments says what the member takes: "Custom takes 3 arguments
// (Command, Param1, Param2)".
std::string ArgumentsTaken(const std::shared_ptr<mor::com::IDispatch>& dispatch, DISPID id,
                           const DispError& error) {
    // Other errors have nothing to do with the argument list. The empty text lets callers append
    // the result without a test.
    if (error.number != mor::com::kErrArgumentNotOptional &&
        error.number != mor::com::kErrWrongArgumentCount) {
        return "";
    }
    auto control = mor::com::QueryInterface<mor::com::IControl>(dispatch);
    if (!control) {
        return "";
    }
    for (const mor::com::MemberInfo& member : control->Members()) {
        if (member.id != id) {
            continue;
        }
        // Optional parameters get a question mark and lower the required count. For a member M
        // with A, B and an optional C, required is 2 and all is 3, so the text becomes "; M takes
        // 2 to 3 arguments (A, B, C?)". A member without parameters gives "takes 0 arguments" and
        // no brackets.
        std::size_t required = 0;
        std::string names;
        for (const mor::com::ParamInfo& param : member.params) {
            required += param.optional ? 0 : 1;
            names += (names.empty() ? "" : ", ") + param.name + (param.optional ? "?" : "");
        }
        const std::size_t all = member.params.size();
        std::string count =
            required == all ? std::to_string(all) : mor::Format("%zu to %zu", required, all);
        return mor::Format("; %s takes %s argument%s%s", member.name.c_str(), count.c_str(),
                           all == 1 ? "" : "s", names.empty() ? "" : (" (" + names + ")").c_str());
    }
    return "";
}

// The first word after those the command takes, if any.
std::optional<std::string> ExtraWord(std::string_view line, const ControlHostScript::Command& c) {
    // These commands have no fixed number of words, so there is no surplus to find here; their own
    // code deals with the whole rest.
    if (c.wordCount == ControlHostScript::kRestOfLine) {
        return std::nullopt;
    }
    Words words(line);
    // Skips the command itself, then the words it takes. In "mode v design now" the count is 2, so
    // "v" and "design" are skipped and "now" is returned. Using the same splitter as RunLine makes
    // a quoted path with spaces count as one word here too.
    words.Next();
    for (int i = 0; i < c.wordCount; ++i) {
        words.Next();
    }
    const std::string_view rest = words.Rest();
    if (rest.empty()) {
        return std::nullopt;
    }
    return Words(rest).Next();
}

// The script's splitting of call arguments: " | " between them.
std::vector<std::string_view> SplitArguments(std::string_view text) {
    std::vector<std::string_view> parts;
    // An empty text gives no parts at all, which is how a call without arguments arrives. "1 | 2"
    // gives "1" and "2"; the 3 added to bar is the length of the separator.
    while (!text.empty()) {
        const std::size_t bar = text.find(" | ");
        parts.push_back(text.substr(0, bar));
        text = bar == std::string_view::npos ? std::string_view() : text.substr(bar + 3);
    }
    return parts;
}

// Whether the host was asked to close (SIGTERM, SIGINT): the script stops where it is.
bool Closing() {
    const CWinApp* app = AfxGetApp();
    return app != nullptr && (app->ClosePending() || app->QuitPosted());
}

// Processes messages (timers tick, the mouse is taken) until `done` or `ms` have passed, or the
// host is closing; whether `done` came.
bool PumpUntil(long long ms, const std::function<bool()>& done) {
    // A steady clock keeps the limit right when the system time is changed during the wait.
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    for (;;) {
        AfxPumpPendingMessages();
        // The test comes after the messages and before the deadline, so even a wait of 0 ms
        // processes messages once and tests once. If done comes true together with a close, the
        // result is still true.
        if (done()) {
            return true;
        }
        if (Closing() || std::chrono::steady_clock::now() >= end) {
            return false;
        }
        // Gives the processor away between rounds; without it the loop would keep one core busy
        // for the whole wait.
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
}

} // namespace

namespace {

// Feeds the help text, the lookup in RunLine and the check for surplus words. The number at the
// end counts the words after the command's name, quoted ones as one; kRestOfLine switches the
// check off. A new command needs a row here and a branch in RunLine, and one that works on an
// existing control also a place in kControlCommands.
const ControlHostScript::Command kCommands[] = {
    {"register", "{CLSID} ProgID Library.dll", "registers a library's class, as its setup does", 3},
    {"create", "NAME CLASS [design|run] [bag FILE] [at X Y W H]",
     "creates a control by class identifier or ProgID", ControlHostScript::kRestOfLine},
    {"mode", "NAME design|run", "the container switches the control's mode", 2},
    {"members", "NAME", "lists its members (id, kind, type, name) and events", 1},
    {"get", "NAME MEMBER", "reads a property (MEMBER: a name or a dispatch id, 0x68030001)", 2},
    {"put", "NAME MEMBER VALUE", "sets a property", ControlHostScript::kRestOfLine},
    {"putref", "NAME MEMBER VALUE", "sets a property by reference", ControlHostScript::kRestOfLine},
    {"call", "NAME MEMBER [ARG | ARG ...]", "calls a method, every argument by reference",
     ControlHostScript::kRestOfLine},
    {"save", "NAME FILE", "saves its state (WriteProperties) to a bag file", 2},
    {"cells", "NAME", "its place, then its cells: \"cell N camera C at X Y W H screen SX SY\"", 1},
    {"destroy", "NAME", "destroys the control", 1},
    {"wait", "MS", "processes messages that long (timers tick)", 1},
    {"waitfile", "FILE MS", "processes messages until FILE exists, at most MS", 2},
    {"size", "W H", "sizes the host window (420 x 340 at first)", 2},
    {"screenshot", "FILE", "saves the host window as a PNG picture", 1},
    {"rows", "TITLE",
     "prints the rows of the grid or list of the window with that title, or the texts on its "
     "pictures",
     ControlHostScript::kRestOfLine},
    {"controls", "TITLE", "prints each control of that window with its screen rectangle",
     ControlHostScript::kRestOfLine},
    {"answer", "file PATH|cancel or box OK|YES|NO|CANCEL",
     "answers the next file dialog, or the next message box, which must have that button",
     ControlHostScript::kRestOfLine},
    {"echo", "TEXT", "prints TEXT", ControlHostScript::kRestOfLine},
};

// Plays a recorded file written by "sample-recording --folder rec --cameras 16". The window
// takes the size the control lays its sixteen cells out in (362 x 327), and the control fills it.
constexpr const char* kExample =
    "register {6C2ADAE4-205D-4C79-A9EC-7A0B02F042A7} Trevicon.Vidmora Trevicon.dll\n"
    "size 362 327\n"
    "create v Trevicon.Vidmora\n"
    "call v OpenFile \"rec/sample.raw\"\n"
    "call v Play\n"
    "wait 3000\n"
    "cells v\n"
    "screenshot playing.png\n"
    "destroy v\n";

} // namespace

std::span<const ControlHostScript::Command> ControlHostScript::Commands() {
    return kCommands;
}

std::string ControlHostScript::Help() {
    std::string text = "Script commands, one a line (# starts a comment):\n";
    for (const Command& command : kCommands) {
        // The widths are minimums: a longer word list is printed whole and pushes its description
        // to the right.
        text += mor::Format("  %-10s %-40s %s\n", command.name, command.words, command.does);
    }
    text += "\nValues are written as in a bag file (I2 12, I4 70000, UI1 7, R8 2.5, BOOL True,\n"
            "BSTR \"text\", BYTES 01 02), byte arrays also as UI1() 01 02, or as Basic literals\n"
            "(12, -70000, 2.5, True, \"text\"). Call arguments are separated by \" | \".\n"
            "What happens is printed a line each: values, events (\"event v.Name(args)\"),\n"
            "notices (\"notice v.Name\"), refused calls with their error number and text.\n"
            "\nAn example, run in a folder of its own (what it writes stays there: the\n"
            "recording rec/ and the picture playing.png), after\n"
            "  sample-recording --folder rec --cameras 16\n\n";
    // Indents each line of the example by two spaces. The example ends in a newline, after which
    // rest is empty, so no blank line is added.
    for (std::string_view rest = kExample; !rest.empty();) {
        const std::size_t end = rest.find('\n');
        text += "  " + std::string(rest.substr(0, end)) + "\n";
        rest = end == std::string_view::npos ? std::string_view() : rest.substr(end + 1);
    }
    return text;
}

// Queues an answer for a dialog that opens later, so the answer line must stand before the line
// that opens the dialog.
bool ControlHostScript::Answer(const std::string& kind, std::string_view value) {
    // The value comes from Rest, which leaves quotes in place, so they are removed here. The size
    // test keeps a single quote character from being taken as both the opening and the closing
    // one.
    if (value.size() >= 2 && value.front() == '"' && value.back() == '"') {
        value = value.substr(1, value.size() - 2);
    }
    if (kind == "file" && !value.empty()) {
        // A cancel is queued as an empty path. An empty value was refused by the condition above,
        // so it cannot be mistaken for a cancel.
        m_answers->QueueFile(value == "cancel" ? std::string() : std::string(value));
        m_output("answer file " + std::string(value));
        return true;
    }
    if (kind == "box") {
        const std::optional<int> answer = ScriptAnswers::ParseAnswer(std::string(value));
        if (!answer) {
            return Unreadable("answer box needs OK, YES, NO or CANCEL");
        }
        m_answers->QueueBox(*answer);
        m_output("answer box " + std::string(value));
        return true;
    }
    return Unreadable("answer needs file PATH|cancel or box OK|YES|NO|CANCEL");
}

// ScriptAnswers is given m_output because the parameter has already been moved from. Members are
// initialised in the order of their declaration, so m_output must stay declared before m_answers.
ControlHostScript::ControlHostScript(CControlHostWnd& host, Output output,
                                     ScriptAnswers::Unqueued unqueued)
    : m_host(host), m_output(std::move(output)),
      m_answers(std::make_unique<ScriptAnswers>(m_output, unqueued)) {}

ControlHostScript::~ControlHostScript() = default;

// Returns how many failures there were, 0 when each line succeeded. Failed lines do not stop the
// script; only a close or an unanswered box does.
int ControlHostScript::Run(std::string_view script) {
    int failures = 0;
    int number = 0;
    // A script is UTF-8; an editor may have put the byte order mark in front.
    if (script.starts_with("\xEF\xBB\xBF")) {
        script.remove_prefix(3);
    }
    while (!script.empty()) {
        // Checked before the line is counted, so number is still that of the last line that ran,
        // or 0 if none did.
        if (Closing()) {
            m_output("closed: the rest of the script is not run");
            m_cutShortAfter = number;
            break;
        }
        const std::size_t end = script.find('\n');
        std::string_view line = script.substr(0, end);
        // Moves on before the line is run. Without a newline the remaining text is the last line,
        // and script becomes empty, which ends the loop.
        script = end == std::string_view::npos ? std::string_view() : script.substr(end + 1);
        // Files with CR LF line ends would otherwise carry the CR into the last word, such as a
        // file name.
        if (!line.empty() && line.back() == '\r') {
            line.remove_suffix(1);
        }
        // Blank lines and comments count too, so the numbers match those an editor shows.
        ++number;
        // Cleared before each line, so that a reason found afterwards belongs to this line and not
        // to an earlier one.
        m_lineUnreadable.reset();
        m_lineError.reset();
        if (!RunLine(line)) {
            ++failures;
        }
        if (m_lineUnreadable) {
            m_unreadLines.push_back({number, std::move(*m_lineUnreadable)});
        }
        if (m_lineError) {
            m_scriptErrors.push_back({number, std::move(*m_lineError)});
        }
        // Tested after every line, whatever its result, since a box can come up during any command
        // that lets a control or the message loop work. This also gives the reason for waits that
        // ended early because of a box.
        if (std::optional<std::string> box = UnansweredBox()) {
            m_output("stopped: the rest of the script is not run");
            m_scriptErrors.push_back({number, *box + "; the lines after it were not run"});
            ++failures;
            break;
        }
    }
    // A close that came during the last line cut that line short.
    if (!m_cutShortAfter && Closing() && number > 0) {
        m_cutShortAfter = number;
    }
    return failures;
}

// Prints the text and returns false, so that a command can report and leave in one statement. Used
// alone, it makes the line count as failed without filing a reason.
bool ControlHostScript::Fail(const std::string& text) {
    m_output(text);
    return false;
}

// For a line that cannot be understood: an unknown command, a missing word or a value out of
// range. Run files the reason in m_unreadLines.
bool ControlHostScript::Unreadable(const std::string& text) {
    m_lineUnreadable = text;
    return Fail(text);
}

// For a line that was understood but could not be carried out, such as one naming a control that
// does not exist. Run files the reason in m_scriptErrors.
bool ControlHostScript::ScriptError(const std::string& text) {
    m_lineError = text;
    return Fail(text);
}

// A member that does not exist is a mistake in the script and is filed as one. Any other refusal
// is the control's own answer: it is printed and counted, but no reason is filed.
bool ControlHostScript::CallFailed(const std::string& text, const DispError& error) {
    return error.number == mor::com::kErrNoSuchMember ? ScriptError(text) : Fail(text);
}

std::optional<std::string> ControlHostScript::UnansweredBox() const {
    return m_answers->Unanswered();
}

// Reports a missing control itself, so callers just return false on null. An entry without a
// dispatch interface counts as missing, so callers may use dispatch untested. The pointer is good
// only until the entry is erased.
ControlHostScript::Hosted* ControlHostScript::Find(const std::string& name) {
    auto it = m_controls.find(name);
    if (it == m_controls.end() || !it->second.dispatch) {
        ScriptError("no control " + name);
        return nullptr;
    }
    return &it->second;
}

bool ControlHostScript::Create(std::string_view rest) {
    Words words(rest);
    const std::string name = words.Next();
    const std::string classText = words.Next();
    if (name.empty() || classText.empty()) {
        return Unreadable("create needs a name and a class");
    }
    // Checked before anything is made, so a second create with the same name leaves the first
    // control as it is.
    if (m_controls.count(name) != 0) {
        return ScriptError("a control " + name + " exists");
    }
    bool design = false;
    std::optional<PropertyBag> bag;
    CRect client;
    m_host.GetClientRect(&client);
    // Without "at" the control fills the host's client area as it is now, so a size command has to
    // come before the create.
    CRect rect = client;
    // The options may stand in any order, and a repeated one replaces the earlier: "design run"
    // ends in run mode.
    for (std::string word = words.Next(); !word.empty(); word = words.Next()) {
        if (word == "design" || word == "run") {
            design = word == "design";
        } else if (word == "bag") {
            const std::string file = words.Next();
            std::vector<std::string> problems;
            mor::Result<PropertyBag> loaded = PropertyBag::LoadFromFile(file, &problems);
            if (!loaded) {
                return ScriptError("create " + name + ": " + loaded.error().message);
            }
            // Problems in a bag that could still be loaded are only printed; the control is
            // created from what was read.
            for (const std::string& problem : problems) {
                m_output("bag " + file + ": " + problem);
            }
            bag = std::move(loaded).value();
        } else if (word == "at") {
            long long v[4] = {};
            for (long long& part : v) {
                // A missing word is empty and fails to parse, so fewer than four numbers are
                // refused. The limits also keep the sums below small: at most 10000 + 10000.
                if (!ParseWhole(words.Next(), part) || part < 0 || part > 10000) {
                    return Unreadable("create " + name + ": at needs X Y W H");
                }
            }
            // CRect takes right and bottom, not width and height: "at 10 20 100 50" becomes 10,
            // 20, 110, 70.
            rect = CRect(static_cast<int>(v[0]), static_cast<int>(v[1]),
                         static_cast<int>(v[0] + v[2]), static_cast<int>(v[1] + v[3]));
        } else {
            return Unreadable("create " + name + ": what is \"" + word + "\"?");
        }
    }
    Hosted hosted;
    // The number is used up even if the creation below fails.
    hosted.id = m_nextId++;
    hosted.wnd = std::make_unique<CWnd>();
    // Must come before CreateControl: a control that asks for its mode or fires an event while it
    // is being created is answered from this entry. Without it the host would not answer the user
    // mode and would print the number in place of the name.
    m_host.SetControlInfo(hosted.id, name, design);
    // A null bag means there is no saved state to start from.
    if (!hosted.wnd->CreateControl(classText, "", WS_CHILD | WS_VISIBLE, rect, &m_host, hosted.id,
                                   bag ? &*bag : nullptr)) {
        return ScriptError("create " + name + " failed");
    }
    hosted.dispatch =
        mor::com::QueryInterface<mor::com::IDispatch>(hosted.wnd->GetControlUnknown());
    // Stored only after success, so a name whose create failed can be used again.
    m_controls[name] = std::move(hosted);
    m_output(mor::Format("created %s (%s mode)", name.c_str(), design ? "design" : "run"));
    return true;
}

bool ControlHostScript::Cells(const std::string& name, Hosted& hosted) {
    std::shared_ptr<mor::com::IUnknown> unknown = hosted.wnd->GetControlUnknown();
    // probe is a plain pointer and does not keep the control alive; unknown does, and must stay in
    // scope as long as probe is used.
    auto* probe = unknown ? static_cast<mor::readerctl::CellProbe*>(
                                unknown->QueryInterface(mor::readerctl::CellProbe::kIid))
                          : nullptr;
    if (probe == nullptr) {
        return ScriptError("cells " + name + ": the control tells no cells");
    }
    CRect placed;
    hosted.wnd->GetWindowRect(&placed);
    // GetWindowRect gives screen coordinates. Converted to the host's client area, they are in the
    // same terms as the numbers of create's "at".
    m_host.ScreenToClient(&placed);
    m_output(mor::Format("placed %s at %d %d %d %d", name.c_str(), placed.left, placed.top,
                         placed.Width(), placed.Height()));
    for (const mor::readerctl::CellRect& cell : probe->CellRects()) {
        // Cells are measured from the control's corner, so the control's place is added. With the
        // control at 10, 20 and a cell at 100, 0 of size 90 x 80, the centre is 155, 60 in the
        // host, and is then turned into screen coordinates.
        CPoint centre(placed.left + cell.left + cell.width / 2,
                      placed.top + cell.top + cell.height / 2);
        m_host.ClientToScreen(&centre);
        m_output(mor::Format("cell %d camera %d at %d %d %d %d screen %d %d", cell.cell,
                             cell.camera, placed.left + cell.left, placed.top + cell.top,
                             cell.width, cell.height, centre.x, centre.y));
    }
    return true;
}

// Carries out one line and returns whether it succeeded. The branches take their words from the
// same Words object, so the order of the Next calls is the order of words in the script.
bool ControlHostScript::RunLine(std::string_view line) {
    Words words(line);
    const std::string command = words.Next();
    // Only a # that begins the line's first word makes a comment; in "echo a # b" it is printed.
    if (command.empty() || command.front() == '#') {
        return true;
    }
    const Command* known = std::find_if(std::begin(kCommands), std::end(kCommands),
                                        [&](const Command& c) { return command == c.name; });
    if (known == std::end(kCommands)) {
        return Unreadable("unknown command " + command);
    }
    // Done before any command starts, so a line with a surplus word has no effect at all.
    if (std::optional<std::string> extra = ExtraWord(line, *known)) {
        return Unreadable(command + " " + known->words + ": what is \"" + *extra + "\"?");
    }
    if (command == "echo") {
        m_output(std::string(words.Rest()));
        return true;
    }
    if (command == "register") {
        const std::string clsidText = words.Next();
        const std::string progId = words.Next();
        const std::string library = words.Next();
        mor::Result<mor::com::CLSID> clsid = mor::com::ParseGuid(clsidText);
        // Words are filled from the left, so an empty library also shows that the ProgID or the
        // identifier was left out.
        if (!clsid || library.empty()) {
            return Unreadable("register needs {CLSID} ProgID Library");
        }
        mor::Result<void> written =
            mor::com::ClassRegistry::RegisterServer(clsid.value(), progId, library);
        if (!written) {
            return ScriptError("register: " + written.error().message);
        }
        m_output("registered " + mor::com::GuidToString(clsid.value()) + " " + progId + " " +
                 library);
        return true;
    }
    if (command == "create") {
        return Create(words.Rest());
    }
    if (command == "answer") {
        const std::string kind = words.Next();
        return Answer(kind, words.Rest());
    }
    if (command == "wait") {
        long long ms = 0;
        if (!ParseWhole(words.Next(), ms) || ms < 0 || ms > 60000) {
            return Unreadable("wait needs milliseconds (0 to 60000)");
        }
        // An unanswered box ends the wait at once. The line still returns true, because Run finds
        // the box right afterwards and reports it.
        PumpUntil(ms, [this] { return UnansweredBox().has_value(); });
        return true;
    }
    if (command == "waitfile") {
        const std::string file = words.Next();
        long long ms = 0;
        if (file.empty() || !ParseWhole(words.Next(), ms) || ms < 0 || ms > 600000) {
            return Unreadable("waitfile needs a file and milliseconds (0 to 600000)");
        }
        std::error_code error;
        // The error code form of exists does not throw: a path that cannot be examined counts as
        // not there yet, and the wait goes on.
        if (!PumpUntil(ms, [&] {
                return std::filesystem::exists(file, error) || UnansweredBox().has_value();
            })) {
            // A close cut the wait short: the script ends there, no fault of its own.
            if (Closing()) {
                return false;
            }
            return ScriptError(mor::Format("waitfile: no %s within %lld ms", file.c_str(), ms));
        }
        // The wait also ends with true when a box came up, so the two cases are told apart here.
        // No text is needed, since Run reports the box.
        if (UnansweredBox()) {
            return false;
        }
        m_output("file " + file);
        return true;
    }
    if (command == "size") {
        long long width = 0;
        long long height = 0;
        if (!ParseWhole(words.Next(), width) || !ParseWhole(words.Next(), height) || width <= 0 ||
            height <= 0 || width > 10000 || height > 10000) {
            return Unreadable("size needs a width and a height in pixels");
        }
        CRect rect;
        m_host.GetWindowRect(&rect);
        // Passing the old left and top back keeps the window where it is; only its size changes.
        m_host.MoveWindow(rect.left, rect.top, int(width), int(height));
        // Lets the messages caused by the new size be handled before the next line looks at the
        // window.
        AfxPumpPendingMessages();
        m_output(mor::Format("size %lld %lld", width, height));
        return true;
    }
    if (command == "screenshot") {
        const std::string file = words.Next();
        // Changes made by earlier lines may still wait as messages; they are processed first so
        // that the picture shows them.
        AfxPumpPendingMessages();
        if (file.empty() || !m_host.SaveScreenshot(file)) {
            return ScriptError("screenshot " + file + " failed");
        }
        m_output("screenshot " + file);
        return true;
    }

    if (command == "rows") {
        const std::string title(words.Rest());
        AfxPumpPendingMessages();
        // An empty title is refused here and not passed to the search.
        CWnd* window = title.empty() ? nullptr : AfxFindTopLevelWindow(title);
        if (window == nullptr) {
            return ScriptError("rows: no window \"" + title + "\"");
        }
        std::vector<std::string> rows;
        // The message carries the address of a local vector for the window to fill. That works
        // because SendMessage returns only once the window has handled it. Zero means that the
        // window has no rows to give.
        if (window->SendMessage(WM_MOR_GETROWS, 0, reinterpret_cast<LPARAM>(&rows)) == 0) {
            return ScriptError("rows: \"" + title + "\" shows no grid, list or text");
        }
        // A window's text is the system's code page 1252; the script's lines are UTF-8.
        for (const std::string& row : rows) {
            m_output("row " + mor::Cp1252ToUtf8(row));
        }
        m_output(mor::Format("rows %s: %zu", title.c_str(), rows.size()));
        return true;
    }

    if (command == "controls") {
        const std::string title(words.Rest());
        AfxPumpPendingMessages();
        CWnd* window = title.empty() ? nullptr : AfxFindTopLevelWindow(title);
        if (window == nullptr) {
            return ScriptError("controls: no window \"" + title + "\"");
        }
        std::vector<std::string> controls;
        // Works like the rows request: the vector is filled during the call, and zero means there
        // is nothing to list.
        if (window->SendMessage(WM_MOR_GETCONTROLS, 0, reinterpret_cast<LPARAM>(&controls)) == 0) {
            return ScriptError("controls: \"" + title + "\" has no controls");
        }
        for (const std::string& control : controls) {
            m_output("control " + mor::Cp1252ToUtf8(control));
        }
        m_output(mor::Format("controls %s: %zu", title.c_str(), controls.size()));
        return true;
    }

    // From here on, a command's first word names an existing control, so the lookup is done once
    // for all of them.
    static const char* const kControlCommands[] = {"destroy", "mode",   "save", "members", "get",
                                                   "put",     "putref", "call", "cells"};
    if (std::find(std::begin(kControlCommands), std::end(kControlCommands), command) ==
        std::end(kControlCommands)) {
        return Unreadable("unknown command " + command);
    }
    const std::string name = words.Next();
    Hosted* hosted = Find(name);
    if (hosted == nullptr) {
        return false;
    }
    if (command == "cells") {
        return Cells(name, *hosted);
    }
    if (command == "destroy") {
        // The window goes first, while the entry still holds it. After the erase, hosted points to
        // nothing and must not be used; name is a copy of its own and can still be printed.
        hosted->wnd->DestroyWindow();
        m_controls.erase(name);
        m_output("destroyed " + name);
        return true;
    }
    if (command == "mode") {
        const std::string mode = words.Next();
        if (mode != "design" && mode != "run") {
            return Unreadable("mode needs design or run");
        }
        // The host's record changes first, because a control that is told of the change asks for
        // the new value through OnAmbientProperty and would otherwise get the old one.
        m_host.SetDesignMode(hosted->id, mode == "design");
        // A control without IControl cannot be told, yet the line succeeds: the host answers with
        // the new mode from now on.
        if (auto control = mor::com::QueryInterface<mor::com::IControl>(hosted->dispatch)) {
            control->AmbientChanged(mor::com::DISPID_AMBIENT_USERMODE);
        }
        m_output(name + " in " + mode + " mode");
        return true;
    }
    if (command == "save") {
        const std::string file = words.Next();
        PropertyBag bag;
        // Nothing is written to disk unless the control has handed its state over to the bag.
        if (file.empty() || !hosted->wnd->SaveControlState(bag)) {
            return ScriptError("save " + name + " failed");
        }
        mor::Result<void> saved = bag.SaveToFile(file);
        if (!saved) {
            return ScriptError("save " + name + ": " + saved.error().message);
        }
        m_output("saved " + name + " to " + file);
        const std::string text = bag.Save();
        // Prints the saved state below the message, each line indented by two spaces.
        for (std::string_view rest = text; !rest.empty();) {
            const std::size_t end = rest.find('\n');
            m_output("  " + std::string(rest.substr(0, end)));
            rest = end == std::string_view::npos ? std::string_view() : rest.substr(end + 1);
        }
        return true;
    }
    if (command == "members") {
        auto control = mor::com::QueryInterface<mor::com::IControl>(hosted->dispatch);
        if (!control) {
            return ScriptError(name + " lists no members");
        }
        for (const mor::com::MemberInfo& member : control->Members()) {
            // The id is printed as unsigned hexadecimal, a form that get, put and call accept as
            // MEMBER: an id of -1 appears as 0xFFFFFFFF.
            m_output(mor::Format(
                "  0x%08X %s %s %s", static_cast<unsigned>(member.id),
                member.kind == mor::com::MemberKind::Method ? "method" : "property",
                std::string(mor::com::VarTypeName(member.type)).c_str(), member.name.c_str()));
        }
        for (const mor::com::EventInfo& event : control->Events()) {
            m_output(mor::Format("  event %d %s", event.id, event.name.c_str()));
        }
        return true;
    }

    const std::string member = words.Next();
    if (member.empty()) {
        return Unreadable(command + " needs a control and a member");
    }
    // A member can be given as hexadecimal id, decimal id or name, tried in that order. Only a
    // name is looked up in the control; a number goes to it unchecked, and the control itself
    // refuses an id it does not have.
    DISPID id = mor::com::DISPID_UNKNOWN;
    long long number = 0;
    if (member.starts_with("0x") || member.starts_with("0X")) {
        if (!ParseWhole(std::string_view(member).substr(2), number, 16) || number > 0xFFFFFFFFLL) {
            return Unreadable("bad dispatch id " + member);
        }
        // Passing through 32 unsigned bits keeps the bit pattern, so 0xFFFFFFFF becomes -1 and ids
        // with the top bit set can be written in hexadecimal.
        id = static_cast<DISPID>(static_cast<std::uint32_t>(number));
    } else if (ParseWhole(member, number)) {
        id = static_cast<DISPID>(number);
    } else {
        mor::com::DispResult<DISPID> found = hosted->dispatch->GetIDOfName(member);
        if (!found) {
            return ScriptError(name + "." + member + ": " + ErrorText(found.error()));
        }
        id = found.value();
    }
    const std::string label = name + "." + member;

    if (command == "get") {
        mor::com::DispResult<Variant> value = hosted->dispatch->GetProperty(id);
        if (!value) {
            // ArgumentsTaken adds its part only when the arguments were the trouble, so other
            // errors end after their description.
            return CallFailed(label + ": " + ErrorText(value.error()) +
                                  ArgumentsTaken(hosted->dispatch, id, value.error()),
                              value.error());
        }
        m_output(label + " = " + ShownValue(value.value()));
        return true;
    }
    if (command == "put" || command == "putref") {
        // The value is read before the control is touched, so one that cannot be read changes
        // nothing.
        mor::Result<Variant> value = ScriptValue(words.Rest());
        if (!value) {
            return Unreadable(label + ": " + value.error().message);
        }
        DispStatus status = command == "put" ? hosted->dispatch->PutProperty(id, value.value())
                                             : hosted->dispatch->PutPropertyRef(id, value.value());
        if (!status) {
            return CallFailed(label + ": " + ErrorText(status.error()) +
                                  ArgumentsTaken(hosted->dispatch, id, status.error()),
                              status.error());
        }
        // Shows the value that was sent; the property is not read back, so a control that adjusts
        // it shows that only in a later get.
        m_output(label + " <- " + ShownValue(value.value()));
        return true;
    }
    if (command == "call") {
        std::vector<Variant> values;
        // All arguments are read before the call, so one bad value means that the method is not
        // called.
        for (std::string_view text : SplitArguments(words.Rest())) {
            mor::Result<Variant> value = ScriptValue(text);
            if (!value) {
                return Unreadable(label + ": " + value.error().message);
            }
            values.push_back(std::move(value).value());
        }
        std::vector<Variant> args;
        // The references are made in a second loop, once values is complete: a growing vector
        // moves its elements, and references made earlier would be left pointing to their old
        // places.
        for (Variant& value : values) {
            args.push_back(Variant::Ref(value));
        }
        mor::com::DispResult<Variant> result = hosted->dispatch->CallMethod(id, args);
        std::string shown = label + "(";
        // The text is built after the call, from the values the references point to, so it shows
        // what the method wrote back: an argument sent as 1 and set to 5 is printed as 5. A
        // refused call prints its arguments in the same way.
        for (std::size_t i = 0; i < values.size(); ++i) {
            shown += (i == 0 ? "" : ", ") + ShownValue(values[i]);
        }
        shown += ")";
        if (!result) {
            return CallFailed(shown + ": " + ErrorText(result.error()) +
                                  ArgumentsTaken(hosted->dispatch, id, result.error()),
                              result.error());
        }
        m_output(shown + " = " + ShownValue(result.value()));
        return true;
    }
    return Unreadable("unknown command " + command);
}
