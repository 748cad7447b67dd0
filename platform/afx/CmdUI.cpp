/*
 * Runs the update of one user-interface item: DoUpdate sends this object to the target's update
 * handler, which calls Enable, SetCheck, SetRadio or SetText on it, and these change the menu item
 * at m_nIndex.
 */
#include "platform/afx/CmdUI.h"

#include "platform/afx/CmdTarget.h"
#include "platform/afx/Menu.h"

void CCmdUI::Enable(BOOL bOn) {
    if (m_pMenu) {
        m_pMenu->EnableMenuItem(m_nIndex, MF_BYPOSITION | (bOn ? MF_ENABLED : MF_GRAYED));
    }
    // Set for FALSE as well as TRUE, and without a menu too: DoUpdate reads it to learn whether
    // the handler has decided, and then leaves that decision alone.
    m_bEnableChanged = TRUE;
}

void CCmdUI::SetCheck(int nCheck) {
    if (m_pMenu) {
        m_pMenu->CheckMenuItem(m_nIndex, MF_BYPOSITION | (nCheck ? MF_CHECKED : MF_UNCHECKED));
    }
}

void CCmdUI::SetRadio(BOOL bOn) {
    SetCheck(bOn ? 1 : 0);
}

void CCmdUI::SetText(const std::string& text) {
    if (m_pMenu) {
        // The item keeps its enabled and checked state.
        UINT state = m_pMenu->GetMenuState(m_nIndex, MF_BYPOSITION) & (MF_GRAYED | MF_CHECKED);
        m_pMenu->ModifyMenu(m_nIndex, MF_BYPOSITION | MF_STRING | state, m_nID, text);
    }
}

BOOL CCmdUI::DoUpdate(CCmdTarget* target, BOOL bDisableIfNoHndler) {
    if (!target || m_nID == 0) {
        return TRUE;
    }
    m_bEnableChanged = FALSE;
    BOOL handled = target->OnCmdMsg(m_nID, CN_UPDATE_COMMAND_UI, this, nullptr);
    if (bDisableIfNoHndler && !m_bEnableChanged) {
        AFX_CMDHANDLERINFO info;
        BOOL hasCommand = target->OnCmdMsg(m_nID, CN_COMMAND, this, &info);
        Enable(hasCommand);
    }
    return handled;
}
