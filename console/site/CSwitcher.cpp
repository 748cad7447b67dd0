#include "console/site/CSwitcher.h"

#include "platform/base/Check.h"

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
    m_Byte = kTypeTag;
}

uint16_t CSwitcher::GetWord(int index) const {
    MOR_CHECK(index >= 0 && static_cast<size_t>(index) < m_Words.size(), return 0);
    return m_Words[static_cast<size_t>(index)];
}

void CSwitcher::SetWord(uint16_t word, int index) {
    MOR_CHECK(index >= 0 && static_cast<size_t>(index) < m_Words.size(), return );
    m_Words[static_cast<size_t>(index)] = word;
}
