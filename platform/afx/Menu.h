#pragma once
// Menus: a menu bar or a pop-up, as a tree of items with ids, texts and states. The state lives
// here; Qt shows it when the menu opens. Pop-ups of the menu bar are found by their text
// ("H1", "Mon") and shown with TrackPopupMenu, after an update pass of the owner's command UI.

#include "platform/afx/AfxTypes.h"
#include "platform/afx/Geometry.h"
#include "platform/afx/MenuTemplate.h"

#include <memory>
#include <string>
#include <vector>

class CWnd;

class CMenu {
public:
    CMenu();
    ~CMenu();
    CMenu(const CMenu&) = delete;
    CMenu& operator=(const CMenu&) = delete;

    // Fills the menu from a template (replacing what it held).
    BOOL LoadMenu(const MenuTemplate& menuTemplate);
    // From the registered template of that number.
    BOOL LoadMenu(UINT nIDResource);
    BOOL CreateMenu();
    BOOL CreatePopupMenu();
    BOOL DestroyMenu();

    UINT GetMenuItemCount() const;
    // The command id at a position; -1 (as UINT) for a pop-up, 0 for a separator.
    UINT GetMenuItemID(int nPos) const;
    int GetMenuString(UINT nIDItem, std::string& text, UINT nFlags) const;
    std::string GetMenuString(UINT nIDItem, UINT nFlags) const;
    CMenu* GetSubMenu(int nPos) const;
    // The top-level pop-up whose text is `text`, or null.
    CMenu* FindPopup(const std::string& text) const;
    // MF_GRAYED, MF_CHECKED, MF_POPUP, MF_SEPARATOR bits, or 0xFFFFFFFF when there is no such item.
    UINT GetMenuState(UINT nID, UINT nFlags) const;
    // Return the previous state, or 0xFFFFFFFF when there is no such item.
    UINT EnableMenuItem(UINT nIDEnableItem, UINT nEnable);
    UINT CheckMenuItem(UINT nIDCheckItem, UINT nCheck);
    BOOL ModifyMenu(UINT nPosition, UINT nFlags, UINT nIDNewItem, const std::string& text);
    BOOL AppendMenu(UINT nFlags, UINT nIDNewItem = 0, const std::string& text = "");
    // Appends a pop-up; the menu takes it over.
    BOOL AppendPopup(std::unique_ptr<CMenu> popup, const std::string& text);
    BOOL InsertMenu(UINT nPosition, UINT nFlags, UINT nIDNewItem, const std::string& text);
    BOOL RemoveMenu(UINT nPosition, UINT nFlags);
    BOOL DeleteMenu(UINT nPosition, UINT nFlags) { return RemoveMenu(nPosition, nFlags); }
    // Somewhere in this menu or its pop-ups.
    bool HasCommand(UINT nID) const;

    // Shows the menu at a screen point for `pWnd`: an update pass through pWnd's frame first,
    // then the choice goes to pWnd as WM_COMMAND, or is returned with TPM_RETURNCMD.
    BOOL TrackPopupMenu(UINT nFlags, int x, int y, CWnd* pWnd, const CRect* lpRect = nullptr);

    struct Item {
        std::string text;
        UINT id = 0;
        UINT state = 0; // MF_GRAYED, MF_CHECKED, MF_SEPARATOR
        std::unique_ptr<CMenu> popup;
    };
    const std::vector<Item>& Items() const { return m_items; }

private:
    // The item by id (searching pop-ups) or by position; its menu and index come back.
    Item* Find(UINT nID, UINT nFlags, CMenu** owner = nullptr, int* index = nullptr);
    const Item* Find(UINT nID, UINT nFlags) const;
    void Fill(const std::vector<MenuItemTemplate>& items);

    std::vector<Item> m_items;
    bool m_created = false;
};
