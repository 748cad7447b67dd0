#include "platform/vb/VbCheckList.h"

#include "platform/vb/VbFormTemplate.h"

#include <algorithm>
#include <cctype>

namespace mor::vb {

namespace {
// Text order without regard to case, as a sorted list box keeps it.
bool Before(const std::string& a, const std::string& b) {
    for (size_t i = 0; i < a.size() && i < b.size(); ++i) {
        const int ca = std::tolower(static_cast<unsigned char>(a[i]));
        const int cb = std::tolower(static_cast<unsigned char>(b[i]));
        if (ca != cb) {
            return ca < cb;
        }
    }
    return a.size() < b.size();
}
} // namespace

VbCheckList::VbCheckList() {
    checkboxes = true;
    hideColumnHeaders = true;
}

BOOL VbCheckList::Create(CWnd* parent, UINT id, const CRect& rect, bool visible) {
    if (ColumnCount() == 0) {
        // One column the width of the list, less room for a scroll bar.
        AddColumn("", PixelsToTwips(std::max(rect.Width() - 20, 20)));
    }
    return VbListView::Create(parent, id, rect, visible);
}

int VbCheckList::AddItem(const std::string& text) {
    int at = 0;
    while (at < ItemCount() && !Before(text, ItemText(at))) {
        ++at;
    }
    return VbListView::AddItem(text, "", at).value;
}

} // namespace mor::vb
