/*
 * Stores and loads the site record with an option of 0 or 1 behind it. `Serialize` settles the
 * schema and hands it to `SerializeAlarmAuxPart`, which does the reading or writing.
 */
#include "console/site/CBaseAlarmAuxSite.h"

#include "console/site/SiteFields.h"

IMPLEMENT_SERIAL(CBaseAlarmAuxSite, CSite, VERSIONABLE_SCHEMA | CBaseAlarmAuxSite::kSchema)

namespace {

// Any other value falls back to 0: 1 stays 1, while 2 and -1 become 0.
int32_t LimitOption(int32_t option) {
    return option == 0 || option == 1 ? option : 0;
}

} // namespace

void CBaseAlarmAuxSite::Serialize(CArchive& ar) {
    const unsigned schema = ar.IsLoading() ? LoadSchema(ar, 1, kSchema) : kSchema;
    SerializeAlarmAuxPart(ar, schema);
}

void CBaseAlarmAuxSite::SerializeAlarmAuxPart(CArchive& ar, unsigned schema) {
    if (ar.IsStoring()) {
        // Limits the member itself, so a save also changes the object in memory.
        m_nOption = LimitOption(m_nOption);
        SerializeSitePart(ar);
        ar << m_nOption;
        return;
    }
    m_nSchema = static_cast<int>(schema);
    SerializeSitePart(ar);
    // A schema 1 record has no option, so the object gets 0 and not a value left from before.
    m_nOption = 0;
    if (schema >= 2) {
        ar >> m_nOption;
        m_nOption = LimitOption(m_nOption);
    }
}

std::span<const SiteField> CBaseAlarmAuxSite::DescribeFields() const {
    static constexpr SiteField own[] = {
        Field<CBaseAlarmAuxSite, &CBaseAlarmAuxSite::m_nOption>("m_nOption"),
    };
    static const std::vector<SiteField> fields = JoinFields(CSite::DescribeFields(), own);
    return fields;
}
