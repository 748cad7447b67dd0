#include "console/site/CMonitorSite.h"

IMPLEMENT_SERIAL(CMonitorSite, CSite, VERSIONABLE_SCHEMA | CMonitorSite::kSchema)

void CMonitorSite::Serialize(CArchive& ar) {
    const unsigned schema = ar.IsLoading() ? LoadSchema(ar, 1, kSchema) : kSchema;
    SerializeMonitorPart(ar, schema);
}

void CMonitorSite::DrawIcon(CDC* dc) {
    // The map view fills in the drawing of the icon and its number.
}

void CMonitorSite::SerializeMonitorPart(CArchive& ar, unsigned schema) {
    if (ar.IsStoring()) {
        m_Byte = kTypeTag;
        SerializeSitePart(ar);
        return;
    }
    m_nSchema = static_cast<int>(schema);
    SerializeSitePart(ar); // the stored type tag is kept
    // Before schema 2 a multiplexer's type was not kept: it is the generic one.
    if (schema == 1 && m_Word1 == kMultiplexerIconCode) {
        m_Word4 = kGenericMultiplexerType;
    }
}
