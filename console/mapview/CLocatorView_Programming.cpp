// Programming mode's "Dbl" menu on the selected site.

#include "console/mapview/CLocatorView.h"

#include "console/app/CMor3App.h"
#include "console/document/CLocatorDoc.h"
#include "console/mapview/AlarmCounters.h"
#include "console/mapview/ProgrammingEdits.h"
#include "console/site/CAlarmSite.h"
#include "console/site/CSite.h"
#include "platform/afx/Prompts.h"

void CLocatorView::MapProgrammingCommands() {
    MapCommand(ID_SITE_DELETE, &CLocatorView::OnDeleteSelected);
}

void CLocatorView::OnDeleteSelected() {
    CMor3App* app = GetMor3App();
    CLocatorDoc* doc = GetDocument();
    CSite* site = m_pSelectedSite;
    if (!app || !doc || !site) {
        return;
    }
    if (AfxMessageBox(mor::mapview::DeleteQuestion(*site), MB_YESNO) == IDYES) {
        Deselect();
        const CLocatorDoc::SiteDeletion deletion = site->m_Byte == CAlarmSite::kTypeTag
                                                       ? doc->DeleteAlarmContact(site)
                                                       : doc->DeleteSite(site);
        mor::mapview::ApplySiteDeletion(deletion, app->AlarmStates(), NoOfShuntedAlarms);
        if (deletion.displayMonitor) {
            app->SetCommandTemplatesAddress(0);
        }
        if (deletion.hideVideo) {
            app->SetVideoMode(0);
        }
    }
    // Whatever the answer, the map as it stands is saved.
    doc->SaveIconicFile();
}
