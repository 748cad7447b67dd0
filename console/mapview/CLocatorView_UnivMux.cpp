// The universal multiplexer's pop-up: the main menu's "UnivMux" item holds the entries of the
// multiplexer last shown, so it is rebuilt for each one before it is shown.

#include "console/mapview/CLocatorView.h"

#include "console/app/CMor3App.h"
#include "console/frame/CMainFrame.h"
#include "console/site/CUnivMux.h"
#include "platform/afx/Menu.h"

#include <algorithm>
#include <vector>

namespace {

constexpr UINT kSiteSelect = CLocatorView::ID_MULTIPLEXER_SELECT; // 32865
constexpr UINT kFirstCommand = 32866;
constexpr UINT kLastCommand = 32899;
// A command's function: the entry whose number is the command minus this.
constexpr UINT kFunctionOffset = 32516;
// From this command on the item's id is moved up to the layouts' ids (33063 to 33082).
constexpr UINT kFirstLayoutCommand = 32880;
constexpr UINT kLayoutIdOffset = 183;

UINT ItemId(UINT command) {
    return command >= kFirstLayoutCommand ? command + kLayoutIdOffset : command;
}

// The command an item stands for, for keeping the items in the order of the commands.
UINT CommandOf(UINT id) {
    return id >= kFirstLayoutCommand + kLayoutIdOffset ? id - kLayoutIdOffset : id;
}

} // namespace

void CLocatorView::RebuildUnivMuxMenu(CMenu& popup, const CUnivMux& mux) {
    std::vector<UINT> stale;
    for (const CMenu::Item& item : popup.Items()) {
        if (!item.popup && item.id > kSiteSelect) {
            stale.push_back(item.id);
        }
    }
    for (UINT command = kFirstCommand; command <= kLastCommand; ++command) {
        const CSite* entry = mux.m_MenuItems.Find(static_cast<int>(command - kFunctionOffset));
        if (entry == nullptr) {
            continue;
        }
        const UINT id = ItemId(command);
        if (popup.HasCommand(id)) {
            popup.ModifyMenu(id, MF_BYCOMMAND | MF_STRING, id, entry->m_String1);
            stale.erase(std::remove(stale.begin(), stale.end(), id), stale.end());
            continue;
        }
        // In the order of the commands, after "Site Select".
        UINT position = 0;
        for (const CMenu::Item& item : popup.Items()) {
            if (item.popup || item.id == 0 || CommandOf(item.id) < command) {
                ++position;
            }
        }
        popup.InsertMenu(position, MF_BYPOSITION | MF_STRING, id, entry->m_String1);
    }
    for (UINT id : stale) {
        popup.RemoveMenu(id, MF_BYCOMMAND);
    }
}

void CLocatorView::ShowUnivMuxMenu(const CUnivMux& mux) {
    CMor3App* app = GetMor3App();
    CMenu* bar = app && app->MainFrame() ? app->MainFrame()->GetMenu() : nullptr;
    CMenu* popup = bar ? bar->FindPopup("UnivMux") : nullptr;
    if (popup == nullptr) {
        return;
    }
    RebuildUnivMuxMenu(*popup, mux);
    const CPoint at = ConsolePoint(CPoint(mux.m_Location.x, mux.m_Location.y + 32));
    popup->TrackPopupMenu(TPM_LEFTALIGN | TPM_RIGHTBUTTON, at.x, at.y, this);
}
