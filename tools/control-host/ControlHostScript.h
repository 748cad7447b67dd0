#pragma once
// Runs a control host script, one command a line ("#" starts a comment):
//
//   register {CLSID} ProgID Library.dll     what a library's setup writes to the registry store
//   create NAME CLASS [design|run] [bag FILE] [at X Y W H]
//                                           a control by class identifier or ProgID, new or
//                                           from a saved bag, in design or run mode
//   mode NAME design|run                    the control's container switches mode
//   members NAME                            its members: id, kind, type, name
//   get NAME MEMBER                         MEMBER by name or dispatch id (0x68030001)
//   put NAME MEMBER VALUE
//   putref NAME MEMBER VALUE
//   call NAME MEMBER [ARG | ARG ...]        every argument by reference
//   save NAME FILE                          its saved state (WriteProperties) to a bag file
//   cells NAME                              the control's place, "placed NAME at X Y W H",
//                                           then the cells of its picture: "cell N camera C at
//                                           X Y W H screen SX SY", X Y in the host's window, SX
//                                           SY the cell's centre on the screen
//   destroy NAME
//   wait MS                                 processes messages that long (timers tick)
//   waitfile FILE MS                        processes messages until FILE exists ("file FILE"),
//                                           at most MS; a check outside the host creates FILE
//                                           when it has done what it does meanwhile
//   size W H                                the host window's size in pixels (420 x 340 at first)
//   screenshot FILE                         the host window as a PNG picture
//   rows TITLE                              the rows of the grid or list of the window with
//                                           that title, cells tab-separated ("row" and the text)
//   controls TITLE                          each control of the window with that title: "control
//                                           NAME X Y W H", NAME with "(INDEX)" in a control
//                                           array, X Y W H its rectangle on the screen
//   answer file PATH|cancel                 the next file dialog chooses PATH, or is cancelled
//   answer box OK|YES|NO|CANCEL             the next message box that asks a question gets that
//                                           answer ("box answered YES: TEXT")
//   echo TEXT
//
// Values are written as in a bag file ("I2 12", "BSTR \"text\"", "BOOL True", "UI1() 01 02")
// or, shorter, as Basic literals (12, -70000, 2.5, True, "text"). Each command prints what
// happened; events and property-changed notices print as they arrive ("event v.Name(args)",
// "notice v.Name"), and every refused call prints its error number and text.

#include "CControlHostWnd.h"

#include "platform/afx/Wnd.h"
#include "platform/com/Dispatch.h"

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>

class ControlHostScript {
public:
    using Output = std::function<void(const std::string& line)>;

    ControlHostScript(CControlHostWnd& host, Output output);
    ~ControlHostScript();

    // Runs every line; returns how many commands could not be read or carried out.
    int Run(std::string_view script);
    bool RunLine(std::string_view line);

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

    CControlHostWnd& m_host;
    Output m_output;
    std::map<std::string, Hosted> m_controls;
    UINT m_nextId = 1001;
    // Installed over the prompts at the first "answer" while the script lives.
    std::unique_ptr<Answers> m_answers;
};
