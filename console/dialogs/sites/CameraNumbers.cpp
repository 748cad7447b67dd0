#include "console/dialogs/sites/CameraNumbers.h"

#include "console/dialogs/common/NumberMark.h"
#include "console/document/CLocatorDoc.h"
#include "console/site/CPTZCmraSite.h"
#include "platform/afx/ComboBox.h"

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
    const int count = std::clamp(cameras, 0, CLocatorDoc::kSiteKeys);
    for (int n = 0; n < count; ++n) {
        const auto* camera =
            doc ? dynamic_cast<const CSite*>(doc->m_Cameras.Get(static_cast<uint16_t>(n)))
                : nullptr;
        numbers.AddString(CameraNumberLine(static_cast<unsigned>(n), camera, kinds));
    }
    return count;
}
