#pragma once
// The camera number lines of the camera and dome dialogs: the number, the in-use mark when a
// camera has it, then what kind of camera it is (the suffixes differ between the dialogs).

#include "console/dialogs/sites/SiteDialogSupport.h"
#include "console/document/CLocatorDoc.h"
#include "console/site/CBaseCameraSite.h"
#include "console/site/CPTZCmraSite.h"

#include "platform/afx/AfxTypes.h"
#include "platform/afx/Geometry.h"

#include <functional>
#include <optional>
#include <string>

class CComboBox;
class CDialog;
class CSite;
class SiteTitleEdits;

struct CameraKindSuffixes {
    const char* fixed = "";     // a fixed camera
    const char* helix = "";     // a HelixDome (dome, icon code 38)
    const char* otherDome = ""; // any other dome
};

std::string CameraNumberLine(unsigned number, const CSite* camera, const CameraKindSuffixes& kinds);

// Fills `numbers` with the lines of cameras 0 to `cameras` - 1 (at most the document's keys);
// returns how many lines it added.
int FillCameraNumbers(CComboBox& numbers, const CLocatorDoc* doc, int cameras,
                      const CameraKindSuffixes& kinds);

// The icon code of a HelixDome.
inline constexpr int kHelixIconCode = CPTZCmraSite::kHelixDomeIcon;

// The camera filed under `number`, or null (no document, a number out of range, none there).
CSite* CameraAt(const CLocatorDoc* doc, int number);
template <class T>
T* CameraAs(const CLocatorDoc* doc, int number) {
    return dynamic_cast<T*>(CameraAt(doc, number));
}

// The number lists of the dome and receiver dialogs: what a site at the chosen number refuses
// (the text of the refusal for its kind, or null when the dialog may take it), and the text
// that refuses, while editing, a number without a site.
struct CameraNumberRules {
    const char* (*refusal)(const CSite& found);
    const char* noSuchSite;
    // Asked, while placing, before the placed site is saved to go on to a taken number.
    const char* placedSavePrompt = "Save New Receiver Setup ?";
};

// A choice in the number list `list`, whose number was `current` (-1: none). A number the rules
// refuse, or while editing one without a site, is refused and `current` shown again. While
// placing, a taken number is refused and the list cleared (`current` -1) when nothing was
// chosen yet, else the placed site is saved under `current` first (`save`) if the operator
// agrees; while editing, the operator may save the previous site. Returns the number to show
// next, or nothing when the choice went no further.
std::optional<int> ChooseCameraNumber(CDialog& dialog, UINT list, int& current, bool placing,
                                      const CLocatorDoc* doc, const CameraNumberRules& rules,
                                      const std::function<void(int previous)>& save);

// What a camera placed by a dialog holds from its first save on: the point, its name and icon
// code, its number, words 0 and 1 (1 and 2), its type tag and the map it lies on. Only a camera
// placed here takes this map's name: one edited from another map keeps its own, or the next
// clean-up of orphans would delete it.
template <class Camera>
void FillPlacedCamera(Camera& camera, CPoint location, const char* name, int code, int number,
                      const std::string& mapName) {
    camera.m_Location = location;
    camera.m_String1 = name;
    camera.m_Word1 = static_cast<uint16_t>(code);
    camera.m_Word2 = static_cast<uint16_t>(number);
    camera.SetWord(1, 0);
    camera.SetWord(2, 1);
    camera.m_Byte = Camera::kTypeTag;
    camera.m_String2 = mapName;
}

// Files a camera a dialog placed under `number`: among the document's cameras and on the
// current map, its line of `numbers` marked, the views told.
void FilePlacedCamera(CLocatorDoc& doc, CSite* camera, int number, CComboBox& numbers,
                      const CameraKindSuffixes& kinds);

// Saves the camera dialog's settings under `number`: while `placing` and no camera is filed
// there, a new Camera is made, filled (fill(camera, true)) and filed (placing becomes 0);
// otherwise the Camera filed there is filled (fill(camera, false)). Then the .2nd file is
// written. False when there was nothing to save it in.
template <class Camera, class Fill>
bool SaveCameraSite(CLocatorDoc* doc, int number, int& placing, CComboBox& numbers,
                    const CameraKindSuffixes& kinds, Fill fill) {
    if (!doc || number < 0 || number >= CLocatorDoc::kSiteKeys) {
        return false;
    }
    {
        CLocatorDoc::CollectionChange change(*doc);
        if (placing && !CameraAt(doc, number)) {
            placing = 0;
            auto* camera = new Camera();
            fill(*camera, true);
            FilePlacedCamera(*doc, camera, number, numbers, kinds);
        } else if (Camera* camera = CameraAs<Camera>(doc, number)) {
            fill(*camera, false);
        } else {
            return false;
        }
    }
    site_dialog::SaveIconicFile(*doc);
    return true;
}

// A camera's description and monitor title in the dialog's edits, and its recorder link: a
// camera being placed takes the title the switcher knows for its number.
void ShowCameraTexts(SiteTitleEdits& titles, site_dialog::RecorderLink& recorder,
                     const CBaseCameraSite* camera, bool placing, const CLocatorDoc* doc,
                     int number);
// The edits and the recorder link back into the camera being saved.
void StoreCameraTexts(const SiteTitleEdits& titles, const site_dialog::RecorderLink& recorder,
                      CBaseCameraSite& camera);
