#include "console/site/CFixedCmraSite.h"

#include "platform/base/Check.h"

IMPLEMENT_SERIAL(CFixedCmraSite, CBaseCameraSite, VERSIONABLE_SCHEMA | CBaseCameraSite::kSchema)

void CFixedCmraSite::Serialize(CArchive& ar) {
    const unsigned schema = ar.IsLoading() ? LoadSchema(ar, 1, kSchema) : kSchema;
    if (ar.IsStoring()) {
        m_Byte = kTypeTag;
    }
    SerializeCameraPart(ar, schema);
    SerializeWords(ar, m_Words);
    m_Byte = kTypeTag;
}

uint16_t CFixedCmraSite::GetWord(int index) const {
    MOR_CHECK(index >= 0 && static_cast<size_t>(index) < m_Words.size(), return 0);
    return m_Words[static_cast<size_t>(index)];
}

void CFixedCmraSite::SetWord(uint16_t word, int index) {
    MOR_CHECK(index >= 0 && static_cast<size_t>(index) < m_Words.size(), return );
    m_Words[static_cast<size_t>(index)] = word;
}
