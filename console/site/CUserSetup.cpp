#include "console/site/CUserSetup.h"

IMPLEMENT_SERIAL(CUserSetup, CSite, 1)

void CUserSetup::Serialize(CArchive& ar) {
    m_Byte = kTypeTag;
    SerializeSitePart(ar);
    m_Rights.Serialize(ar);
    m_Cameras.Serialize(ar);
    m_Monitors.Serialize(ar);
    m_Maps.Serialize(ar);
    m_Byte = kTypeTag;
}

bool CUserSetup::CheckPassword(std::string_view entered) const {
    return entered == m_String3;
}
