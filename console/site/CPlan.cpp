/*
 * Reads and writes a map as its site part followed by its site list.
 */
#include "console/site/CPlan.h"

#include "console/site/SiteFields.h"

IMPLEMENT_SERIAL(CPlan, CSite, 1)

void CPlan::Serialize(CArchive& ar) {
    m_Byte = kTypeTag;
    SerializeSitePart(ar);
    // Reading appends to the list, so a plan that already holds sites keeps them.
    m_SiteList.Serialize(ar);
    m_Byte = kTypeTag;
}

std::span<const SiteField> CPlan::DescribeFields() const {
    static constexpr SiteField own[] = {
        Field<CPlan, &CPlan::m_SiteList>("m_SiteList"),
    };
    static const std::vector<SiteField> fields = JoinFields(CSite::DescribeFields(), own);
    return fields;
}
