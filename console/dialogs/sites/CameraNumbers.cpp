/*
 * Looks up camera numbers in the document, lists them, decides whether a newly picked one may be
 * used, and moves texts and recorder links between controls and records. A list position is the
 * camera number throughout, so the list needs one line per number. ChooseCameraNumber only
 * decides, calling the dialog's save where needed; loading the chosen record is left to the
 * caller.
 */
#include "console/dialogs/sites/CameraNumbers.h"

#include "console/dialogs/common/ComboEntries.h"
#include "console/dialogs/common/NumberMark.h"
#include "console/dialogs/common/TitleFilter.h"
#include "console/dialogs/sites/SiteTitleEdits.h"
#include "console/document/CLocatorDoc.h"
#include "console/site/CPTZCmraSite.h"
#include "console/site/CPlan.h"
#include "platform/afx/ComboBox.h"
#include "platform/afx/Dialog.h"
#include "platform/afx/Prompts.h"

#include <algorithm>

std::string CameraNumberLine(unsigned number, const CSite* camera,
                             const CameraKindSuffixes& kinds) {
    if (!camera) {
        return NumberWithMark(number, false);
    }
    const char* suffix = camera->m_Byte != CPTZCmraSite::kTypeTag ? kinds.fixed
                         : camera->m_Word1 == kHelixIconCode      ? kinds.helix
                                                                  : kinds.otherDome;
    return NumberWithMark(number, true) + suffix;
}

int FillCameraNumbers(CComboBox& numbers, const CLocatorDoc* doc, int cameras,
                      const CameraKindSuffixes& kinds) {
    // A negative count gives an empty list and returns 0, so a caller comparing its start number
    // with the result rejects any number.
    const int count = std::clamp(cameras, 0, CLocatorDoc::kSiteKeys);
    for (int n = 0; n < count; ++n) {
        numbers.AddString(CameraNumberLine(static_cast<unsigned>(n), CameraAt(doc, n), kinds));
    }
    return count;
}

CSite* CameraAt(const CLocatorDoc* doc, int number) {
    // The range is checked before the cast to a 16-bit key, since -1 would otherwise look up
    // 65535. An entry that is not a CSite also comes back as null.
    if (!doc || number < 0 || number >= CLocatorDoc::kSiteKeys) {
        return nullptr;
    }
    return dynamic_cast<CSite*>(doc->m_Cameras.Get(static_cast<uint16_t>(number)));
}

std::optional<int> ChooseCameraNumber(CDialog& dialog, UINT list, int& current, bool placing,
                                      const CLocatorDoc* doc, const CameraNumberRules& rules,
                                      const std::function<void(int previous)>& save) {
    auto* numbers = dialog.GetDlgItem<CComboBox>(static_cast<int>(list));
    const int previous = current;
    const std::optional<int> chosen = site_dialog::NewChoice(dialog, list, previous);
    if (!chosen) {
        return std::nullopt;
    }
    const int number = *chosen;
    // A refusal has to undo the list and `current` together, or the dialog would show one number
    // and save under another.
    const auto back = [&](int shown) {
        numbers->SetCurSel(shown);
        current = shown;
        return std::nullopt;
    };
    const CSite* found = CameraAt(doc, number);
    // Asked before the mode matters: a number held by the wrong kind of site is refused for
    // editing and placing alike.
    if (const char* refusal = found ? rules.refusal(*found) : nullptr) {
        AfxMessageBox(refusal);
        return back(previous);
    }
    if (!placing) {
        if (!found) {
            AfxMessageBox(rules.noSuchSite);
            return back(previous);
        }
        // No still moves on to the new number, and the unsaved changes to the previous one are
        // dropped.
        if (previous >= 0 && AfxMessageBox("Save Previous Receiver Setup ?", MB_YESNO) == IDYES) {
            save(previous);
        }
    } else if (found) {
        // No number has been given to the new site yet, so there is nothing to file and a taken
        // number is refused.
        if (previous < 0) {
            AfxMessageBox("Site Number Already Assigned. Select Another");
            return back(-1);
        }
        // Here No keeps the operator on the site being placed. With 5 being placed and the
        // existing 8 picked, Yes files 5 and returns 8.
        if (AfxMessageBox(rules.placedSavePrompt, MB_YESNO) != IDYES) {
            return back(previous);
        }
        save(previous); // files the placed site; the one chosen is edited now
    }
    // A free number picked while placing arrives here without a question: the new site simply
    // takes it.
    return number;
}

void FilePlacedCamera(CLocatorDoc& doc, CSite* camera, int number, CComboBox& numbers,
                      const CameraKindSuffixes& kinds) {
    // The record is filed first; then its line is rewritten with the mark of a number in use, and
    // the views are told last, when the document already holds the camera.
    site_dialog::FileOnCurrentMap(doc, doc.m_Cameras, static_cast<uint16_t>(number), camera);
    ReplaceEntry(numbers, number, CameraNumberLine(static_cast<unsigned>(number), camera, kinds));
    doc.UpdateAllViews(nullptr, 0, camera);
}

void ShowCameraTexts(SiteTitleEdits& titles, site_dialog::RecorderLink& recorder,
                     const CBaseCameraSite* camera, bool placing, const CLocatorDoc* doc,
                     int number) {
    std::string title;
    if (camera) {
        // A record's own title wins. Only a free number being placed looks in the document's title
        // table, where camera 7 has the text key "7".
        title = camera->m_String4;
    } else if (placing && doc) {
        doc->m_CameraTitles.Lookup(std::to_string(number), title);
    }
    // Done without a camera too, so that the link of the number shown before does not remain.
    recorder = site_dialog::RecorderLinkOf(camera);
    titles.Show(camera ? camera->m_String3 : "", title);
}

void StoreCameraTexts(const SiteTitleEdits& titles, const site_dialog::RecorderLink& recorder,
                      CBaseCameraSite& camera) {
    camera.m_String3 = titles.Description();
    // The title is cut to kMaxTitleLength, while the description is stored whole; a shorter title
    // passes unchanged.
    camera.m_String4 = titles.Title().substr(0, kMaxTitleLength);
    site_dialog::StoreRecorderLink(recorder, camera);
}
