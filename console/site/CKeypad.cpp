#include "console/site/CKeypad.h"

#include "platform/base/Check.h"

IMPLEMENT_SERIAL(CKeypad, CSite, 1)

void CKeypad::Serialize(CArchive& ar) {
    m_Byte = kTypeTag;
    SerializeSitePart(ar);
    m_Map1.Serialize(ar);
    m_Map2.Serialize(ar);
    SerializeWords(ar, m_Words);
    m_Byte = kTypeTag;
}

uint16_t CKeypad::GetWord(int index) const {
    MOR_CHECK(index >= 0 && static_cast<size_t>(index) < m_Words.size(), return 0);
    return m_Words[static_cast<size_t>(index)];
}

void CKeypad::SetWord(uint16_t word, int index) {
    MOR_CHECK(index >= 0 && static_cast<size_t>(index) < m_Words.size(), return );
    m_Words[static_cast<size_t>(index)] = word;
}
