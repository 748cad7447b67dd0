/*
 * Reads and writes an alarm contact as the part shared with auxiliary sites followed by its own
 * words.
 */
#include "console/site/CAlarmSite.h"

#include "console/site/SiteFields.h"

IMPLEMENT_SERIAL(CAlarmSite, CSite, VERSIONABLE_SCHEMA | CBaseAlarmAuxSite::kSchema)

void CAlarmSite::Serialize(CArchive& ar) {
    const unsigned schema = ar.IsLoading() ? LoadSchema(ar, 1, kSchema) : kSchema;
    if (ar.IsStoring()) {
        m_Byte = kTypeTag;
    }
    SerializeAlarmAuxPart(ar, schema);
    SerializeWords(ar, m_Words);
    // Set again after loading, so the object carries this class's tag whatever the calls above
    // left there.
    m_Byte = kTypeTag;
}

std::span<const SiteField> CAlarmSite::DescribeFields() const {
    static constexpr SiteField own[] = {
        Field<CAlarmSite, &CAlarmSite::m_Words>("m_Words"),
    };
    static const std::vector<SiteField> fields =
        JoinFields(CBaseAlarmAuxSite::DescribeFields(), own);
    return fields;
}
