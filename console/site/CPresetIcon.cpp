/*
 * Reads and writes a preset icon as the site part alone.
 */
#include "console/site/CPresetIcon.h"

IMPLEMENT_SERIAL(CPresetIcon, CSite, 1)

void CPresetIcon::Serialize(CArchive& ar) {
    SerializeSitePart(ar);
}
