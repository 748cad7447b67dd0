/*
 * Stores and loads an auxiliary button as the site record followed by its one word, and lists its
 * fields after those of `CSite`.
 */
#include "console/site/CAuxiliaryBttn.h"

#include "console/site/SiteFields.h"

IMPLEMENT_SERIAL(CAuxiliaryBttn, CSite, 1)

void CAuxiliaryBttn::Serialize(CArchive& ar) {
    m_Byte = kTypeTag;
    SerializeSitePart(ar);
    SerializeWords(ar, m_Words);
    // Set again so that the object ends with tag 6 whatever a loaded record held.
    m_Byte = kTypeTag;
}

std::span<const SiteField> CAuxiliaryBttn::DescribeFields() const {
    static constexpr SiteField own[] = {
        Field<CAuxiliaryBttn, &CAuxiliaryBttn::m_Words>("m_Words"),
    };
    static const std::vector<SiteField> fields = JoinFields(CSite::DescribeFields(), own);
    return fields;
}
