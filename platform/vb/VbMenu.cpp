/*
 * Builds a tree of menu items and shows it as a pop-up. PopupMenu copies the tree into a fresh
 * CMenu through Fill, which numbers the choosable items and notes in a map which item got which
 * number. The number that TrackPopupMenu returns is looked up there, and the item's onClick runs
 * before PopupMenu returns. The map holds plain pointers, so the tree must keep its items while
 * the menu is up.
 */
#include "platform/vb/VbMenu.h"

#include "platform/afx/Menu.h"
#include "platform/afx/Wnd.h"

#include <map>

namespace mor::vb {

VbMenuItem& VbMenuItem::Add(std::string itemName, std::string itemCaption) {
    auto item = std::make_unique<VbMenuItem>();
    item->name = std::move(itemName);
    item->caption = std::move(itemCaption);
    items.push_back(std::move(item));
    // The reference stays good when more items are added: the vector moves its pointers, not the
    // items.
    return *items.back();
}

VbMenuItem& VbMenuItem::AddSeparator(std::string itemName) {
    VbMenuItem& item = Add(std::move(itemName), "-");
    item.separator = true;
    return item;
}

// Searches depth first, beginning with this item itself, so of several items with the same name
// the first in menu order is found.
VbMenuItem* VbMenuItem::Find(const std::string& itemName) {
    if (name == itemName) {
        return this;
    }
    for (auto& item : items) {
        if (VbMenuItem* found = item->Find(itemName)) {
            return found;
        }
    }
    return nullptr;
}

namespace {

// `next` is shared by reference through the recursion, which keeps ids unique across sub-menus: A,
// a sub-menu of B and C, then D get 1, 2, 3 and 4. An invisible item is skipped with everything
// below it.
void Fill(CMenu& menu, VbMenuItem& from, std::map<UINT, VbMenuItem*>& ids, UINT& next) {
    for (auto& item : from.items) {
        if (!item->visible) {
            continue;
        }
        if (item->separator) {
            menu.AppendMenu(MF_SEPARATOR);
        } else if (!item->items.empty()) {
            auto sub = std::make_unique<CMenu>();
            sub->CreatePopupMenu();
            Fill(*sub, *item, ids, next);
            menu.AppendPopup(std::move(sub), item->caption);
        } else {
            UINT id = next++;
            ids[id] = item.get();
            menu.AppendMenu(MF_STRING | (item->enabled ? 0 : MF_GRAYED), id, item->caption);
        }
    }
}

} // namespace

bool PopupMenu(CWnd* owner, VbMenuItem& menu, int x, int y) {
    CMenu popup;
    popup.CreatePopupMenu();
    std::map<UINT, VbMenuItem*> ids;
    // Ids start at 1 because a result of 0 means that nothing was chosen.
    UINT next = 1;
    Fill(popup, menu, ids, next);
    CPoint at(x, y);
    if (owner && owner->GetSafeHwnd()) {
        owner->ClientToScreen(&at);
    }
    // Shown as the framework shows its own pop-ups (a scripted answer first, else the menu
    // itself); the choice is returned rather than sent, since the items act through onClick.
    const UINT chosen = UINT(popup.TrackPopupMenu(TPM_RETURNCMD, at.x, at.y, nullptr));
    if (chosen == 0) {
        return false;
    }
    auto it = ids.find(chosen);
    if (it == ids.end() || !it->second->enabled) {
        return false;
    }
    if (it->second->onClick) {
        it->second->onClick();
    }
    return true;
}

} // namespace mor::vb
