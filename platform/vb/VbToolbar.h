#pragma once
// The tool bar of the common controls: a row of buttons, each with a key, a caption, a tool
// tip and a picture of the bar's image list. A drop-down button carries a menu of its own
// (ButtonMenus) shown from its arrow, while a click on the button itself is a plain click. A
// bar whose buttons are all menus serves a form as its menu bar: a click drops the menu down.
// Menus show through the framework's prompts, so tests script the choice.

#include "platform/afx/Button.h"
#include "platform/afx/ToolTipCtrl.h"
#include "platform/afx/Wnd.h"
#include "platform/vb/VbMenu.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace mor::vb {

// The bar's pictures: each one square, drawn from rows of characters, one character a pixel
// through `palette` (a character not in it is transparent), and registered as the bitmap
// resource of its name.
class VbImageList {
public:
    struct Ink {
        char mark;
        COLORREF colour;
    };
    // The picture's index; -1 when the rows are not all as long as there are rows.
    int Add(const std::string& name, const std::vector<std::string>& rows,
            const std::vector<Ink>& palette);
    int Count() const { return static_cast<int>(m_ids.size()); }
    // The picture, or null for an index outside the list.
    HBITMAP Picture(int index) const;

private:
    std::vector<UINT> m_ids;
};

enum class VbButtonStyle {
    Default = 0,
    // The button with an arrow beside it that drops its menu down.
    DropDown = 5,
    // The whole button drops its menu down (an entry of a menu bar).
    Menu = 100,
};

class VbToolbar : public CWnd {
public:
    VbToolbar() = default;
    ~VbToolbar() override;

    using CWnd::Create; // the window's own creation stays callable
    BOOL Create(CWnd* parent, UINT id, const CRect& rect, bool visible = true);

    VbImageList imageList;
    // Adds a button at the end; image -1 shows none. False for a key already on the bar.
    bool AddButton(const std::string& key, const std::string& caption,
                   const std::string& toolTip = {}, VbButtonStyle style = VbButtonStyle::Default,
                   int image = -1);
    int ButtonCount() const { return static_cast<int>(m_buttons.size()); }
    std::vector<std::string> Keys() const;
    // The menu of a drop-down or menu button (its entries' onClick run when chosen); null for
    // another key.
    VbMenuItem* ButtonMenu(const std::string& key);

    std::string Caption(const std::string& key) const;
    void SetCaption(const std::string& key, const std::string& caption);
    std::string ToolTipText(const std::string& key) const;
    void SetToolTipText(const std::string& key, const std::string& text);
    bool ButtonEnabled(const std::string& key) const;
    void SetButtonEnabled(const std::string& key, bool enabled);
    bool ButtonVisible(const std::string& key) const;
    void SetButtonVisible(const std::string& key, bool visible);
    int Image(const std::string& key) const;

    // ButtonClick of an enabled button that is not a menu.
    std::function<void(const std::string& key)> onButtonClick;

    // As a person would: a click on the button (a menu button drops its menu), and a click on
    // a drop-down button's arrow. False when nothing happened (no such key, disabled, hidden,
    // or the menu was left without a choice).
    bool ClickButton(const std::string& key);
    bool ClickArrow(const std::string& key);
    // The button's window and its arrow's (none for other styles), for tests and layout.
    CButton* ButtonWindow(const std::string& key) const;
    CButton* ArrowWindow(const std::string& key) const;

protected:
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
    void OnSize(UINT nType, int cx, int cy) override;

private:
    struct Button {
        std::string key;
        std::string caption;
        std::string toolTip;
        VbButtonStyle style = VbButtonStyle::Default;
        int image = -1;
        bool enabled = true;
        bool visible = true;
        VbMenuItem menu;
        std::unique_ptr<CButton> window;
        std::unique_ptr<CButton> arrow;
        // The button's window and its arrow's, those that exist.
        template <class F>
        void ForEachWindow(F f) {
            for (CButton* made : {window.get(), arrow.get()}) {
                if (made != nullptr) {
                    f(*made);
                }
            }
        }
    };
    Button* Find(const std::string& key);
    const Button* Find(const std::string& key) const;
    void MakeWindows(Button& button, UINT id);
    void Layout();
    bool DropMenu(Button& button, CWnd* under);

    std::vector<std::unique_ptr<Button>> m_buttons;
    CToolTipCtrl m_tips;
    UINT m_nextId = 100;
};

} // namespace mor::vb
