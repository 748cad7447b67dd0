/*
 * Builds a window and its child controls from a template measured in twips, and turns window
 * messages into callbacks that carry a control's name and index. Load creates the window,
 * MakeControl adds a control per template line, and m_slots and m_keysById record the results, so
 * the typed accessors search by name while OnCommand searches by id. LoadControl later adds array
 * elements modelled on an existing one. Show, TryShow and ShowModal load the form first if needed.
 * Unload and OnClose consult onQueryUnload, then ForceUnload destroys the window and PostNcDestroy
 * empties the maps. The list of loaded forms and the count of modal runs are kept per thread.
 */
#include "platform/vb/VbForm.h"

#include "platform/afx/Button.h"
#include "platform/afx/Dialog.h"
#include "platform/afx/DisplayInfo.h"
#include "platform/afx/Edit.h"
#include "platform/afx/PaintScope.h"
#include "platform/afx/Prompts.h"
#include "platform/afx/TemplateControl.h"
#include "platform/afx/WindowRows.h"
#include "platform/afx/qt/AfxQt.h"
#include "platform/vb/VbAnimation.h"
#include "platform/vb/VbCheckList.h"
#include "platform/vb/VbComboBox.h"
#include "platform/vb/VbFlexGrid.h"
#include "platform/vb/VbHScrollBar.h"
#include "platform/vb/VbListBox.h"
#include "platform/vb/VbListView.h"
#include "platform/vb/VbMonthView.h"
#include "platform/vb/VbPictureBox.h"
#include "platform/vb/VbProgressBar.h"
#include "platform/vb/VbScheduler.h"
#include "platform/vb/VbTextMetrics.h"
#include "platform/vb/VbTimer.h"
#include "platform/vb/VbToolbar.h"
#include "platform/vb/VbUpDown.h"

#include <algorithm>

