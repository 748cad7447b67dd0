#include "platform/vb/VbForm.h"

#include "platform/afx/DisplayInfo.h"
#include "platform/afx/TemplateControl.h"
#include "platform/vb/VbAnimation.h"
#include "platform/vb/VbPictureBox.h"
#include "platform/vb/VbScheduler.h"
#include "platform/vb/VbTimer.h"

#include <algorithm>

namespace mor::vb {

namespace {

// Control ids of a template's lines, in template order.
constexpr UINT kFirstControlId = 1000;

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

CRect PixelRect(const VbTwipsRect& r) {
    const int left = TwipsToPixels(r.left), top = TwipsToPixels(r.top);
    return CRect(left, top, left + TwipsToPixels(r.width), top + TwipsToPixels(r.height));
}

} // namespace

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
    case VbControlKind::None:
        break;
    }
    return "None";
}

namespace {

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
VbControlLine VbTimerLine(std::string name, int intervalMs, bool enabled) {
    VbControlLine line = Line(VbControlKind::Timer, std::move(name), {}, 0);
    line.intervalMs = intervalMs;
    line.enabled = enabled;
    return line;
}
VbControlLine VbAnimationLine(std::string name, VbTwipsRect rect) {
    return Line(VbControlKind::Animation, std::move(name), rect, 0);
}

VbForm::VbForm(std::string caption) : m_caption(std::move(caption)) {}

VbForm::VbForm(const VbFormTemplate& form) : m_caption(form.caption), m_template(&form) {}

VbForm::~VbForm() {
    *m_alive = false;
    onUnload = nullptr;
    onQueryUnload = nullptr;
    if (m_hWnd) {
        DestroyWindow();
    }
}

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
    if (onLoad) {
        onLoad();
    }
    return true;
}

bool VbForm::CreateFromTemplate(CWnd* owner) {
    const VbFormTemplate& t = *m_template;
    const CRect client(0, 0, TwipsToPixels(t.width), TwipsToPixels(t.height));
    const std::string caption = CaptionOf(t.captionText, t.caption);
    if (!CreateEx(FormExStyle(t), nullptr, caption.c_str(), FormStyle(t), client, owner, 0)) {
        return false;
    }
    UINT id = kFirstControlId;
    CWnd* previous = nullptr;
    std::string previousName;
    for (const VbControlLine& c : t.controls) {
        const Key key{c.name, c.index};
        const CRect r = PixelRect(c.rect);
        const ControlRect pixels{r.left, r.top, r.Width(), r.Height()};
        const std::string text = CaptionOf(c.captionText, c.caption);
        const DWORD disabled = c.enabled ? 0 : WS_DISABLED;
        Slot slot{c.kind};
        DialogControl line;
        switch (c.kind) {
        case VbControlKind::Label:
            line = Static(id, text, pixels, SS_LEFT | disabled);
            break;
        case VbControlKind::CommandButton:
            line = PushButton(id, text, pixels, WS_TABSTOP | disabled);
            break;
        case VbControlKind::TextBox:
            line = Edit(id, pixels, ES_AUTOHSCROLL | WS_BORDER | WS_TABSTOP | disabled);
            break;
        case VbControlKind::CheckBox:
            line = Check(id, text, pixels, BS_AUTOCHECKBOX | WS_TABSTOP | disabled);
            break;
        case VbControlKind::OptionButton:
            // A control array's options are one group; a new name starts another.
            line = Radio(id, text, pixels,
                         BS_AUTORADIOBUTTON | (c.name != previousName ? WS_GROUP : 0) | disabled);
            break;
        case VbControlKind::Frame:
            line = Group(id, text, pixels, disabled);
            break;
        case VbControlKind::PictureBox: {
            auto& picture = m_pictures[key];
            if (!picture) {
                picture = std::make_unique<VbPictureBox>();
            }
            if (picture->Create(this, id, r, c.visible)) {
                slot.window = picture.get();
            }
            break;
        }
        case VbControlKind::Animation: {
            auto& animation = m_animations[key];
            if (!animation) {
                animation = std::make_unique<VbAnimation>(*this);
            }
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
            timer->SetInterval(static_cast<uint32_t>(std::max(c.intervalMs, 0)));
            timer->SetEnabled(c.enabled);
            slot.timer = timer.get();
            break;
        }
        case VbControlKind::None:
            break;
        }
        if (line.kind) {
            if (!c.visible) {
                line = line.Hidden();
            }
            slot.window = AfxCreateTemplateControl(this, line, pixels, previous);
        }
        if (slot.window) {
            previous = slot.window;
        }
        m_slots[key] = slot;
        previousName = c.name;
        ++id;
    }
    PlaceAtStart(owner);
    return true;
}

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
        if (owner && owner->GetSafeHwnd() && owner->IsWindowVisible()) {
            owner->GetWindowRect(&over);
            break;
        }
        [[fallthrough]];
    case VbStartUpPosition::CenterScreen:
        over = CRect(0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN));
        break;
    case VbStartUpPosition::WindowsDefault:
        return;
    }
    MoveWindow(over.left + (over.Width() - mine.Width()) / 2,
               over.top + (over.Height() - mine.Height()) / 2, mine.Width(), mine.Height());
}

std::string VbForm::CaptionOf(int textNumber, const std::string& literal) const {
    if (textNumber != 0 && textLookup) {
        return textLookup(textNumber);
    }
    return literal;
}

void VbForm::Show() {
    if (Load()) {
        ShowWindow(SW_SHOW);
    }
}

bool VbForm::ShowModal(CWnd* owner) {
    if (!Load(owner)) {
        return false;
    }
    const HWND ownerHandle = owner ? owner->GetSafeHwnd() : nullptr;
    const bool disableOwner = ownerHandle && owner->IsWindowEnabled();
    if (disableOwner) {
        owner->EnableWindow(FALSE);
    }
    ShowWindow(SW_SHOW);
    const std::shared_ptr<bool> alive = m_alive;
    const auto ownerGone = [ownerHandle] { return ownerHandle && !::IsWindow(ownerHandle); };
    const bool ended = CurrentScheduler().WaitPumping(
        [this, alive, &ownerGone] { return !*alive || !Loaded() || ownerGone(); }, kNoDeadline);
    if (ownerGone()) {
        // The owner took its windows with it; the form goes too.
        if (*alive) {
            ForceUnload();
        }
    } else if (disableOwner) {
        owner->EnableWindow(TRUE);
    }
    return ended;
}

void VbForm::Hide() {
    if (m_hWnd) {
        ShowWindow(SW_HIDE);
    }
}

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

void VbForm::ForceUnload() {
    if (m_hWnd && !m_unloading) {
        m_unloading = true;
        DestroyWindow();
        m_unloading = false;
    }
}

void VbForm::OnClose() {
    if (onQueryUnload && onQueryUnload(VbUnloadMode::FormControlMenu)) {
        return; // refused: the form stays
    }
    ForceUnload();
}

void VbForm::PostNcDestroy() {
    // The wrappers of the framework's controls went with the window.
    m_slots.clear();
    if (onUnload) {
        onUnload();
    }
}

CWnd* VbForm::Control(std::string_view name, int index) const {
    auto it = m_slots.find(Key{std::string(name), index});
    return it == m_slots.end() ? nullptr : it->second.window;
}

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

VbTimer* VbForm::Timer(std::string_view name, int index) const {
    auto it = m_slots.find(Key{std::string(name), index});
    return it == m_slots.end() ? nullptr : it->second.timer;
}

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
