// Programming mode's "Dbl" menu on the selected site.

#include "console/mapview/CLocatorView.h"

#include "console/app/CMor3App.h"
#include "console/dialogs/maps/CSiteNumberDlg.h"
#include "console/document/CLocatorDoc.h"
#include "console/mapview/AlarmCounters.h"
#include "console/mapview/ProgrammingEdits.h"
#include "console/site/CAlarmSite.h"
#include "console/site/CBaseCameraSite.h"
#include "console/site/CMonitorSite.h"
#include "console/site/CSite.h"
#include "console/site/CUserSetup.h"
#include "platform/afx/CmdUI.h"
#include "platform/afx/Prompts.h"

namespace {
// The right that lets a user into programming mode.
constexpr const char* kProgramRight = "Program Button";
} // namespace

// Every command is mapped with an update handler that tests the same mode and selection conditions
// as the command, so an item is greyed when choosing it would do nothing.
void CLocatorView::MapProgrammingCommands() {
    MapCommand(ID_SITE_DELETE, &CLocatorView::OnDeleteSelected);
    MapUpdateUI(ID_SITE_DELETE, &CLocatorView::OnUpdateEditingCommand);
    MapCommand(ID_SITE_PROPERTIES, &CLocatorView::OnSiteProperties);
    MapUpdateUI(ID_SITE_PROPERTIES, &CLocatorView::OnUpdateSiteProperties);
    MapCommand(ID_SITE_RENUMBER, &CLocatorView::OnRenumber);
    MapUpdateUI(ID_SITE_RENUMBER, &CLocatorView::OnUpdateRenumber);
}

// Both conditions are needed: programming mode and a logged-in user. Without an application object
// the answer is false, so the commands below stay disabled.
bool CLocatorView::EditingMap() const {
    const CMor3App* app = GetMor3App();
    return app && app->InProgrammingMode() != 0 && app->UserLoggedIn();
}

// Stricter than EditingMap(): the current user must also hold kProgramRight. No current user means
// false.
bool CLocatorView::ProgrammingDomes() const {
    const CMor3App* app = GetMor3App();
    const CUserSetup* user = app ? app->CurrentUser() : nullptr;
    return EditingMap() && user && user->m_Rights.Contains(kProgramRight);
}

void CLocatorView::OnUpdateEditingCommand(CCmdUI* pCmdUI) {
    pCmdUI->Enable(EditingMap() && m_pSelectedSite ? TRUE : FALSE);
}

void CLocatorView::OnDeleteSelected() {
    CMor3App* app = GetMor3App();
    CLocatorDoc* doc = GetDocument();
    // Kept in a local because Deselect() runs before the deletion, which still needs the site.
    CSite* site = m_pSelectedSite;
    if (!app || !doc || !site || !EditingMap()) {
        return;
    }
    if (AfxMessageBox(mor::mapview::DeleteQuestion(*site), MB_YESNO) == IDYES) {
        Deselect();
        // The type tag picks the deletion path: alarm contacts have their own, every other site
        // goes through DeleteSite(). After this call the site pointer is not used again; the later
        // steps read only the returned result.
        const CLocatorDoc::SiteDeletion deletion = site->m_Byte == CAlarmSite::kTypeTag
                                                       ? doc->DeleteAlarmContact(site)
                                                       : doc->DeleteSite(site);
        mor::mapview::ApplySiteDeletion(deletion, app->AlarmStates(), NoOfShuntedAlarms());
        if (deletion.displayMonitor) {
            app->SetCommandTemplatesAddress(0);
        }
        if (deletion.hideVideo) {
            app->SetVideoMode(DisplayMode::Map);
        }
    }
    // Whatever the answer, the map as it stands is saved.
    doc->SaveIconicFile();
}

namespace {

// Monitors, plain icons, recorder presets and navigation icons have nothing to edit.
bool HasProperties(const CSite* site) {
    // Tested first, so callers may pass m_pSelectedSite as it is, even with nothing selected.
    if (site == nullptr) {
        return false;
    }
    // Of the monitors only the universal multiplexer has something to edit: its own menu.
    if (site->m_Byte == CMonitorSite::kTypeTag) {
        return site->m_Word1 == CMonitorSite::kUniversalMultiplexerIconCode;
    }
    // Only sites that are not monitors get here. An icon code not listed counts as editable: 80
    // gives false, 81 gives true.
    switch (site->m_Word1) {
    case 75:
    case 76:
    case 80:
    case 91:
    case 92:
        return false;
    default:
        return true;
    }
}

} // namespace

void CLocatorView::OnUpdateSiteProperties(CCmdUI* pCmdUI) {
    pCmdUI->Enable(EditingMap() && HasProperties(m_pSelectedSite) ? TRUE : FALSE);
}

void CLocatorView::OnSiteProperties() {
    CMor3App* app = GetMor3App();
    CLocatorDoc* doc = GetDocument();
    CSite* site = m_pSelectedSite;
    // HasProperties() is false for null, so the site can be dereferenced below without a test of
    // its own.
    if (!app || !doc || !HasProperties(site) || !EditingMap()) {
        return;
    }
    app->SetVideoMode(DisplayMode::Map);
    // The site's own position and icon code are passed back, so the call asks for no move and no
    // new icon.
    doc->PlaceIconOnMap(site, site->m_Location.x, site->m_Location.y, site->m_Word1, 0);
    Deselect();
}

void CLocatorView::OnUpdateRenumber(CCmdUI* pCmdUI) {
    // The cast yields null both for no selection and for a site that is not a camera, so one test
    // covers both.
    pCmdUI->Enable(
        EditingMap() && dynamic_cast<CBaseCameraSite*>(m_pSelectedSite) != nullptr ? TRUE : FALSE);
}

void CLocatorView::OnRenumber() {
    CMor3App* app = GetMor3App();
    auto* camera = dynamic_cast<CBaseCameraSite*>(m_pSelectedSite);
    if (!app || !camera || !EditingMap()) {
        return;
    }
    if (RunRenumberDialog(*app, camera, this)) {
        // Worked out after the dialog has returned true, from the camera as it then stands; only
        // that rectangle is repainted.
        const CRect rect = DeviceRect(camera);
        InvalidateRect(&rect, TRUE);
    }
}
