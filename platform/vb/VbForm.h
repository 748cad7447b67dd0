#pragma once
// A form of the kit: a top-level window with its timers and controls. Load makes the window,
// Unload destroys it and tells the owner through onUnload, so a control that holds the form
// can forget it.
//
// A form made from a template (VbFormTemplate.h) makes its controls when it loads, with their
// captions looked up by text number, its border and title-bar buttons, and stands where its
// start position says. Closing it from outside (the title bar's close box, the window manager)
// asks onQueryUnload first, which may refuse; so does Unload from code.

#include "platform/vb/VbContainer.h"
#include "platform/vb/VbError.h"
#include "platform/vb/VbFormTemplate.h"

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

class CButton;

namespace mor::vb {

class VbAnimation;
class VbCheckList;
class VbComboBox;
class VbFlexGrid;
class VbHScrollBar;
class VbListBox;
class VbListView;
class VbMonthView;
class VbPictureBox;
class VbProgressBar;
class VbTimer;
class VbToolbar;
class VbUpDown;

// Why a form is being unloaded, as QueryUnload hears it.
enum class VbUnloadMode {
    FormControlMenu = 0, // the user closes it (close box, system menu, window manager)
    FormCode = 1,        // Unload from code
    FormOwner = 5,       // its owner goes
};

// "Can't show non-modal form when modal form is displayed": a modeless Show while a modal form
// or dialog runs.
inline constexpr int vbErrModalFormShown = 401;

class VbForm : public VbContainer {
public:
    explicit VbForm(std::string caption = "");
    explicit VbForm(const VbFormTemplate& form);
    ~VbForm() override;

    // Makes the window (hidden) when it does not exist yet.
    bool Load(CWnd* owner = nullptr);
    void Show();
    // Shows the form modal over `owner`: the owner takes no input, and a pumping wait (on the
    // scheduler in force) runs until the form unloads, whoever unloads it (its own code, a
    // timer, its owner's window going: the form goes with it; a quit or a close of the program,
    // as from a signal, unloads it, and a form asked for after one does not show). True when it
    // unloaded; false when the wait could not end (nothing left to run under virtual time).
    bool ShowModal(CWnd* owner = nullptr);
    // Shown modal, the form waits for its own program, which unloads it (a wait box), not for
    // a person: a host where nobody could answer a form lets it run.
    bool waitsForItsProgram = false;
    // Show as the kit checks it: fails with vbErrModalFormShown, leaving the form as it was,
    // while a modal form or dialog runs; a minimised form comes back to its normal size.
    VbError TryShow();
    // A modal form (ShowModal) or dialog is running on this thread.
    static bool ModalRunning();
    void Hide();
    // Asks onQueryUnload (FormCode) and destroys the window; false when it refused.
    bool Unload();
    bool Loaded() const { return m_hWnd != nullptr; }
    // The forms loaded on this thread, in the order they loaded: the kit's Forms collection.
    static std::vector<VbForm*> LoadedForms();

    std::function<void()> onLoad;
    std::function<void()> onUnload;
    // True cancels the unload.
    std::function<bool(VbUnloadMode)> onQueryUnload;
    // Texts of the template's captions by number; without it a caption shows its literal text.
    std::function<std::string(int)> textLookup;

