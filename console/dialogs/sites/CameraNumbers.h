#pragma once
// The camera number lines of the camera and dome dialogs: the number, the in-use mark when a
// camera has it, then what kind of camera it is (the suffixes differ between the dialogs).

#include "console/site/CPTZCmraSite.h"

#include <string>

class CComboBox;
class CLocatorDoc;
class CSite;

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
