#include "console/site/CPlan.h"

IMPLEMENT_SERIAL(CPlan, CSite, 1)

void CPlan::Serialize(CArchive& ar) {
    m_Byte = kTypeTag;
    SerializeSitePart(ar);
    m_SiteList.Serialize(ar);
    m_Byte = kTypeTag;
}