namespace mor::vb {

namespace {

// Control ids of a template's lines, in template order.
constexpr UINT kFirstControlId = 1000;
// Where the system puts a new window: a step into the work area, a step further for each form
// already loaded (up to a few), so that new windows do not cover each other whole.
constexpr int kDefaultPlaceStepPixels = 26;
constexpr std::size_t kDefaultPlaces = 8;

// A borderless form gets WS_POPUP alone, so its button flags count for nothing. The minimise and
// maximise boxes also need controlBox, because Windows shows them only together with WS_SYSMENU.
// For example, FixedSingle with controlBox and minButton gives WS_CAPTION, WS_SYSMENU and
// WS_MINIMIZEBOX.
DWORD FormStyle(const VbFormTemplate& t) {
    if (t.border == VbBorderStyle::None) {
        return WS_POPUP;
    }
    DWORD style = WS_CAPTION;
    if (t.controlBox) {
        style |= WS_SYSMENU;
    }
    const bool sizable =
        t.border == VbBorderStyle::Sizable || t.border == VbBorderStyle::SizableToolWindow;
    if (sizable) {
        style |= WS_THICKFRAME;
    }
    // Dialog and tool-window borders have no minimise or maximise button.
    const bool boxes = t.border == VbBorderStyle::FixedSingle || t.border == VbBorderStyle::Sizable;
    if (boxes && t.controlBox && t.minButton) {
        style |= WS_MINIMIZEBOX;
    }
    if (boxes && t.controlBox && t.maxButton) {
        style |= WS_MAXIMIZEBOX;
    }
    return style;
}

DWORD FormExStyle(const VbFormTemplate& t) {
    return t.border == VbBorderStyle::FixedToolWindow ||
                   t.border == VbBorderStyle::SizableToolWindow
               ? WS_EX_TOOLWINDOW
               : 0;
}

// Width and height are converted on their own and added to the converted corner, so two controls
// of equal twips size get equal pixel sizes wherever they stand.
CRect PixelRect(const VbTwipsRect& r) {
    const int left = TwipsToPixels(r.left), top = TwipsToPixels(r.top);
    return CRect(left, top, left + TwipsToPixels(r.width), top + TwipsToPixels(r.height));
}

// This thread's loaded forms.
std::vector<VbForm*>& ThreadForms() {
    // Each thread has its own list, so no lock is needed, but a form must be loaded and destroyed
    // on the same thread or Forget searches the wrong list.
    thread_local std::vector<VbForm*> forms;
    return forms;
}

// Does nothing for a form that is not listed, which matters because both PostNcDestroy and the
// destructor call it for the same form.
void Forget(VbForm* form) {
    std::vector<VbForm*>& forms = ThreadForms();
    forms.erase(std::remove(forms.begin(), forms.end(), form), forms.end());
}

} // namespace

// The switch has no default, so a compiler can warn when a new kind lacks a name; None and values
// outside the enum end at the last return.
const char* VbControlKindName(VbControlKind kind) {
    switch (kind) {
    case VbControlKind::Label:
        return "Label";
    case VbControlKind::CommandButton:
        return "CommandButton";
    case VbControlKind::TextBox:
        return "TextBox";
    case VbControlKind::CheckBox:
        return "CheckBox";
    case VbControlKind::OptionButton:
        return "OptionButton";
    case VbControlKind::Frame:
        return "Frame";
    case VbControlKind::PictureBox:
        return "PictureBox";
    case VbControlKind::Timer:
        return "Timer";
    case VbControlKind::Animation:
        return "Animation";
    case VbControlKind::FlexGrid:
        return "FlexGrid";
    case VbControlKind::ListView:
        return "ListView";
    case VbControlKind::ProgressBar:
        return "ProgressBar";
    case VbControlKind::MonthView:
        return "MonthView";
    case VbControlKind::UpDown:
        return "UpDown";
    case VbControlKind::CheckList:
        return "CheckList";
    case VbControlKind::ComboBox:
        return "ComboBox";
    case VbControlKind::HScrollBar:
        return "HScrollBar";
    case VbControlKind::ListBox:
        return "ListBox";
    case VbControlKind::Toolbar:
        return "Toolbar";
    case VbControlKind::None:
        break;
    }
    return "None";
}

namespace {

// Shared base of the line builders below. Fields not set here keep the defaults of VbControlLine
// until a builder or a wrapper such as VbHidden changes them.
VbControlLine Line(VbControlKind kind, std::string name, VbTwipsRect rect, int text) {
    VbControlLine line;
    line.kind = kind;
    line.name = std::move(name);
    line.rect = rect;
    line.captionText = text;
    return line;
}

} // namespace

VbControlLine VbLabelLine(std::string name, VbTwipsRect rect, int captionText) {
    return Line(VbControlKind::Label, std::move(name), rect, captionText);
}
VbControlLine VbButtonLine(std::string name, VbTwipsRect rect, int captionText) {
    return Line(VbControlKind::CommandButton, std::move(name), rect, captionText);
}
VbControlLine VbTextBoxLine(std::string name, VbTwipsRect rect) {
    return Line(VbControlKind::TextBox, std::move(name), rect, 0);
}
VbControlLine VbCheckLine(std::string name, VbTwipsRect rect, int captionText) {
    return Line(VbControlKind::CheckBox, std::move(name), rect, captionText);
}
VbControlLine VbOptionLine(std::string name, int index, VbTwipsRect rect, int captionText) {
    VbControlLine line = Line(VbControlKind::OptionButton, std::move(name), rect, captionText);
    line.index = index;
    return line;
}
VbControlLine VbFrameLine(std::string name, VbTwipsRect rect, int captionText) {
    return Line(VbControlKind::Frame, std::move(name), rect, captionText);
}
VbControlLine VbPictureLine(std::string name, VbTwipsRect rect) {
    return Line(VbControlKind::PictureBox, std::move(name), rect, 0);
}
// A timer has no window, so its rectangle stays empty and it carries no caption.
VbControlLine VbTimerLine(std::string name, int intervalMs, bool enabled) {
    VbControlLine line = Line(VbControlKind::Timer, std::move(name), {}, 0);
    line.intervalMs = intervalMs;
    line.enabled = enabled;
    return line;
}
VbControlLine VbAnimationLine(std::string name, VbTwipsRect rect) {
    return Line(VbControlKind::Animation, std::move(name), rect, 0);
}
VbControlLine VbFlexGridLine(std::string name, VbTwipsRect rect) {
    return Line(VbControlKind::FlexGrid, std::move(name), rect, 0);
}
VbControlLine VbListViewLine(std::string name, VbTwipsRect rect) {
    return Line(VbControlKind::ListView, std::move(name), rect, 0);
}
VbControlLine VbProgressBarLine(std::string name, VbTwipsRect rect) {
    return Line(VbControlKind::ProgressBar, std::move(name), rect, 0);
}
VbControlLine VbMonthViewLine(std::string name, VbTwipsRect rect) {
    return Line(VbControlKind::MonthView, std::move(name), rect, 0);
}
// The buddy is kept as a name and looked up when the up-down is made, so the buddy's line must
// come earlier in the template.
VbControlLine VbUpDownLine(std::string name, VbTwipsRect rect, std::string buddy) {
    VbControlLine line = Line(VbControlKind::UpDown, std::move(name), rect, 0);
    line.buddy = std::move(buddy);
    return line;
}
VbControlLine VbCheckListLine(std::string name, VbTwipsRect rect) {
    return Line(VbControlKind::CheckList, std::move(name), rect, 0);
}
VbControlLine VbComboLine(std::string name, int index, VbTwipsRect rect, int style) {
    VbControlLine line = Line(VbControlKind::ComboBox, std::move(name), rect, 0);
    line.index = index;
    line.style = style;
    return line;
}
// Takes the line by value and returns the changed one, so it can wrap a builder call or another
// wrapper, as in VbHidden(VbMaxLength(VbTextBoxLine(...), 8)).
VbControlLine VbHidden(VbControlLine line) {
    line.visible = false;
    return line;
}
// MakeControl applies the limit to text boxes and only when it is above zero; on other kinds the
// value has no effect.
VbControlLine VbMaxLength(VbControlLine line, int maxLength) {
    line.maxLength = maxLength;
    return line;
}

// The text number is cleared because CaptionOf prefers a non-zero number to the literal whenever a
// lookup is set.
VbControlLine VbLiteral(VbControlLine line, std::string caption) {
    line.captionText = 0;
    line.caption = std::move(caption);
    return line;
}
VbControlLine VbHScrollLine(std::string name, VbTwipsRect rect) {
    return Line(VbControlKind::HScrollBar, std::move(name), rect, 0);
}
VbControlLine VbListBoxLine(std::string name, VbTwipsRect rect) {
    return Line(VbControlKind::ListBox, std::move(name), rect, 0);
}
VbControlLine VbToolbarLine(std::string name, VbTwipsRect rect) {
    return Line(VbControlKind::Toolbar, std::move(name), rect, 0);
}
// The container names a picture box that must already exist when this line is made; otherwise the
// form itself becomes the parent.
VbControlLine VbPictureLine(std::string name, int index, VbTwipsRect rect, std::string container) {
    VbControlLine line = Line(VbControlKind::PictureBox, std::move(name), rect, 0);
    line.index = index;
    line.container = std::move(container);
    return line;
}
VbControlLine VbLabelLine(std::string name, int index, VbTwipsRect rect, int captionText) {
    VbControlLine line = Line(VbControlKind::Label, std::move(name), rect, captionText);
    line.index = index;
    return line;
}
VbControlLine VbTextBoxLine(std::string name, int index, VbTwipsRect rect) {
    VbControlLine line = Line(VbControlKind::TextBox, std::move(name), rect, 0);
    line.index = index;
    return line;
}

VbForm::VbForm(std::string caption) : m_caption(std::move(caption)) {}

// Keeps a pointer to the template, not a copy, so the template must outlive the form: Load,
// LoadControl, OnKeyDown and WindowProc read it later.
VbForm::VbForm(const VbFormTemplate& form) : m_caption(form.caption), m_template(&form) {}

// The alive flag is shared with a ShowModal that may still be waiting further up the stack; once
// it is false, that wait no longer touches this object.
VbForm::~VbForm() {
    Forget(this);
    *m_alive = false;
    // The callbacks are dropped before the window is destroyed, so that PostNcDestroy does not
    // call onUnload for an object that is half gone.
    onUnload = nullptr;
    onQueryUnload = nullptr;
    if (m_hWnd) {
        DestroyWindow();
    }
}

// Loading a loaded form succeeds at once and does not run onLoad again. Otherwise the window and
// its template controls are made first, so onLoad can already reach them by name. A form without a
// template gets a plain 320 by 240 window.
bool VbForm::Load(CWnd* owner) {
    if (m_hWnd) {
        return true;
    }
    if (m_template) {
        if (!CreateFromTemplate(owner)) {
            return false;
        }
    } else if (!CreateEx(0, nullptr, m_caption.c_str(), WS_OVERLAPPEDWINDOW, CRect(0, 0, 320, 240),
                         owner, 0)) {
        return false;
    }
    // Listed only after creation, because PlaceAtStart counts the forms already in the list to
    // choose its step.
    ThreadForms().push_back(this);
    if (onLoad) {
        onLoad();
    }
    return true;
}

std::vector<VbForm*> VbForm::LoadedForms() {
    return ThreadForms();
}

// Makes the window, then its controls, then moves it to its start position. A control that cannot
// be made does not fail the form: its slot stays with a null window and its accessor returns null.
bool VbForm::CreateFromTemplate(CWnd* owner) {
    const VbFormTemplate& t = *m_template;
    const CRect client(0, 0, TwipsToPixels(t.width), TwipsToPixels(t.height));
    const std::string caption = CaptionOf(t.captionText, t.caption);
    if (!CreateEx(FormExStyle(t), nullptr, caption.c_str(), FormStyle(t), client, owner, 0)) {
        return false;
    }
    // Numbering restarts with each load: the first line gets 1000, the second 1001, and a timer
    // uses up a number too. LoadControl goes on from there, so ids stay unique while the window
    // lives.
    m_nextId = kFirstControlId;
    m_keysById.clear();
    CWnd* previous = nullptr;
    for (const VbControlLine& c : t.controls) {
        MakeControl(c, m_nextId++, previous);
    }
    PlaceAtStart(owner);
    return true;
}

// Makes one control and records it under both its key and its id. Standard controls are described
// in a DialogControl and created together near the end, while pictures, animations, timers and
// common controls are made inside the switch. The caller passes the last window made through
// previous, and it moves on to the new one.
bool VbForm::MakeControl(const VbControlLine& c, UINT id, CWnd*& previous) {
    const Key key{c.name, c.index};
    const CRect r = PixelRect(c.rect);
    const ControlRect pixels{r.left, r.top, r.Width(), r.Height()};
    const std::string text = CaptionOf(c.captionText, c.caption);
    const DWORD disabled = c.enabled ? 0 : WS_DISABLED;
    // The option buttons of one array are one group; a new array starts another.
    bool firstOfGroup = true;
    // Looks at the controls made so far, so template order decides. For options named A with
    // indexes 0, 1 and 2 in that order, index 0 gets WS_GROUP and the other two do not.
    for (const auto& [otherKey, otherSlot] : m_slots) {
        if (otherKey.first == c.name && otherSlot.kind == VbControlKind::OptionButton) {
            firstOfGroup = false;
        }
    }
    CWnd* parent = this;
    // A name that matches no picture box falls back to the form. The parent chosen here serves the
    // standard controls and picture boxes; animations and common controls are children of the form
    // whatever their container says.
    if (!c.container.empty()) {
        if (VbPictureBox* holder = PictureBox(c.container)) {
            parent = holder;
        }
    }
    Slot slot{c.kind};
    DialogControl line;
    switch (c.kind) {
    case VbControlKind::Label:
        line = Static(id, text, pixels, SS_LEFT | disabled);
        break;
    case VbControlKind::CommandButton:
        // The name alone is compared, so in an array of buttons with the default name, each
        // element gets the default-button style.
        line = PushButton(id, text, pixels,
                          WS_TABSTOP | disabled |
                              (m_template && !m_template->defaultButton.empty() &&
                                       c.name == m_template->defaultButton
                                   ? BS_DEFPUSHBUTTON
                                   : 0));
        break;
    case VbControlKind::TextBox:
        line = Edit(id, pixels,
                    ES_AUTOHSCROLL | WS_BORDER | WS_TABSTOP | disabled |
                        (c.style == kTextBoxMultiLine
                             ? ES_MULTILINE | ES_AUTOVSCROLL | WS_HSCROLL | WS_VSCROLL
                             : 0));
        break;
    case VbControlKind::CheckBox:
        line = Check(id, text, pixels, BS_AUTOCHECKBOX | WS_TABSTOP | disabled);
        break;
    case VbControlKind::OptionButton:
        line =
            Radio(id, text, pixels, BS_AUTORADIOBUTTON | (firstOfGroup ? WS_GROUP : 0) | disabled);
        break;
    case VbControlKind::Frame:
        line = Group(id, text, pixels, disabled);
        break;
    case VbControlKind::PictureBox: {
        // Pictures, animations and timers outlive an unload and are reused under the same key by
        // the next load, unlike the common controls, which are made anew.
        auto& picture = m_pictures[key];
        if (!picture) {
            picture = std::make_unique<VbPictureBox>();
        }
        if (picture->Create(parent, id, r, c.visible)) {
            slot.window = picture.get();
        }
        break;
    }
    case VbControlKind::Animation: {
        auto& animation = m_animations[key];
        if (!animation) {
            animation = std::make_unique<VbAnimation>(*this);
        }
        // The object may come from an earlier load, so it is closed before it gets a new window.
        animation->Close();
        if (animation->Create(this, id, r, c.visible)) {
            slot.window = animation.get();
        }
        break;
    }
    case VbControlKind::Timer: {
        auto& timer = m_timers[key];
        if (!timer) {
            timer = std::make_unique<VbTimer>(*this, 0);
        }
        // A negative interval becomes 0, since the cast to unsigned would turn -1 into 4294967295.
        // The interval is set before the timer is enabled, so it does not start with the old one.
        timer->SetInterval(static_cast<uint32_t>(std::max(c.intervalMs, 0)));
        timer->SetEnabled(c.enabled);
        slot.timer = timer.get();
        break;
    }
    case VbControlKind::FlexGrid:
    case VbControlKind::ListView:
    case VbControlKind::ProgressBar:
    case VbControlKind::MonthView:
    case VbControlKind::UpDown:
    case VbControlKind::CheckList:
    case VbControlKind::ComboBox:
    case VbControlKind::HScrollBar:
    case VbControlKind::ListBox:
    case VbControlKind::Toolbar:
        slot.window = MakeCommonControl(c, id, r);
        break;
    case VbControlKind::None:
        break;
    }
    // Set only by the cases that filled in a DialogControl; the other kinds have already made
    // their window, or have none.
    if (line.kind) {
        if (!c.visible) {
            line = line.Hidden();
        }
        slot.window = AfxCreateTemplateControl(parent, line, pixels, previous);
    }
    // A timer or a failed control leaves previous as it was, so the next control follows the last
    // real window.
    if (slot.window) {
        previous = slot.window;
        if (c.kind == VbControlKind::TextBox && c.maxLength > 0) {
            static_cast<CEdit*>(slot.window)->LimitText(c.maxLength);
        }
    }
    // Stored even when creation failed, so lookups still find the kind, and LoadControl refuses
    // the same name and index.
    m_slots[key] = slot;
    m_keysById[id] = key;
    // A timer counts as made although it has no window.
    return slot.window != nullptr || slot.timer != nullptr;
}

// Adds an element to a control array at run time. It needs a loaded, templated form and a free
// name and index. The model is the element with the lowest index among those loaded earlier and
// those in the template: with 1 and 3 in the template, loading 5 copies 1.
bool VbForm::LoadControl(std::string_view name, int index) {
    if (!m_hWnd || !m_template || m_slots.count(Key{std::string(name), index})) {
        return false;
    }
    const VbControlLine* model = nullptr;
    for (const auto& loaded : m_loadedLines) {
        if (loaded->name == name && (!model || loaded->index < model->index)) {
            model = loaded.get();
        }
    }
    for (const VbControlLine& line : m_template->controls) {
        // A line with a negative index is a single control, not an array element, and cannot serve
        // as a model here.
        if (line.name == name && line.index >= 0 && (!model || line.index < model->index)) {
            model = &line;
        }
    }
    if (!model) {
        return false;
    }
    // Only these four kinds can be added at run time; for others the call fails before anything is
    // made.
    switch (model->kind) {
    case VbControlKind::Label:
    case VbControlKind::CommandButton:
    case VbControlKind::CheckBox:
    case VbControlKind::PictureBox:
        break;
    default:
        return false;
    }
    auto copy = std::make_unique<VbControlLine>(*model);
    copy->index = index;
    copy->visible = true;
    // The new element takes the model's current text.
    if (CWnd* modelWindow = Control(model->name, model->index);
        modelWindow && model->kind != VbControlKind::PictureBox) {
        // With the number cleared, CaptionOf returns the text just read from the model's window
        // instead of looking up the template's text again.
        copy->captionText = 0;
        copy->caption = modelWindow->GetWindowText();
    }
    CWnd* previous = nullptr;
    const bool made = MakeControl(*copy, m_nextId++, previous);
    // Kept until the window is destroyed, so that later calls can take this element as their
    // model.
    m_loadedLines.push_back(std::move(copy));
    return made;
}

// The low word of wParam is the control id and the high word the notification code. Clicks on the
// three button kinds are consumed even without a handler, whereas a text change without a handler
// goes on to the base class.
BOOL VbForm::OnCommand(WPARAM wParam, LPARAM lParam) {
    const auto found = m_keysById.find(LOWORD(wParam));
    if (found != m_keysById.end() && HIWORD(wParam) == BN_CLICKED) {
        const auto slot = m_slots.find(found->second);
        if (slot != m_slots.end() && (slot->second.kind == VbControlKind::CommandButton ||
                                      slot->second.kind == VbControlKind::CheckBox ||
                                      slot->second.kind == VbControlKind::OptionButton)) {
            if (onControlClick) {
                const Key key = found->second; // the handler may unload the form
                onControlClick(key.first, key.second);
            }
            return TRUE;
        }
    }
    if (found != m_keysById.end() && HIWORD(wParam) == EN_CHANGE) {
        const auto slot = m_slots.find(found->second);
        if (slot != m_slots.end() && slot->second.kind == VbControlKind::TextBox &&
            onControlChange) {
            // Copied because unloading clears m_keysById, and the handler would otherwise be left
            // with a reference to an erased name.
            const Key key = found->second;
            onControlChange(key.first, key.second);
            return TRUE;
        }
    }
    return VbContainer::OnCommand(wParam, lParam);
}

// Gives Escape to the template's cancel button and Enter to the focused command button or, failing
// that, the default button. If there is no such button, or it is disabled or hidden, the key goes
// on to the base class.
void VbForm::OnKeyDown(UINT nChar, UINT nRepCnt, UINT nFlags) {
    if (m_template && (nChar == VK_RETURN || nChar == VK_ESCAPE)) {
        CWnd* target = nullptr;
        if (nChar == VK_ESCAPE) {
            target = m_template->cancelButton.empty() ? nullptr : Control(m_template->cancelButton);
        } else {
            // A focused command button of the form takes Enter itself.
            CWnd* focus = GetFocus();
            // Ids are looked up only for direct children of the form. When the focus is inside a
            // picture box, the lookup is skipped and Enter goes to the default button.
            const auto focused = focus && focus->GetParent() == this
                                     ? m_keysById.find(static_cast<UINT>(focus->GetDlgCtrlID()))
                                     : m_keysById.end();
            const auto slot =
                focused != m_keysById.end() ? m_slots.find(focused->second) : m_slots.end();
            if (slot != m_slots.end() && slot->second.kind == VbControlKind::CommandButton) {
                target = focus;
            } else if (!m_template->defaultButton.empty()) {
                target = Control(m_template->defaultButton);
            }
        }
        if (target && PressButton(target)) {
            return; // the click may have unloaded the form
        }
    }
    VbContainer::OnKeyDown(nChar, nRepCnt, nFlags);
}

// Sends the same WM_COMMAND as a real click, so the press runs through OnCommand to onControlClick
// before this returns. True means that the message was sent; by then the handler may have
// destroyed the button and the form.
bool VbForm::PressButton(CWnd* button) {
    if (!button->IsWindowEnabled() || !button->IsWindowVisible()) {
        return false;
    }
    SendMessage(WM_COMMAND, MAKEWPARAM(static_cast<UINT>(button->GetDlgCtrlID()), BN_CLICKED),
                reinterpret_cast<LPARAM>(button->m_hWnd));
    return true;
}

// Serves command buttons, check boxes and option buttons alike. The result is null for another
// kind, an unknown key or a control whose window could not be made.
CButton* VbForm::Button(std::string_view name, int index) const {
    auto it = m_slots.find(Key{std::string(name), index});
    if (it == m_slots.end()) {
        return nullptr;
    }
    switch (it->second.kind) {
    case VbControlKind::CommandButton:
    case VbControlKind::CheckBox:
    case VbControlKind::OptionButton:
        return dynamic_cast<CButton*>(it->second.window);
    default:
        return nullptr;
    }
}

// A missing button reads as unchecked, so callers cannot tell the two cases apart here.
bool VbForm::ButtonValue(std::string_view name, int index) const {
    CButton* button = Button(name, index);
    return button && button->GetCheck() == BST_CHECKED;
}

void VbForm::SetButtonValue(std::string_view name, int index, bool value) {
    CButton* button = Button(name, index);
    if (!button) {
        return;
    }
    const auto slot = m_slots.find(Key{std::string(name), index});
    // Setting a check from code does not clear the rest of the group as a user's click on an
    // automatic radio button does, so it is done by hand. With indexes 0, 1 and 2, setting 1
    // clears 0 and 2 first. Setting an option to false leaves the others alone.
    if (value && slot->second.kind == VbControlKind::OptionButton) {
        for (int other : Indexes(name)) {
            if (CButton* b = Button(name, other); b && other != index) {
                b->SetCheck(BST_UNCHECKED);
            }
        }
    }
    button->SetCheck(value ? BST_CHECKED : BST_UNCHECKED);
}

VbHScrollBar* VbForm::HScrollBar(std::string_view name, int index) const {
    return Common<VbHScrollBar>(name, index, VbControlKind::HScrollBar);
}
VbListBox* VbForm::ListBox(std::string_view name, int index) const {
    return Common<VbListBox>(name, index, VbControlKind::ListBox);
}
VbToolbar* VbForm::Toolbar(std::string_view name, int index) const {
    return Common<VbToolbar>(name, index, VbControlKind::Toolbar);
}

// Makes the control in a local owner and moves it into m_commonControls only after creation
// succeeded. On failure the object is destroyed on return and the map stays unchanged.
CWnd* VbForm::MakeCommonControl(const VbControlLine& c, UINT id, const CRect& pixels) {
    const Key key{c.name, c.index};
    std::unique_ptr<CWnd> made;
    BOOL created = FALSE;
    switch (c.kind) {
    case VbControlKind::FlexGrid: {
        auto grid = std::make_unique<VbFlexGrid>();
        created = grid->Create(this, id, pixels, c.visible);
        made = std::move(grid);
        break;
    }
    case VbControlKind::ListView: {
        auto list = std::make_unique<VbListView>();
        list->checkboxes = (c.style & kListViewCheckBoxes) != 0;
        list->multiSelect = (c.style & kListViewMultiSelect) != 0;
        created = list->Create(this, id, pixels, c.visible);
        made = std::move(list);
        break;
    }
    case VbControlKind::ProgressBar: {
        auto bar = std::make_unique<VbProgressBar>();
        created = bar->Create(this, id, pixels, c.visible);
        made = std::move(bar);
        break;
    }
    case VbControlKind::MonthView: {
        auto calendar = std::make_unique<VbMonthView>();
        created = calendar->Create(this, id, pixels, c.visible);
        made = std::move(calendar);
        break;
    }
    case VbControlKind::UpDown: {
        auto spin = std::make_unique<VbUpDown>();
        created = spin->Create(this, id, pixels, c.visible);
        // Control finds only what has been made so far; a buddy that comes later in the template
        // would be passed as null.
        if (created && !c.buddy.empty()) {
            spin->SetBuddy(Control(c.buddy));
        }
        made = std::move(spin);
        break;
    }
    case VbControlKind::CheckList: {
        auto list = std::make_unique<VbCheckList>();
        created = list->Create(this, id, pixels, c.visible);
        made = std::move(list);
        break;
    }
    case VbControlKind::HScrollBar: {
        auto bar = std::make_unique<VbHScrollBar>();
        created = bar->Create(this, id, pixels, c.visible);
        made = std::move(bar);
        break;
    }
    case VbControlKind::ListBox: {
        auto list = std::make_unique<VbListBox>();
        created = list->Create(this, id, pixels, c.visible);
        made = std::move(list);
        break;
    }
    case VbControlKind::Toolbar: {
        auto bar = std::make_unique<VbToolbar>();
        created = bar->Create(this, id, pixels, c.visible);
        made = std::move(bar);
        break;
    }
    case VbControlKind::ComboBox: {
        // Style 2 gives the list without free typing; any other value gives the combo with an edit
        // field.
        auto box = std::make_unique<VbComboBox>(c.style == 2 ? VbComboStyle::DropdownList
                                                             : VbComboStyle::DropdownCombo);
        created = box->Create(this, id, pixels, c.visible);
        made = std::move(box);
        break;
    }
    default:
        return nullptr;
    }
    if (!created) {
        return nullptr;
    }
    // Create is told about visibility but not about the enabled state, so that is applied
    // afterwards.
    if (!c.enabled) {
        made->EnableWindow(FALSE);
    }
    CWnd* window = made.get();
    // After a reload this replaces the object of the earlier load and destroys it, so pointers
    // obtained before the unload must not be kept.
    m_commonControls[key] = std::move(made);
    return window;
}

// Shared lookup behind the typed accessors. The kind must match before the cast, and a slot whose
// window was not made gives null, so callers have to check the result.
template <class T>
T* VbForm::Common(std::string_view name, int index, VbControlKind kind) const {
    auto it = m_slots.find(Key{std::string(name), index});
    if (it == m_slots.end() || it->second.kind != kind) {
        return nullptr;
    }
    return dynamic_cast<T*>(it->second.window);
}

VbFlexGrid* VbForm::FlexGrid(std::string_view name, int index) const {
    return Common<VbFlexGrid>(name, index, VbControlKind::FlexGrid);
}
VbListView* VbForm::ListView(std::string_view name, int index) const {
    return Common<VbListView>(name, index, VbControlKind::ListView);
}
VbProgressBar* VbForm::ProgressBar(std::string_view name, int index) const {
    return Common<VbProgressBar>(name, index, VbControlKind::ProgressBar);
}
VbMonthView* VbForm::MonthView(std::string_view name, int index) const {
    return Common<VbMonthView>(name, index, VbControlKind::MonthView);
}
VbUpDown* VbForm::UpDown(std::string_view name, int index) const {
    return Common<VbUpDown>(name, index, VbControlKind::UpDown);
}
VbCheckList* VbForm::CheckList(std::string_view name, int index) const {
    return Common<VbCheckList>(name, index, VbControlKind::CheckList);
}
VbComboBox* VbForm::ComboBox(std::string_view name, int index) const {
    return Common<VbComboBox>(name, index, VbControlKind::ComboBox);
}

int VbForm::TextWidth(const std::string& text) const {
    // Measures with a default VbFont, whatever font a control uses. The vb:: prefix is needed,
    // since the bare name would find this member function first.
    return vb::TextWidth(VbFont{}, text);
}

// Moves the new window without changing its size. The two centring modes choose a rectangle to
// centre over and share the last statement, while the other two move the window and return.
void VbForm::PlaceAtStart(CWnd* owner) {
    const VbFormTemplate& t = *m_template;
    CRect mine;
    GetWindowRect(&mine);
    CRect over;
    switch (t.startUp) {
    case VbStartUpPosition::Manual:
        MoveWindow(TwipsToPixels(t.left), TwipsToPixels(t.top), mine.Width(), mine.Height());
        return;
    case VbStartUpPosition::CenterOwner:
        // A missing or hidden owner gives nothing visible to centre on, so the case falls through
        // to the screen.
        if (owner && owner->GetSafeHwnd() && owner->IsWindowVisible()) {
            owner->GetWindowRect(&over);
            break;
        }
        [[fallthrough]];
    case VbStartUpPosition::CenterScreen:
        over = CRect(0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN));
        break;
    case VbStartUpPosition::WindowsDefault: {
        // The frame, title bar included, inside the work area: a window made at the corner of
        // the screen would have its title bar above the screen's top.
        CRect work;
        SystemParametersInfo(SPI_GETWORKAREA, 0, &work, 0);
        // This form is not in the list yet. With no other form loaded the step is 26 pixels, with
        // seven it is 208, and with eight it starts again at 26.
        const int step = kDefaultPlaceStepPixels * int(1 + ThreadForms().size() % kDefaultPlaces);
        MoveWindow(work.left + step, work.top + step, mine.Width(), mine.Height());
        mor::afx::KeepInWorkArea(*this);
        return;
    }
    }
    // Half the spare room goes on each side: an 800 pixel window over a 1920 pixel screen starts
    // at 560. A window wider than the area gets a negative offset and sticks out equally on both
    // sides.
    MoveWindow(over.left + (over.Width() - mine.Width()) / 2,
               over.top + (over.Height() - mine.Height()) / 2, mine.Width(), mine.Height());
}

