/*
 * Reads and writes a switcher record: site part, five string maps in turn, then the word run. The
 * maps share one type, so swapping two of these calls would still compile but would exchange their
 * contents when existing files are read.
 */
#include "console/site/CSwitcher.h"

#include "console/site/SiteFields.h"

IMPLEMENT_SERIAL(CSwitcher, CSite, 1)

void CSwitcher::Serialize(CArchive& ar) {
    m_Byte = kTypeTag;
    SerializeSitePart(ar);
    m_Map1.Serialize(ar);
    m_Map2.Serialize(ar);
    m_Map3.Serialize(ar);
    m_Map4.Serialize(ar);
    m_Map5.Serialize(ar);
    SerializeWords(ar, m_Words);
    // Replaces whatever tag the record brought in.
    m_Byte = kTypeTag;
}

std::span<const SiteField> CSwitcher::DescribeFields() const {
    static constexpr SiteField own[] = {
        Field<CSwitcher, &CSwitcher::m_Words>("m_Words"),
        Field<CSwitcher, &CSwitcher::m_Map1>("m_Map1"),
        Field<CSwitcher, &CSwitcher::m_Map2>("m_Map2"),
        Field<CSwitcher, &CSwitcher::m_Map3>("m_Map3"),
        Field<CSwitcher, &CSwitcher::m_Map4>("m_Map4"),
        Field<CSwitcher, &CSwitcher::m_Map5>("m_Map5"),
    };
    static const std::vector<SiteField> fields = JoinFields(CSite::DescribeFields(), own);
    return fields;
}
