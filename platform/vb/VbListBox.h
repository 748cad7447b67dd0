#pragma once
// The kit's list box: AddItem, Clear, List, ListCount and ListIndex. Click comes when a person
// picks a row and also when code sets ListIndex, as the kit does.

#include "platform/afx/ListBox.h"
#include "platform/afx/Wnd.h"

#include <functional>
#include <string>

namespace mor::vb {

class VbListBox : public CWnd {
public:
    VbListBox() = default;
    ~VbListBox() override;

    using CWnd::Create; // the window's own creation stays callable
    BOOL Create(CWnd* parent, UINT id, const CRect& rect, bool visible = true);

    void AddItem(const std::string& text);
    void Clear();
    int ListCount() const;
    std::string List(int index) const;
    // -1: none.
    int ListIndex() const;
    // Raises Click, also when the row was already the chosen one; false (nothing happens) for
    // an index out of range.
    bool SetListIndex(int index);
    // As a person's click on a row makes it.
    void PickItem(int index);

    std::function<void()> onClick;

protected:
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
    void OnSize(UINT nType, int cx, int cy) override;

private:
    CListBox m_list;
};

} // namespace mor::vb