// The lookup needs both a non-zero number and textLookup, which must therefore be set before Load
// for the template's numbers to take effect.
std::string VbForm::CaptionOf(int textNumber, const std::string& literal) const {
    if (textNumber != 0 && textLookup) {
        return textLookup(textNumber);
    }
    return literal;
}

// Unlike TryShow, this does not check for a running modal form, and a failed load is passed over
// silently.
void VbForm::Show() {
    if (Load()) {
        ShowWindow(SW_SHOW);
    }
}

namespace {
// Modal forms running on this thread (nested ones each count).
thread_local int t_modalForms = 0;
} // namespace

// Counts modal forms on this thread and asks CDialog as well, so a modal dialog blocks TryShow
// just as a modal form does.
bool VbForm::ModalRunning() {
    return t_modalForms > 0 || CDialog::AnyModalRunning();
}

// The modal check comes before Load, so a refused form is not created and its onLoad does not run.
VbError VbForm::TryShow() {
    if (ModalRunning()) {
        return VbError{vbErrModalFormShown,
                       "Can't show non-modal form when modal form is displayed"};
    }
    if (!Load()) {
        return MakeVbError(vbErrInvalidCall);
    }
    // SW_SHOW would leave a minimised window minimised, so that one is restored instead.
    ShowWindow(IsIconic() ? SW_RESTORE : SW_SHOW);
    return {};
}

