// "Add Macro" on the selected camera: the macro sent and the switcher camera called whenever
// the camera is called up.

#include "console/mapview/CLocatorView.h"

#include "console/app/CMor3App.h"
#include "console/dialogs/sites/CMuxSetupDlg.h"
#include "console/document/CLocatorDoc.h"
#include "console/site/CSite.h"
#include "console/site/CameraCallWords.h"
#include "platform/afx/CmdUI.h"
#include "platform/afx/Prompts.h"

#include <span>

namespace {

constexpr uint8_t kFixedCameraTag = 5;
constexpr uint8_t kDomeTag = 9;

// The selected site's macro words, when it is a camera.
std::span<uint16_t> MacroWords(CSite* site) {
    if (site == nullptr || (site->m_Byte != kFixedCameraTag && site->m_Byte != kDomeTag)) {
        return {};
    }
    return CameraCallWords(site);
}

} // namespace

void CLocatorView::MapMacroCommands() {
    MapCommand(ID_ADD_MACRO, &CLocatorView::OnAddMacro);
    MapUpdateUI(ID_ADD_MACRO, &CLocatorView::OnUpdateAddMacro);
}

void CLocatorView::OnUpdateAddMacro(CCmdUI* pCmdUI) {
    pCmdUI->Enable(EditingMap() && !MacroWords(m_pSelectedSite).empty() ? TRUE : FALSE);
}

void CLocatorView::OnAddMacro() {
    CMor3App* app = GetMor3App();
    CLocatorDoc* doc = GetDocument();
    CSite* camera = m_pSelectedSite;
    const std::span<uint16_t> words = MacroWords(camera);
    if (!app || !doc || words.empty() || !EditingMap()) {
        return;
    }
    AfxMessageBox("Caution ! Improper Macro May Disrupt \nSystem Functioning. Contact Factory",
                  MB_OK);
    CMuxSetupDlg dlg(*app, this);
    dlg.m_bMacroMode = 1;
    dlg.m_nInitialMacro = words[0] - 1;
    dlg.m_nSecond = words[1] - 2;
    if (dlg.DoModal() != IDOK) {
        return;
    }
    const int macro = dlg.m_nNumber > 0 ? dlg.m_nNumber : 0;
    // A switcher camera is called only through a macro.
    const int second = macro != 0 && dlg.m_nSecond > 0 ? dlg.m_nSecond : 0;
    // The change scope has the call table rebuilt from the words: the camera's next call
    // goes through the new route and macro.
    CLocatorDoc::CollectionChange change(*doc);
    words[0] = static_cast<uint16_t>(macro + 1);
    words[1] = static_cast<uint16_t>(second + 2);
    doc->SaveIconicFile();
}
