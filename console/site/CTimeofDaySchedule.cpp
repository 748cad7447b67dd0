/*
 * Reads and writes a schedule entry as the site part followed by its ten words.
 */
#include "console/site/CTimeofDaySchedule.h"

#include "console/site/SiteFields.h"

IMPLEMENT_SERIAL(CTimeofDaySchedule, CSite, 1)

void CTimeofDaySchedule::Serialize(CArchive& ar) {
    m_Byte = kTypeTag;
    SerializeSitePart(ar);
    SerializeWords(ar, m_Words);
    // The first assignment serves writing; this one overrides a tag just read.
    m_Byte = kTypeTag;
}

std::span<const SiteField> CTimeofDaySchedule::DescribeFields() const {
    static constexpr SiteField own[] = {
        Field<CTimeofDaySchedule, &CTimeofDaySchedule::m_Words>("m_Words"),
    };
    static const std::vector<SiteField> fields = JoinFields(CSite::DescribeFields(), own);
    return fields;
}
