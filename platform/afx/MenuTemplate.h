#pragma once
// A menu as data, like a resource script's MENU: nested items with ids and texts.
//
//     static const MenuTemplate kMainMenu{
//         .id = 129,
//         .items = {{.text = "&File", .items = {{.text = "E&xit", .id = ID_APP_EXIT}}},
//                   {.text = "H1", .items = {{.text = "Call", .id = 32850}}}}};

#include "platform/afx/AfxTypes.h"

#include <string>
#include <vector>

struct MenuItemTemplate {
    std::string text;
    UINT id = 0;
    // A pop-up when it has items.
    std::vector<MenuItemTemplate> items = {};
    // MF_SEPARATOR, MF_GRAYED, MF_CHECKED.
    UINT flags = 0;
};

struct MenuTemplate {
    UINT id = 0;
    std::vector<MenuItemTemplate> items = {};
};

// Menus of the program by resource number (frames load theirs by their resource id).
void RegisterMenuTemplate(const MenuTemplate& menu);
const MenuTemplate* FindMenuTemplate(UINT id);
