#include "console/site/CMonitorSite.h"

#include "platform/afx/DC.h"
#include "platform/afx/Resources.h"

IMPLEMENT_SERIAL(CMonitorSite, CSite, VERSIONABLE_SCHEMA | CMonitorSite::kSchema)

void CMonitorSite::Serialize(CArchive& ar) {
    const unsigned schema = ar.IsLoading() ? LoadSchema(ar, 1, kSchema) : kSchema;
    SerializeMonitorPart(ar, schema);
}

void CMonitorSite::DrawIcon(CDC* dc) {
    if (!dc) {
        return;
    }
    CRect clip;
    dc->GetClipBox(&clip);
    CRect meet;
    if (clip.IsRectEmpty() || !meet.IntersectRect(clip, GetBoundingRect())) {
        return;
    }
    dc->DrawIcon(m_Location,
                 mor::afx::FindImage(mor::afx::ResourceKind::Icon, kIconBase + m_Word1));
    // Multiplexers and the icon that leaves the monitor screen carry no number.
    if (m_Word1 != kLeaveMonitorScreenIconCode && m_Word1 != kMultiplexerIconCode &&
        m_Word1 != kUniversalMultiplexerIconCode) {
        Show(dc, 0);
    }
    dc->SelectStockObject(SYSTEM_FONT);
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
