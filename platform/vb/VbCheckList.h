#pragma once
// A sorted list box with a check box on each entry (the kit's list box of style Checkbox with
// Sorted set): entries stay in alphabetical order without regard to case, Selected(i) is the
// entry's check, ListIndex the highlighted entry. ItemCheck comes when a person checks or
// unchecks an entry.

#include "platform/vb/VbListView.h"

#include <string>

namespace mor::vb {

class VbCheckList : public VbListView {
public:
    VbCheckList();

    using CWnd::Create; // the window's own creation stays callable
    BOOL Create(CWnd* parent, UINT id, const CRect& rect, bool visible = true);

    // Inserts the entry at its place in the order; its index.
    int AddItem(const std::string& text);
    int ListCount() const { return ItemCount(); }
    std::string List(int index) const { return ItemText(index); }
    bool Selected(int index) const { return Checked(index); }
    bool SetSelected(int index, bool checked) { return SetChecked(index, checked); }
    int ListIndex() const { return SelectedItem(); }
    bool SetListIndex(int index) { return SelectItem(index); }
    void Clear() { ClearItems(); }
};

} // namespace mor::vb
