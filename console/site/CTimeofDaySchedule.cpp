#include "console/site/CTimeofDaySchedule.h"

#include "platform/base/Check.h"

IMPLEMENT_SERIAL(CTimeofDaySchedule, CSite, 1)

void CTimeofDaySchedule::Serialize(CArchive& ar) {
    m_Byte = kTypeTag;
    SerializeSitePart(ar);
    SerializeWords(ar, m_Words);
    m_Byte = kTypeTag;
}

uint16_t CTimeofDaySchedule::GetWord(int index) const {
    MOR_CHECK(index >= 0 && static_cast<size_t>(index) < m_Words.size(), return 0);
    return m_Words[static_cast<size_t>(index)];
}

void CTimeofDaySchedule::SetWord(uint16_t word, int index) {
    MOR_CHECK(index >= 0 && static_cast<size_t>(index) < m_Words.size(), return );
    m_Words[static_cast<size_t>(index)] = word;
}
