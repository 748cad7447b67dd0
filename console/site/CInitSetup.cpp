/*
 * Stores and loads a setup record: the site part, the words and, from schema 2 on, one extra word.
 * The third word of the site is limited in both directions.
 */
#include "console/site/CInitSetup.h"

#include "console/site/SiteFields.h"
#include "console/siterules/SiteRules.h"

IMPLEMENT_SERIAL(CInitSetup, CSite, VERSIONABLE_SCHEMA | CInitSetup::kSchema)

void CInitSetup::Serialize(CArchive& ar) {
    if (ar.IsStoring()) {
        m_Byte = kTypeTag;
        // Must precede the site part, so the limited value is in place when that is written.
        m_Word3 = mor::site::LimitSetupThirdWord(m_Word3);
        SerializeSitePart(ar);
        SerializeWords(ar, m_Words);
        ar << m_wExtra;
        return;
    }
    const unsigned schema = LoadSchema(ar, 1, kSchema);
    m_nSchema = static_cast<int>(schema);
    SerializeSitePart(ar);
    m_Word3 = mor::site::LimitSetupThirdWord(m_Word3);
    SerializeWords(ar, m_Words);
    // A schema 1 record ends before this word, so it becomes 0.
    m_wExtra = 0;
    if (schema >= 2) {
        ar >> m_wExtra;
    }
    m_Byte = kTypeTag;
}

std::span<const SiteField> CInitSetup::DescribeFields() const {
    static constexpr SiteField own[] = {
        Field<CInitSetup, &CInitSetup::m_Words>("m_Words"),
        Field<CInitSetup, &CInitSetup::m_wExtra>("m_wExtra"),
    };
    static const std::vector<SiteField> fields = JoinFields(CSite::DescribeFields(), own);
    return fields;
}