    // The template's controls once loaded, by name and index in their array (-1: none);
    // null when there is none such.
    CWnd* Control(std::string_view name, int index = -1) const;
    VbPictureBox* PictureBox(std::string_view name, int index = -1) const;
    VbAnimation* Animation(std::string_view name, int index = -1) const;
    VbTimer* Timer(std::string_view name, int index = -1) const;
    VbFlexGrid* FlexGrid(std::string_view name, int index = -1) const;
    VbListView* ListView(std::string_view name, int index = -1) const;
    VbProgressBar* ProgressBar(std::string_view name, int index = -1) const;
    VbMonthView* MonthView(std::string_view name, int index = -1) const;
    VbUpDown* UpDown(std::string_view name, int index = -1) const;
    VbCheckList* CheckList(std::string_view name, int index = -1) const;
    VbComboBox* ComboBox(std::string_view name, int index = -1) const;
    VbHScrollBar* HScrollBar(std::string_view name, int index = -1) const;
    VbListBox* ListBox(std::string_view name, int index = -1) const;
    VbToolbar* Toolbar(std::string_view name, int index = -1) const;
    // A command button, check box or option button.
    CButton* Button(std::string_view name, int index = -1) const;
    // An option button's or check box's Value; setting an option clears the others of its
    // array, as a click does, but raises no Click.
    bool ButtonValue(std::string_view name, int index = -1) const;
    void SetButtonValue(std::string_view name, int index, bool value);

    // Load of a control array: a new element `index` made like the array's lowest element
    // (same kind, container, rectangle and caption), shown. False when the array has no
    // element yet, the index is taken, or the kind cannot be copied (labels, buttons, check
    // boxes and picture boxes can).
    bool LoadControl(std::string_view name, int index);

    // Click of a command button, check box or option button (an option's Click comes when it
    // becomes chosen), by the control's name and index in its array.
    std::function<void(const std::string& name, int index)> onControlClick;
    // Change of a text box's text (typed or set from code), by the box's name and index.
    std::function<void(const std::string& name, int index)> onControlChange;
    // TextWidth of the form's font (MS Sans Serif, 8.25 points), in twips.
    int TextWidth(const std::string& text) const;
    // The indexes of a control array, ascending.
    std::vector<int> Indexes(std::string_view name) const;
    const VbFormTemplate* Template() const { return m_template; }

protected:
    // Answers WM_MOR_GETROWS with the rows of its first grid or list, and WM_MOR_GETCONTROLS
    // with its controls and their places on the screen.
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
    // Enter and Esc that no control of the form took press its default and cancel buttons.
    void OnKeyDown(UINT nChar, UINT nRepCnt, UINT nFlags) override;
    void OnClose() override;
    void PostNcDestroy() override;

private:
    bool CreateFromTemplate(CWnd* owner);
    // Makes one control of a line with its id; false when it could not be made.
    bool MakeControl(const VbControlLine& line, UINT id, CWnd*& previous);
    void PlaceAtStart(CWnd* owner);
    std::string CaptionOf(int textNumber, const std::string& literal) const;
    // Destroys the window whatever onQueryUnload says.
    void ForceUnload();
    // Clicks a command button of the form as a person would; false when it is missing,
    // disabled or hidden.
    bool PressButton(CWnd* button);

    struct Slot {
        VbControlKind kind = VbControlKind::None;
        CWnd* window = nullptr;
        VbTimer* timer = nullptr;
    };
    using Key = std::pair<std::string, int>;

    std::string m_caption;
    const VbFormTemplate* m_template = nullptr;
    std::map<Key, Slot, std::less<>> m_slots;
    // The control of each id, for their clicks; and the lines loaded at run time.
    std::map<UINT, Key> m_keysById;
    std::vector<std::unique_ptr<VbControlLine>> m_loadedLines;
    UINT m_nextId = 0;
    // Controls that are objects of the form: they outlive a reload.
    std::map<Key, std::unique_ptr<VbPictureBox>> m_pictures;
    std::map<Key, std::unique_ptr<VbAnimation>> m_animations;
    std::map<Key, std::unique_ptr<VbTimer>> m_timers;
    // The common controls of the form, made anew with each load.
    std::map<Key, std::unique_ptr<CWnd>> m_commonControls;
    template <class T>
    T* Common(std::string_view name, int index, VbControlKind kind) const;
    // Makes a common control of a template line; null when it cannot be made.
    CWnd* MakeCommonControl(const VbControlLine& line, UINT id, const CRect& pixels);
    bool m_unloading = false;
    // Tells a modal wait that the form object itself is gone.
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};

} // namespace mor::vb