// Loads and shows the form, then pumps messages until it is unloaded or destroyed, its owner's
// window is gone, or the run is cancelled. Returns false if loading fails; otherwise it returns
// the result of the wait, or true when the run was cancelled before the wait began.
bool VbForm::ShowModal(CWnd* owner) {
    // Refused as a run closed at once: the form is never loaded.
    MOR_CHECK_NO_MODAL_IN_PAINT("modal form", return true);
    if (!Load(owner)) {
        return false;
    }
    // Raised only after a successful load; the local object lowers it again on each way out,
    // including an exception. Nested modal forms each add one, so the count reaches zero when the
    // outermost ends.
    ++t_modalForms;
    struct ModalCount {
        ~ModalCount() { --t_modalForms; }
    } counted;
    const HWND ownerHandle = owner ? owner->GetSafeHwnd() : nullptr;
    // An owner that is already disabled, perhaps by an outer modal run, is left alone, and so is
    // not enabled too early when this form closes.
    const bool disableOwner = ownerHandle && owner->IsWindowEnabled();
    if (disableOwner) {
        owner->EnableWindow(FALSE);
        // A window owned by the owner would go disabled with it; the modal form takes input.
        EnableWindow(TRUE);
    }
    // Handlers run during the wait and may delete this form, so the flag is held by a shared copy
    // that outlives it. Read it before touching a member.
    const std::shared_ptr<bool> alive = m_alive;
    // Works on the saved handle, because the owner object itself may be gone by the time this is
    // asked. Without an owner it is false.
    const auto ownerGone = [ownerHandle] { return ownerHandle && !::IsWindow(ownerHandle); };
    // A quit or a close of the program (a signal) ends the form as it ends a message box, and
    // so does a host where nobody could answer it; it goes once the wait has returned, never
    // under a handler that may be running now.
    bool cancelled = !mor::afx::ModalRun::MayStart() ||
                     (!waitsForItsProgram && !mor::afx::Prompts().MayRunModalForm(*this));
    bool ended = true;
    if (!cancelled) {
        ShowWindow(SW_SHOW);
        // The callback only sets a flag. The wait sees it at its next check, and the form is
        // unloaded below, after the pumping has ended.
        const mor::afx::ModalRun run(nullptr, [&cancelled] { cancelled = true; });
        ended = CurrentScheduler().WaitPumping(
            [this, alive, &ownerGone, &cancelled] {
                return cancelled || !*alive || !Loaded() || ownerGone();
            },
            kNoDeadline);
    }
    // Tested before the owner pointer is used again, since the lines below call a method on it.
    if (ownerGone()) {
        // The owner took its windows with it; the form goes too.
        if (*alive) {
            ForceUnload();
        }
        return ended;
    }
    if (disableOwner) {
        owner->EnableWindow(TRUE);
    }
    // Goes straight to ForceUnload, so onQueryUnload is not asked and cannot keep a cancelled form
    // open.
    if (cancelled && *alive) {
        ForceUnload();
    }
    return ended;
}

