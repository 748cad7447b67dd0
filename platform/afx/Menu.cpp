/*
 * Holds menus as trees of items, where each item with a popup owns a nested CMenu. Templates are
 * registered by number and copied into the tree by LoadMenu and Fill; later changes touch only the
 * tree. Most lookups go through Find, which takes either a command id or a position.
 * TrackPopupMenu lets the owner update the states, gets a choice from Prompts or from a Qt menu
 * built out of the tree, and then returns it or sends it as a command.
 */
#include "platform/afx/Menu.h"

#include "platform/afx/PaintScope.h"
#include "platform/afx/Prompts.h"
#include "platform/afx/ResourceTable.h"
#include "platform/afx/Wnd.h"
#include "platform/afx/qt/AfxQt.h"
#include "platform/afx/qt/QtMenus.h"

#include <QAction>
#include <QCursor>
#include <QMenu>

void RegisterMenuTemplate(const MenuTemplate& menu) {
    mor::afx::ResourceTable<MenuTemplate>::Register(menu);
}

const MenuTemplate* FindMenuTemplate(UINT id) {
    return mor::afx::ResourceTable<MenuTemplate>::Find(id);
}

CMenu::CMenu() = default;
CMenu::~CMenu() = default;

// Appends to m_items, so LoadMenu clears them first. Calls itself for each nested level.
void CMenu::Fill(const std::vector<MenuItemTemplate>& items) {
    for (const MenuItemTemplate& t : items) {
        Item item;
        item.text = t.text;
        item.id = t.id;
        item.state = t.flags & (MF_GRAYED | MF_CHECKED | MF_SEPARATOR);
        if (!t.items.empty()) {
            item.popup = std::make_unique<CMenu>();
            item.popup->m_created = true;
            item.popup->Fill(t.items);
            // A pop-up has no command of its own; its id is -1 whatever the template says.
            item.id = static_cast<UINT>(-1);
        }
        m_items.push_back(std::move(item));
    }
}

BOOL CMenu::LoadMenu(const MenuTemplate& menuTemplate) {
    m_items.clear();
    m_created = true;
    Fill(menuTemplate.items);
    return TRUE;
}

BOOL CMenu::LoadMenu(UINT nIDResource) {
    const MenuTemplate* t = FindMenuTemplate(nIDResource);
    // An unknown number leaves the menu's present items untouched.
    return t ? LoadMenu(*t) : FALSE;
}

BOOL CMenu::CreateMenu() {
    m_items.clear();
    m_created = true;
    return TRUE;
}

BOOL CMenu::CreatePopupMenu() {
    return CreateMenu();
}

BOOL CMenu::DestroyMenu() {
    m_items.clear();
    m_created = false;
    return TRUE;
}

UINT CMenu::GetMenuItemCount() const {
    return static_cast<UINT>(m_items.size());
}

UINT CMenu::GetMenuItemID(int nPos) const {
    if (nPos < 0 || nPos >= static_cast<int>(m_items.size())) {
        return static_cast<UINT>(-1);
    }
    const Item& item = m_items[static_cast<size_t>(nPos)];
    if (item.popup) {
        return static_cast<UINT>(-1);
    }
    return (item.state & MF_SEPARATOR) ? 0 : item.id;
}

// By position, only this menu's own items count. By command, the search goes depth first through
// the pop-ups and the first match wins; pop-ups themselves and separators never match. owner and
// index are written only on success. The returned pointer lasts until the owning menu's items are
// added to or removed.
CMenu::Item* CMenu::Find(UINT nID, UINT nFlags, CMenu** owner, int* index) {
    if (nFlags & MF_BYPOSITION) {
        if (nID >= m_items.size()) {
            return nullptr;
        }
        if (owner) {
            *owner = this;
        }
        if (index) {
            *index = static_cast<int>(nID);
        }
        return &m_items[nID];
    }
    for (size_t i = 0; i < m_items.size(); ++i) {
        Item& item = m_items[i];
        if (item.popup) {
            // The nested call fills in owner and index, so they name the pop-up that really holds
            // the item, not this menu.
            if (Item* found = item.popup->Find(nID, nFlags, owner, index)) {
                return found;
            }
        } else if (!(item.state & MF_SEPARATOR) && item.id == nID) {
            if (owner) {
                *owner = this;
            }
            if (index) {
                *index = static_cast<int>(i);
            }
            return &item;
        }
    }
    return nullptr;
}

