/*
 * Stores only the site part; m_LinkedCameras never reaches the archive.
 */
#include "console/site/CVorn.h"

IMPLEMENT_SERIAL(CVorn, CSite, 1)

void CVorn::Serialize(CArchive& ar) {
    SerializeSitePart(ar);
}

std::string CVorn::GetAddress() const {
    return m_String3;
}
