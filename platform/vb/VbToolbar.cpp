/*
 * Builds a toolbar from ordinary push buttons, with pictures from an image list. Buttons are kept
 * as records that can be filled before the window exists; Create or a later AddButton gives them
 * their windows, and Layout places them from left to right. A click arrives in OnCommand, which
 * finds the button by control id and passes its key to ClickButton or ClickArrow, the same methods
 * code can call directly. These either raise onButtonClick or open the button's menu.
 */
#include "platform/vb/VbToolbar.h"

#include "platform/afx/DC.h"
#include "platform/afx/Resources.h"

#include <algorithm>

namespace mor::vb {

namespace {

constexpr int kArrowWidth = 14;
constexpr int kMinButtonWidth = 48;

} // namespace

// Turns a picture drawn as text into a registered bitmap and returns its index, or -1 when there
// are no rows or the picture is not square.
int VbImageList::Add(const std::string& name, const std::vector<std::string>& rows,
                     const std::vector<Ink>& palette) {
    const int size = static_cast<int>(rows.size());
    if (size == 0 || std::any_of(rows.begin(), rows.end(), [size](const std::string& row) {
            return static_cast<int>(row.size()) != size;
        })) {
        return -1;
    }
    constexpr COLORREF kClear = RGB(0xFE, 0x01, 0xFE);
    // Characters without a palette entry keep this colour, which RegisterImage also receives. An
    // ink of exactly the same colour could not be told from an unpainted pixel.
    std::vector<COLORREF> pixels(size_t(size) * size_t(size), kClear);
    for (size_t y = 0; y < rows.size(); ++y) {
        for (size_t x = 0; x < rows[y].size(); ++x) {
            for (const Ink& ink : palette) {
                if (ink.mark == rows[y][x]) {
                    // The search does not stop at a match, so the last ink with the same mark
                    // wins. Pixels lie row by row: in a 16 by 16 picture, x 3 and y 2 is element
                    // 35.
                    pixels[y * rows.size() + x] = ink.colour;
                }
            }
        }
    }
    const UINT id = afx::NamedResourceId(name);
    afx::RegisterImage(afx::ResourceKind::Bitmap, id, size, size, pixels, kClear);
    m_ids.push_back(id);
    return Count() - 1;
}

// An index out of range, such as -1, gives null, which the toolbar takes as a button without a
// picture.
HBITMAP VbImageList::Picture(int index) const {
    return index >= 0 && index < Count()
               ? afx::FindImage(afx::ResourceKind::Bitmap, m_ids[size_t(index)])
               : nullptr;
}

VbToolbar::~VbToolbar() {
    if (m_hWnd) {
        DestroyWindow();
    }
}

BOOL VbToolbar::Create(CWnd* parent, UINT id, const CRect& rect, bool visible) {
    if (!CWnd::Create(nullptr, "", WS_CHILD | (visible ? WS_VISIBLE : 0), rect, parent, id)) {
        return FALSE;
    }
    // The tooltips must exist before MakeWindows adds the buttons to them.
    m_tips.Create(this);
    for (auto& button : m_buttons) {
        MakeWindows(*button, m_nextId++);
    }
    Layout();
    return TRUE;
}

// AddButton refuses a key already in use, so the first match is the only one. The pointer stays
// good when buttons are added, since the list holds each record through its own unique_ptr.
VbToolbar::Button* VbToolbar::Find(const std::string& key) {
    for (auto& button : m_buttons) {
        if (button->key == key) {
            return button.get();
        }
    }
    return nullptr;
}

const VbToolbar::Button* VbToolbar::Find(const std::string& key) const {
    return const_cast<VbToolbar*>(this)->Find(key);
}

bool VbToolbar::AddButton(const std::string& key, const std::string& caption,
                          const std::string& toolTip, VbButtonStyle style, int image) {
    if (Find(key) != nullptr) {
        return false;
    }
    auto button = std::make_unique<Button>();
    button->key = key;
    button->caption = caption;
    button->toolTip = toolTip;
    button->style = style;
    button->image = image;
    button->menu.name = key;
    m_buttons.push_back(std::move(button));
    // Before Create the record alone is kept, and Create makes its windows later.
    if (m_hWnd) {
        MakeWindows(*m_buttons.back(), m_nextId++);
        Layout();
    }
    return true;
}

// Makes the push button and, for the DropDown style, a second narrow one for the arrow. The
// picture is set only here, so imageList must be filled before this runs. The caller has already
// taken the button's id from m_nextId, so the arrow gets a different one.
void VbToolbar::MakeWindows(Button& button, UINT id) {
    button.window = std::make_unique<CButton>();
    // The size is a placeholder until the Layout call that follows in both callers.
    button.window->Create(button.caption.c_str(), WS_CHILD | WS_VISIBLE | BS_PUSHBUTTON,
                          CRect(0, 0, 1, 1), this, id);
    if (HBITMAP picture = imageList.Picture(button.image)) {
        button.window->SetBitmap(picture);
    }
    if (!button.toolTip.empty()) {
        m_tips.AddTool(button.window.get(), button.toolTip);
    }
    if (button.style == VbButtonStyle::DropDown) {
        button.arrow = std::make_unique<CButton>();
        button.arrow->Create("v", WS_CHILD | WS_VISIBLE | BS_PUSHBUTTON, CRect(0, 0, 1, 1), this,
                             m_nextId++);
        if (!button.toolTip.empty()) {
            m_tips.AddTool(button.arrow.get(), button.toolTip);
        }
    }
    // The button may have been disabled before it had windows, so the stored state is applied now.
    button.ForEachWindow([&](CButton& window) { window.EnableWindow(button.enabled); });
}

// Places the buttons edge to edge at the full height of the client area. It runs again after each
// change that can alter a width or leave a gap, and on resizing.
void VbToolbar::Layout() {
    if (!m_hWnd) {
        return;
    }
    CRect client;
    GetClientRect(&client);
    const int height = client.Height();
    int left = 0;
    CClientDC dc(this);
    for (auto& button : m_buttons) {
        if (!button->window) {
            continue;
        }
        const bool shown = button->visible;
        button->ForEachWindow(
            [shown](CButton& window) { window.ShowWindow(shown ? SW_SHOW : SW_HIDE); });
        // A hidden button takes no room, so the ones after it move left.
        if (!shown) {
            continue;
        }
        // Wide enough for its caption and its picture.
        HBITMAP picture = imageList.Picture(button->image);
        const int textWidth = dc.GetTextExtent(button->caption).cx;
        // A caption 60 pixels wide with a 16-pixel picture gives 60 + 16 + 20 = 96; a caption of
        // 20 without one gives 36 and is raised to 48. An arrow adds 14 after that.
        const int width = std::max(kMinButtonWidth,
                                   textWidth + 16 + (picture ? afx::ImageSize(picture).cx + 4 : 0));
        button->window->MoveWindow(left, 0, width, height);
        left += width;
        if (button->arrow) {
            button->arrow->MoveWindow(left, 0, kArrowWidth, height);
            left += kArrowWidth;
        }
    }
}

void VbToolbar::OnSize(UINT nType, int cx, int cy) {
    CWnd::OnSize(nType, cx, cy);
    Layout();
}

std::vector<std::string> VbToolbar::Keys() const {
    std::vector<std::string> keys;
    for (const auto& button : m_buttons) {
        keys.push_back(button->key);
    }
    return keys;
}

// The menu record exists for every button, but it is handed out only for styles that can open it;
// an unknown key gives null too.
VbMenuItem* VbToolbar::ButtonMenu(const std::string& key) {
    Button* button = Find(key);
    return button != nullptr && button->style != VbButtonStyle::Default ? &button->menu : nullptr;
}

std::string VbToolbar::Caption(const std::string& key) const {
    const Button* button = Find(key);
    return button != nullptr ? button->caption : std::string();
}

void VbToolbar::SetCaption(const std::string& key, const std::string& caption) {
    if (Button* button = Find(key)) {
        button->caption = caption;
        // Without a window the stored caption is enough, as MakeWindows reads it. With one, the
        // new text can change the width, so the row is placed again.
        if (button->window) {
            button->window->SetWindowText(caption);
            Layout();
        }
    }
}

std::string VbToolbar::ToolTipText(const std::string& key) const {
    const Button* button = Find(key);
    return button != nullptr ? button->toolTip : std::string();
}

void VbToolbar::SetToolTipText(const std::string& key, const std::string& text) {
    Button* button = Find(key);
    if (button == nullptr) {
        return;
    }
    button->toolTip = text;
    button->ForEachWindow([&](CButton& window) {
        // The old entry is removed first, so that the window does not end up registered twice.
        m_tips.DelTool(&window);
        m_tips.AddTool(&window, text);
    });
}

bool VbToolbar::ButtonEnabled(const std::string& key) const {
    const Button* button = Find(key);
    return button != nullptr && button->enabled;
}

void VbToolbar::SetButtonEnabled(const std::string& key, bool enabled) {
    Button* button = Find(key);
    if (button == nullptr) {
        return;
    }
    button->enabled = enabled;
    button->ForEachWindow([enabled](CButton& window) { window.EnableWindow(enabled); });
}

bool VbToolbar::ButtonVisible(const std::string& key) const {
    const Button* button = Find(key);
    return button != nullptr && button->visible;
}

void VbToolbar::SetButtonVisible(const std::string& key, bool visible) {
    if (Button* button = Find(key)) {
        button->visible = visible;
        // Layout does the showing and hiding as well as closing the gap; before Create it returns
        // at once and the stored flag is applied later.
        Layout();
    }
}

int VbToolbar::Image(const std::string& key) const {
    const Button* button = Find(key);
    return button != nullptr ? button->image : -1;
}

CButton* VbToolbar::ButtonWindow(const std::string& key) const {
    const Button* button = Find(key);
    return button != nullptr ? button->window.get() : nullptr;
}

CButton* VbToolbar::ArrowWindow(const std::string& key) const {
    const Button* button = Find(key);
    return button != nullptr ? button->arrow.get() : nullptr;
}

// Opens the menu at the lower left corner of the given window, converted from screen to toolbar
// coordinates. Without a window it opens at 0, 0.
bool VbToolbar::DropMenu(Button& button, CWnd* under) {
    CRect place(0, 0, 0, 0);
    if (under != nullptr && under->GetSafeHwnd()) {
        under->GetWindowRect(&place);
        ScreenToClient(&place);
    }
    return PopupMenu(this, button.menu, place.left, place.bottom);
}

// A Menu button opens its menu here and raises no click event. A DropDown button raises the event
// like a default one, because its menu belongs to the arrow. True means the click was accepted,
// even when no handler is set.
bool VbToolbar::ClickButton(const std::string& key) {
    Button* button = Find(key);
    if (button == nullptr || !button->enabled || !button->visible) {
        return false;
    }
    if (button->style == VbButtonStyle::Menu) {
        return DropMenu(*button, button->window.get());
    }
    if (onButtonClick) {
        onButtonClick(key);
    }
    return true;
}

bool VbToolbar::ClickArrow(const std::string& key) {
    Button* button = Find(key);
    if (button == nullptr || button->style != VbButtonStyle::DropDown || !button->enabled ||
        !button->visible) {
        return false;
    }
    return DropMenu(*button, button->arrow.get());
}

BOOL VbToolbar::OnCommand(WPARAM wParam, LPARAM lParam) {
    if (HIWORD(wParam) == BN_CLICKED) {
        const UINT id = LOWORD(wParam);
        for (auto& button : m_buttons) {
            if (button->window && UINT(button->window->GetDlgCtrlID()) == id) {
                ClickButton(button->key);
                // The message counts as handled even when the click was refused. Returning at once
                // also matters because a handler may add buttons, which can invalidate the
                // iterators of this loop.
                return TRUE;
            }
            if (button->arrow && UINT(button->arrow->GetDlgCtrlID()) == id) {
                ClickArrow(button->key);
                return TRUE;
            }
        }
    }
    return CWnd::OnCommand(wParam, lParam);
}

} // namespace mor::vb
