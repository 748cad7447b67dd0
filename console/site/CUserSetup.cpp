#include "console/site/CUserSetup.h"

#include "console/site/SiteFields.h"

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

std::span<const SiteField> CUserSetup::DescribeFields() const {
    static constexpr SiteField own[] = {
        Field<CUserSetup, &CUserSetup::m_Rights>("m_Rights"),
        Field<CUserSetup, &CUserSetup::m_Cameras>("m_Cameras"),
        Field<CUserSetup, &CUserSetup::m_Monitors>("m_Monitors"),
        Field<CUserSetup, &CUserSetup::m_Maps>("m_Maps"),
    };
    static const std::vector<SiteField> fields = JoinFields(CSite::DescribeFields(), own);
    return fields;
}
