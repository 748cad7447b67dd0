#include "console/site/CAuxiliaryBttn.h"

#include "platform/base/Check.h"

IMPLEMENT_SERIAL(CAuxiliaryBttn, CSite, 1)

void CAuxiliaryBttn::Serialize(CArchive& ar) {
    m_Byte = kTypeTag;
    SerializeSitePart(ar);
    SerializeWords(ar, m_Words);
    m_Byte = kTypeTag;
}

uint16_t CAuxiliaryBttn::GetWord(int index) const {
    MOR_CHECK(index >= 0 && static_cast<size_t>(index) < m_Words.size(), return 0);
    return m_Words[static_cast<size_t>(index)];
}

void CAuxiliaryBttn::SetWord(uint16_t word, int index) {
    MOR_CHECK(index >= 0 && static_cast<size_t>(index) < m_Words.size(), return );
    m_Words[static_cast<size_t>(index)] = word;
}