const CMenu::Item* CMenu::Find(UINT nID, UINT nFlags) const {
    return const_cast<CMenu*>(this)->Find(nID, nFlags);
}

int CMenu::GetMenuString(UINT nIDItem, std::string& text, UINT nFlags) const {
    const Item* item = Find(nIDItem, nFlags);
    // A missing item gives an empty text and length 0, the same as an item without text.
    text = item ? item->text : std::string();
    return static_cast<int>(text.size());
}

std::string CMenu::GetMenuString(UINT nIDItem, UINT nFlags) const {
    std::string text;
    GetMenuString(nIDItem, text, nFlags);
    return text;
}

CMenu* CMenu::GetSubMenu(int nPos) const {
    if (nPos < 0 || nPos >= static_cast<int>(m_items.size())) {
        return nullptr;
    }
    return m_items[static_cast<size_t>(nPos)].popup.get();
}

CMenu* CMenu::FindPopup(const std::string& text) const {
    for (const Item& item : m_items) {
        if (item.popup && item.text == text) {
            return item.popup.get();
        }
    }
    return nullptr;
}

UINT CMenu::GetMenuState(UINT nID, UINT nFlags) const {
    const Item* item = Find(nID, nFlags);
    if (!item) {
        return 0xFFFFFFFF;
    }
    UINT state = item->state;
    if (item->popup) {
        // The bit is not stored in the item; it follows from having a nested menu.
        state |= MF_POPUP;
    }
    return state;
}

UINT CMenu::EnableMenuItem(UINT nIDEnableItem, UINT nEnable) {
    // nEnable carries both the lookup mode and the new state: MF_BYPOSITION | MF_GRAYED with 2
    // grays the third item and returns 0 if it was enabled before.
    Item* item = Find(nIDEnableItem, nEnable);
    if (!item) {
        return 0xFFFFFFFF;
    }
    UINT old = item->state & (MF_GRAYED | MF_DISABLED);
    item->state =
        (item->state & ~(MF_GRAYED | MF_DISABLED)) | (nEnable & (MF_GRAYED | MF_DISABLED));
    return old;
}

UINT CMenu::CheckMenuItem(UINT nIDCheckItem, UINT nCheck) {
    Item* item = Find(nIDCheckItem, nCheck);
    if (!item) {
        return 0xFFFFFFFF;
    }
    UINT old = item->state & MF_CHECKED;
    // Only the check bit changes, so a grayed item stays grayed.
    item->state = (item->state & ~MF_CHECKED) | (nCheck & MF_CHECKED);
    return old;
}

BOOL CMenu::ModifyMenu(UINT nPosition, UINT nFlags, UINT nIDNewItem, const std::string& text) {
    Item* item = Find(nPosition, nFlags);
    if (!item) {
        return FALSE;
    }
    item->text = text;
    // A pop-up keeps its id of -1 and its nested menu; only its text and state change.
    if (!item->popup) {
        item->id = nIDNewItem;
    }
    // An existing check mark survives even when nFlags has no MF_CHECKED, while the gray, disabled
    // and separator bits are replaced by those in nFlags.
    item->state = (item->state & MF_CHECKED) | (nFlags & (MF_GRAYED | MF_DISABLED | MF_SEPARATOR));
    if (nFlags & MF_CHECKED) {
        item->state |= MF_CHECKED;
    }
    return TRUE;
}

