#include "console/dialogs/sites/CameraNumbers.h"

#include "console/dialogs/common/NumberMark.h"
#include "console/site/CPTZCmraSite.h"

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