void VbForm::Hide() {
    if (m_hWnd) {
        ShowWindow(SW_HIDE);
    }
}

// Returns false only when onQueryUnload refuses by returning true. A form that is not loaded, or
// is already being unloaded, counts as success, and its handler is not asked.
bool VbForm::Unload() {
    if (!m_hWnd || m_unloading) {
        return true;
    }
    if (onQueryUnload && onQueryUnload(VbUnloadMode::FormCode)) {
        return false;
    }
    ForceUnload();
    return true;
}

// The flag stops a second destroy when a handler calls Unload or ForceUnload while the window is
// going. It is reset after DestroyWindow returns, so an onUnload handler must not delete the form
// object.
void VbForm::ForceUnload() {
    if (m_hWnd && !m_unloading) {
        m_unloading = true;
        DestroyWindow();
        m_unloading = false;
    }
}

// Answers two in-process queries whose lParam points to the caller's vector of strings. One lists
// the controls with their places, the other gives the rows of the form's first list. Other
// messages go to the base class.
LRESULT VbForm::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_MOR_GETCONTROLS && lParam != 0) {
        auto* controls = reinterpret_cast<std::vector<std::string>*>(lParam);
        for (const auto& [key, slot] : m_slots) {
            // Timers and controls that could not be made have no window and are left out.
            if (!slot.window || !slot.window->GetSafeHwnd()) {
                continue;
            }
            CRect r;
            slot.window->GetWindowRect(&r);
            std::string name = key.first;
            if (key.second >= 0) {
                // Appended piece by piece: g++ 12 warns (-Wrestrict, wrongly) on "(" + std::string.
                name += '(';
                name += std::to_string(key.second);
                name += ')';
            }
            // The place is in screen pixels, as left, top, width and height. An element List with
            // index 2 might read "List(2) 100 80 200 25"; a negative index adds no brackets.
            controls->push_back(name + " " + std::to_string(r.left) + " " + std::to_string(r.top) +
                                " " + std::to_string(r.Width()) + " " + std::to_string(r.Height()));
        }
        return controls->empty() ? 0 : 1;
    }
    if (message != WM_MOR_GETROWS || !m_template || lParam == 0) {
        return VbContainer::WindowProc(message, wParam, lParam);
    }
    auto* rows = reinterpret_cast<std::vector<std::string>*>(lParam);
    // Template order decides: the first grid, list view, check list or list box answers alone,
    // even when it has no rows. Controls added by LoadControl are not searched.
    for (const VbControlLine& line : m_template->controls) {
        if (VbFlexGrid* grid = FlexGrid(line.name, line.index)) {
            *rows = grid->RowTexts();
            return 1;
        }
        if (VbListView* list = ListView(line.name, line.index)) {
            *rows = list->RowTexts();
            return 1;
        }
        if (VbCheckList* list = CheckList(line.name, line.index)) {
            *rows = list->RowTexts();
            return 1;
        }
        if (VbListBox* list = ListBox(line.name, line.index)) {
            // Appends to the caller's vector, while the three kinds above replace its contents.
            for (int i = 0; i < list->ListCount(); ++i) {
                rows->push_back(list->List(i));
            }
            return 1;
        }
    }
    // A form without a list: the texts its pictures show (a status line drawn on a picture).
    for (const VbControlLine& line : m_template->controls) {
        if (VbPictureBox* picture = PictureBox(line.name, line.index)) {
            for (const std::string& caption : picture->LabelCaptions()) {
                rows->push_back(caption);
            }
        }
    }
    // Returns 0 when no text was found, so the caller can tell a form without rows from an
    // answered one, provided it passed in an empty vector.
    return rows->empty() ? 0 : 1;
}

