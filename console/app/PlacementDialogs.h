#pragma once
// The setup dialogs that placing an icon, or editing a site, opens by its icon code.

#include "console/document/CLocatorDoc.h"

class CDomeSetupDlg;
class CMor3App;
class CWnd;

// The dome dialog's status pages on the console's live window: captioned, at the top left of
// the map area; hidden again (map mode) when the dialog is left.
void ConnectDomeStatusVideo(CMor3App& app, CDomeSetupDlg& dialog);

// Runs the step's dialog for the request; true when it was confirmed, with the answer set.
// A step whose dialog the console does not have yet is refused.
bool RunPlacementDialog(CMor3App& app, CWnd* parent, CLocatorDoc::PlacementStep step,
                        const CLocatorDoc::PlacementRequest& request,
                        CLocatorDoc::PlacementAnswer& answer);
