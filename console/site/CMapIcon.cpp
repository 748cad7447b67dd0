/*
 * Reads and writes a map icon as the site part alone.
 */
#include "console/site/CMapIcon.h"

IMPLEMENT_SERIAL(CMapIcon, CSite, 1)

void CMapIcon::Serialize(CArchive& ar) {
    SerializeSitePart(ar);
}