// The user's way of closing, which differs from Unload in the reason given to the handler. The
// base class is not called, so a refusal leaves the window untouched.
void VbForm::OnClose() {
    if (onQueryUnload && onQueryUnload(VbUnloadMode::FormControlMenu)) {
        return; // refused: the form stays
    }
    ForceUnload();
}

// Runs however the window went, also when its owner took it along. The maps are emptied before
// onUnload, so inside that handler lookups by name return null instead of windows that no longer
// exist.
void VbForm::PostNcDestroy() {
    Forget(this);
    // The wrappers of the framework's controls went with the window.
    m_slots.clear();
    m_keysById.clear();
    m_loadedLines.clear();
    if (onUnload) {
        onUnload();
    }
}

// Null for an unknown key, for a timer, and for a control whose window could not be made.
CWnd* VbForm::Control(std::string_view name, int index) const {
    auto it = m_slots.find(Key{std::string(name), index});
    return it == m_slots.end() ? nullptr : it->second.window;
}

// The kind test makes the static cast valid, since MakeControl stores nothing but a VbPictureBox
// or null in a slot of this kind.
VbPictureBox* VbForm::PictureBox(std::string_view name, int index) const {
    auto it = m_slots.find(Key{std::string(name), index});
    return it != m_slots.end() && it->second.kind == VbControlKind::PictureBox
               ? static_cast<VbPictureBox*>(it->second.window)
               : nullptr;
}

VbAnimation* VbForm::Animation(std::string_view name, int index) const {
    auto it = m_slots.find(Key{std::string(name), index});
    return it != m_slots.end() && it->second.kind == VbControlKind::Animation
               ? static_cast<VbAnimation*>(it->second.window)
               : nullptr;
}

// Needs no kind test, because only timer lines fill this field and it is null in other slots.
VbTimer* VbForm::Timer(std::string_view name, int index) const {
    auto it = m_slots.find(Key{std::string(name), index});
    return it == m_slots.end() ? nullptr : it->second.timer;
}

// Lists the indexes in use, including elements added by LoadControl. They may have gaps, so
// callers should go through the result instead of counting up from 0. Single controls, with a
// negative index, are skipped.
std::vector<int> VbForm::Indexes(std::string_view name) const {
    std::vector<int> indexes;
    for (const auto& [key, slot] : m_slots) {
        if (key.first == name && key.second >= 0) {
            indexes.push_back(key.second);
        }
    }
    return indexes;
}

} // namespace mor::vb