BOOL CMenu::AppendMenu(UINT nFlags, UINT nIDNewItem, const std::string& text) {
    Item item;
    item.text = text;
    item.id = nIDNewItem;
    item.state = nFlags & (MF_GRAYED | MF_DISABLED | MF_CHECKED | MF_SEPARATOR);
    m_items.push_back(std::move(item));
    return TRUE;
}

BOOL CMenu::AppendPopup(std::unique_ptr<CMenu> popup, const std::string& text) {
    if (!popup) {
        return FALSE;
    }
    Item item;
    item.text = text;
    item.id = static_cast<UINT>(-1);
    // Ownership moves to the item, so the nested menu lives until the item is erased or this menu
    // is destroyed.
    item.popup = std::move(popup);
    m_items.push_back(std::move(item));
    return TRUE;
}

BOOL CMenu::InsertMenu(UINT nPosition, UINT nFlags, UINT nIDNewItem, const std::string& text) {
    Item item;
    item.text = text;
    item.id = nIDNewItem;
    item.state = nFlags & (MF_GRAYED | MF_DISABLED | MF_CHECKED | MF_SEPARATOR);
    size_t at = m_items.size();
    if (nFlags & MF_BYPOSITION) {
        // A position past the end appends: 9 in a menu of three items becomes 3.
        at = std::min<size_t>(nPosition, m_items.size());
    } else {
        for (size_t i = 0; i < m_items.size(); ++i) {
            if (m_items[i].id == nPosition) {
                at = i;
                break;
            }
        }
    }
    m_items.insert(m_items.begin() + static_cast<std::ptrdiff_t>(at), std::move(item));
    return TRUE;
}

BOOL CMenu::RemoveMenu(UINT nPosition, UINT nFlags) {
    CMenu* owner = nullptr;
    int index = -1;
    if (!Find(nPosition, nFlags, &owner, &index) || !owner) {
        return FALSE;
    }
    // The item is erased from the menu that holds it, which may be a nested pop-up. Erasing a
    // pop-up item destroys its whole subtree.
    owner->m_items.erase(owner->m_items.begin() + index);
    return TRUE;
}

bool CMenu::HasCommand(UINT nID) const {
    return Find(nID, MF_BYCOMMAND) != nullptr;
}

BOOL CMenu::TrackPopupMenu(UINT nFlags, int x, int y, CWnd* pWnd, const CRect*) {
    MOR_CHECK_NO_MODAL_IN_PAINT("pop-up menu", return FALSE);
    if (pWnd) {
        // Sent before anything reads the items, so that changes the handler makes to this menu
        // show up in what is displayed.
        pWnd->SendMessage(WM_INITMENUPOPUP, reinterpret_cast<WPARAM>(this), 0);
    }
    std::optional<UINT> chosen = mor::afx::Prompts().TrackPopupMenu(*this, CPoint(x, y));
    // No choice from Prompts and no modal run allowed: treated like a menu closed without a
    // choice.
    if (!chosen && !mor::afx::ModalRun::MayStart()) {
        chosen = 0u;
    }
    if (!chosen) {
        QMenu menu;
        mor::afx::BuildQMenu(&menu, this, pWnd);
        QAction* action = nullptr;
        {
            // The inner scope ends the modal run before the chosen command is sent, so its handler
            // does not run inside the menu's own run. The lambda lets the run close the menu.
            mor::afx::ModalRun run(
                nullptr, [&menu] { menu.close(); }, MSGF_MENU, pWnd);
            action = menu.exec(QPoint(x, y));
        }
        // exec returns null when the menu is dismissed, which becomes 0, the value for no choice.
        chosen = action ? action->data().toUInt() : 0u;
    }
    if (nFlags & TPM_RETURNCMD) {
        // With TPM_RETURNCMD the result is the command id itself and no WM_COMMAND is sent;
        // otherwise it only tells whether something was chosen.
        return static_cast<BOOL>(*chosen);
    }
    if (*chosen && pWnd) {
        pWnd->SendMessage(WM_COMMAND, MAKEWPARAM(*chosen, 0), 0);
    }
    return *chosen ? TRUE : FALSE;
}
