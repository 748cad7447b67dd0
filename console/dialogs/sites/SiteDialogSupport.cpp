/*
 * Carries values between the site dialogs' controls, the recorder link they hold and the document.
 * A link is copied out of a camera by RecorderLinkOf, changed by ChooseRecorderInput and written
 * back by StoreRecorderLink, so choosing an input alone leaves the camera record as it was.
 */
#include "console/dialogs/sites/SiteDialogSupport.h"

#include "console/dialogs/sites/CAuxButtonFunctionDlg.h"
#include "console/document/CLocatorDoc.h"
#include "console/services/ConsoleServices.h"
#include "console/site/CBaseCameraSite.h"
#include "console/site/CPlan.h"
#include "platform/afx/ComboBox.h"
#include "platform/afx/Dialog.h"
#include "platform/afx/Prompts.h"
#include "platform/base/Format.h"

#include <algorithm>

namespace site_dialog {

int Selected(const CDialog& dialog, UINT id) {
    const auto* combo = dialog.GetDlgItem<CComboBox>(static_cast<int>(id));
    // Without a selection GetCurSel gives -1, which max turns into 0; a missing control reads as 0
    // too.
    return combo ? std::max(combo->GetCurSel(), 0) : 0;
}

void Select(CDialog& dialog, UINT id, int position) {
    auto* combo = dialog.GetDlgItem<CComboBox>(static_cast<int>(id));
    combo->SetCurSel(position < combo->GetCount() ? position : 0);
}

bool Checked(const CDialog& dialog, UINT id) {
    return dialog.IsDlgButtonChecked(static_cast<int>(id)) == BST_CHECKED;
}

void SetChecked(CDialog& dialog, UINT id, bool checked) {
    dialog.CheckDlgButton(static_cast<int>(id), checked ? BST_CHECKED : BST_UNCHECKED);
}

std::optional<int> NewChoice(CDialog& dialog, UINT list, int previous, UINT focusOnSame) {
    const int number = dialog.GetDlgItem<CComboBox>(static_cast<int>(list))->GetCurSel();
    if (number < 0) {
        return std::nullopt;
    }
    // The same number again is no change, so callers do not reload the site over what was edited.
    if (number == previous) {
        if (focusOnSame != 0) {
            dialog.GetDlgItem(static_cast<int>(focusOnSame))->SetFocus();
        } else {
            dialog.NextDlgCtrl();
        }
        return std::nullopt;
    }
    return number;
}

void SaveIconicFile(CLocatorDoc& doc) {
    // The save mode is a member of the document and outlasts this call; without the reset to
    // SaveAll, later saves would still run as SaveIconic.
    doc.m_nSaveMode = CLocatorDoc::SaveIconic;
    doc.OnSaveDocument(doc.m_strDataFile);
    doc.m_nSaveMode = CLocatorDoc::SaveAll;
}

void FileOnCurrentMap(CLocatorDoc& doc, CMapWordToOb& sites, uint16_t key, CSite* site) {
    // Both collections get the same pointer; without a current list the site is filed under its
    // key only.
    sites.SetAt(key, site);
    if (doc.m_pCurrentList) {
        doc.m_pCurrentList->AddTail(site);
    }
}

RecorderLink RecorderLinkOf(const CBaseCameraSite* camera) {
    // The number decides whether there is a link: a negative one gives the default link, whatever
    // the camera's pointer and input hold.
    if (!camera || camera->m_nRecorder < 0) {
        return {};
    }
    return {camera->m_pRecorder, camera->m_nRecorder, camera->m_nRecorderInput};
}

void StoreRecorderLink(const RecorderLink& link, CBaseCameraSite& camera) {
    // Pointer and input are cleared along with a negative number, so the three fields agree.
    camera.m_pRecorder = link.number >= 0 ? link.recorder : nullptr;
    camera.m_nRecorder = link.number;
    camera.m_nRecorderInput = link.number >= 0 ? link.input : 0;
}

void ChooseRecorderInput(CLocatorDoc* doc, const RecorderInputChooser& chooser,
                         const std::string& mapName, int camera, RecorderLink& link) {
    if (!doc || doc->m_Recorders.empty()) {
        AfxMessageBox(kNoRecorderMessage);
        return;
    }
    if (!chooser) {
        return;
    }
    RecorderInputRequest request;
    // The current map's name goes before the caller's, which serves only when no map is current.
    request.mapName = doc->m_pCurrentMap ? doc->m_pCurrentMap->m_String2 : mapName;
    request.camera = camera;
    // Without a link the request keeps its input of -1, distinct from 0, the answer for no
    // recorder.
    if (link.number >= 0) {
        request.recorder = link.recorder;
        request.recorderNumber = link.number;
        request.input = link.input;
    }
    const auto choice = chooser(request);
    if (!choice) {
        return;
    }
    // Input 0 ("None") takes the camera off its recorder.
    link.input = choice->input;
    link.recorder = choice->input != 0 ? choice->recorder : nullptr;
    link.number = choice->input != 0 ? choice->recorderNumber : -1;
}

void OpenCameraButtons(ConsoleServices& services, CWnd* parent, int number) {
    const CLocatorDoc* doc = services.Document();
    // The range is tested before the cast to 16 bits, where -1 would become key 65535.
    if (!doc || number < 0 || number >= CLocatorDoc::kSiteKeys ||
        !doc->m_Cameras.Get(static_cast<uint16_t>(number))) {
        AfxMessageBox("in direceiver, line 401, no camera site");
    }
    CAuxButtonFunctionDlg buttons(services, parent);
    buttons.m_strCaption = mor::Format("Site %d Auxiliary Button Setup", number);
    buttons.m_nSiteNumber = number;
    buttons.m_nOwnerKind = CAuxButtonFunctionDlg::OwnerDome;
    buttons.DoModal();
}

} // namespace site_dialog
