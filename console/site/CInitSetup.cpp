#include "console/site/CInitSetup.h"

#include "platform/base/Check.h"

IMPLEMENT_SERIAL(CInitSetup, CSite, VERSIONABLE_SCHEMA | CInitSetup::kSchema)

namespace {

// The third word holds at most 63; anything above falls back to 58.
uint16_t LimitThirdWord(uint16_t word) {
    return word > 63 ? uint16_t{58} : word;
}

} // namespace

void CInitSetup::Serialize(CArchive& ar) {
    if (ar.IsStoring()) {
        m_Byte = kTypeTag;
        m_Word3 = LimitThirdWord(m_Word3);
        SerializeSitePart(ar);
        SerializeWords(ar, m_Words);
        ar << m_wExtra;
        return;
    }
    const unsigned schema = LoadSchema(ar, 1, kSchema);
    m_nSchema = static_cast<int>(schema);
    SerializeSitePart(ar);
    m_Word3 = LimitThirdWord(m_Word3);
    SerializeWords(ar, m_Words);
    m_wExtra = 0;
    if (schema >= 2) {
        ar >> m_wExtra;
    }
    m_Byte = kTypeTag;
}

uint16_t CInitSetup::GetWord(int index) const {
    MOR_CHECK(index >= 0 && static_cast<size_t>(index) < m_Words.size(), return 0);
    return m_Words[static_cast<size_t>(index)];
}

void CInitSetup::SetWord(uint16_t word, int index) {
    MOR_CHECK(index >= 0 && static_cast<size_t>(index) < m_Words.size(), return );
    m_Words[static_cast<size_t>(index)] = word;
}
