/*
 * Stores and loads a fixed camera as the camera record followed by its two words. The schema
 * covers the camera part only; the words are read under every schema.
 */
#include "console/site/CFixedCmraSite.h"

#include "console/site/SiteFields.h"

IMPLEMENT_SERIAL(CFixedCmraSite, CBaseCameraSite, VERSIONABLE_SCHEMA | CBaseCameraSite::kSchema)

void CFixedCmraSite::Serialize(CArchive& ar) {
    const unsigned schema = ar.IsLoading() ? LoadSchema(ar, 1, kSchema) : kSchema;
    if (ar.IsStoring()) {
        // Set before writing; when loading, the tag is set only after the record is read.
        m_Byte = kTypeTag;
    }
    SerializeCameraPart(ar, schema);
    SerializeWords(ar, m_Words);
    m_Byte = kTypeTag;
}

std::span<const SiteField> CFixedCmraSite::DescribeFields() const {
    static constexpr SiteField own[] = {
        Field<CFixedCmraSite, &CFixedCmraSite::m_Words>("m_Words"),
    };
    static const std::vector<SiteField> fields = JoinFields(CBaseCameraSite::DescribeFields(), own);
    return fields;
}
