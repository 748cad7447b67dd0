#pragma once
// Message boxes, beeps, modal dialogs and pop-up menus all go through one interface, so a test
// can answer them (ScriptedPrompts) and nothing ever waits for a person in a test.

#include "platform/afx/AfxTypes.h"
#include "platform/afx/Geometry.h"

#include <optional>
#include <string>

class CDialog;
class CFileDialog;
class CMenu;
class CPrintDialog;
class CWnd;

namespace mor::afx {

class PromptHandler {
public:
    virtual ~PromptHandler() = default;
    // Returns IDOK, IDCANCEL, IDYES, IDNO...
    virtual int MessageBox(const std::string& text, const std::string& caption, UINT type) = 0;
    // The same with a UTF-8 text: a message that names a character beyond the single-byte
    // text of everything else (one an operator typed). A handler that shows only single-byte
    // text gets such characters as '?'. The box stands over `owner`'s window when there is one,
    // else over the dialog in front or the main window, as every box does.
    virtual int MessageBoxUtf8(const std::string& text, const std::string& caption, UINT type,
                               CWnd* owner = nullptr);
    virtual void MessageBeep(UINT type) = 0;
    // Called with a modal dialog after its OnInitDialog; a result ends the run, nothing lets
    // the dialog run for real.
    virtual std::optional<int> RunModal(CDialog& dialog) = 0;
    // A pop-up menu (after its update pass); returns the chosen command id, 0 for none; nothing
    // shows the menu for real.
    virtual std::optional<UINT> TrackPopupMenu(CMenu& menu, CPoint screenPoint) = 0;
    // The print dialog on the printer the dialog holds: IDOK prints, IDCANCEL does not. Handlers
    // that never ask a person take the printer as it is.
    virtual int RunPrintDialog(CPrintDialog&) { return IDOK; }
    // The file dialog: the chosen path, or nothing for Cancel (handlers that never ask a person).
    virtual std::optional<std::string> RunFileDialog(CFileDialog&) { return std::nullopt; }
    // A form about to show modal that waits for a person (not one its own program unloads, as
    // a wait box): false unloads it at once, unshown, as a close of the program does.
    virtual bool MayRunModalForm(CWnd&) { return true; }
};

// Installs a handler (null restores the real one); returns the previous one.
PromptHandler* SetPromptHandler(PromptHandler* handler);
PromptHandler& Prompts();
// Whether a message box shown now reaches anyone: one a handler answers (a test's, a quick
// check's), or a real one on a platform that shows windows. On the offscreen platform nobody
// could see or answer a real one, and it would wait for ever.
bool PromptsReachSomeone();
// Whether a real box (no handler's) reaches anyone: not on the offscreen platform.
bool ShownPromptsReachSomeone();

// Every box of the program goes through one of these two: never inside a paint, and one box at
// a time (BoxTurn.h): a box that only informs (MB_OK) asked for while another stands or a
// menu is open is shown once its turn comes, and IDOK returns at once; one that asks waits for
// the answer of the box standing, then shows.
int ShowMessageBox(const std::string& text, const std::string& caption, UINT type);
// The same with a UTF-8 text (PromptHandler::MessageBoxUtf8), over `owner`'s window.
int ShowMessageBoxUtf8(const std::string& text, const std::string& caption, UINT type,
                       CWnd* owner = nullptr);

} // namespace mor::afx

int AfxMessageBox(const std::string& text, UINT nType = MB_OK, UINT nIDHelp = 0);
// The prompt from the string table.
int AfxMessageBox(UINT nIDPrompt, UINT nType = MB_OK, UINT nIDHelp = 0);
BOOL MessageBeep(UINT uType);
