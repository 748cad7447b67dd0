#pragma once
// The state of one user-interface item (menu item, tool-bar button, status pane, dialog-bar
// control) handed to its update handler. Bars derive their own kinds; the base serves menus.

#include "platform/afx/AfxTypes.h"

#include <string>

class CCmdTarget;
class CMenu;
class CWnd;

class CCmdUI {
public:
    CCmdUI() = default;
    virtual ~CCmdUI() = default;

    UINT m_nID = 0;
    UINT m_nIndex = 0;
    UINT m_nIndexMax = 0;
    CMenu* m_pMenu = nullptr; // the menu holding the item, when it is a menu item
    CWnd* m_pOther = nullptr; // the bar or control, otherwise
    BOOL m_bEnableChanged = FALSE;
    BOOL m_bContinueRouting = FALSE;

    virtual void Enable(BOOL bOn = TRUE);
    virtual void SetCheck(int nCheck = 1);
    virtual void SetRadio(BOOL bOn = TRUE);
    virtual void SetText(const std::string& text);
    void ContinueRouting() { m_bContinueRouting = TRUE; }

    // Routes the update through `target`; with bDisableIfNoHndler an item that no update
    // handler enabled is enabled only when some command handler exists for its id.
    BOOL DoUpdate(CCmdTarget* target, BOOL bDisableIfNoHndler);
};
