#pragma once
// A menu of the kit used as a pop-up: items with captions, visibility, enabling and a Click
// event, and separators. PopupMenu shows the visible items as the framework's TrackPopupMenu
// shows a menu (a scripted answer when a test gives one, else the menu on the screen, chosen by
// mouse or keys) and runs the Click of the item chosen.

#include <functional>
#include <memory>
#include <string>
#include <vector>

class CWnd;

namespace mor::vb {

struct VbMenuItem {
    std::string name;
    std::string caption;
    bool visible = true;
    bool enabled = true;
    bool separator = false;
    std::function<void()> onClick;
    std::vector<std::unique_ptr<VbMenuItem>> items;

    VbMenuItem& Add(std::string itemName, std::string itemCaption);
    VbMenuItem& AddSeparator(std::string itemName);
    // The item of that name here or below, or null.
    VbMenuItem* Find(const std::string& itemName);
};

// Shows `menu`'s visible items at the owner's point; returns true when an item was chosen.
bool PopupMenu(CWnd* owner, VbMenuItem& menu, int x, int y);

} // namespace mor::vb
