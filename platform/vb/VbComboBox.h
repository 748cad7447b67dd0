#pragma once
// The combo box of the kit: a drop-down combo (an edit box with a list) or a drop-down list,
// with AddItem, RemoveItem, Clear, List, ListCount, ListIndex and Text. Click comes when a
// person picks an entry and when ListIndex is set from code, as the kit does; Change when a
// person edits the text of a drop-down combo.

#include "platform/afx/ComboBox.h"
#include "platform/afx/Wnd.h"

#include <functional>
#include <string>

namespace mor::vb {

enum class VbComboStyle { DropdownCombo = 0, DropdownList = 2 };

class VbComboBox : public CWnd {
public:
    explicit VbComboBox(VbComboStyle style = VbComboStyle::DropdownCombo) : m_style(style) {}
    ~VbComboBox() override;

    using CWnd::Create; // the window's own creation stays callable
    // `rect` is the closed box; the list drops below it.
    BOOL Create(CWnd* parent, UINT id, const CRect& rect, bool visible = true);

    // At `index` (-1: at the end); false for an index past the end.
    bool AddItem(const std::string& text, int index = -1);
    bool RemoveItem(int index);
    void Clear();
    int ListCount() const;
    std::string List(int index) const;
    // -1: none.
    int ListIndex() const;
    // -1 clears the choice; false (nothing changes) for an index out of range.
    bool SetListIndex(int index);
    // The edit box's text, or the chosen entry of a drop-down list.
    std::string Text() const;
    // A drop-down list takes only the text of one of its entries (false otherwise).
    bool SetText(const std::string& text);

    // As a person's choice of an entry makes it.
    void PickItem(int index);

    std::function<void()> onClick;
    std::function<void()> onChange;

protected:
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;

private:
    VbComboStyle m_style;
    CComboBox m_box;
};

} // namespace mor::vb
