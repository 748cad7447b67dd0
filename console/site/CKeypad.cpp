/*
 * Reads and writes a keypad record as the site part, two string maps and a word run, in that fixed
 * file order; DescribeFields lists the words first instead.
 */
#include "console/site/CKeypad.h"

#include "console/site/SiteFields.h"

IMPLEMENT_SERIAL(CKeypad, CSite, 1)

void CKeypad::Serialize(CArchive& ar) {
    m_Byte = kTypeTag;
    SerializeSitePart(ar);
    m_Map1.Serialize(ar);
    m_Map2.Serialize(ar);
    SerializeWords(ar, m_Words);
    // Reading overwrote the tag with the stored byte.
    m_Byte = kTypeTag;
}

std::span<const SiteField> CKeypad::DescribeFields() const {
    static constexpr SiteField own[] = {
        Field<CKeypad, &CKeypad::m_Words>("m_Words"),
        Field<CKeypad, &CKeypad::m_Map1>("m_Map1"),
        Field<CKeypad, &CKeypad::m_Map2>("m_Map2"),
    };
    static const std::vector<SiteField> fields = JoinFields(CSite::DescribeFields(), own);
    return fields;
}
