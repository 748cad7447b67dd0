/*
 * Reads and writes the site record, then a string map, then a map of objects that are deleted with
 * this one. The order of the three is the stored format, so loading and storing share it.
 */
#include "console/site/CDialUp.h"

#include "console/site/OwnedObjects.h"
#include "console/site/SiteFields.h"

IMPLEMENT_SERIAL(CDialUp, CSite, 1)

CDialUp::~CDialUp() {
    DeleteOwnedValues(m_Objects);
}

void CDialUp::Serialize(CArchive& ar) {
    m_Byte = kTypeTag;
    SerializeSitePart(ar);
    m_Strings.Serialize(ar);
    // Any class may stand here: the record is only kept and written back.
    SerializeOwnedMap(ar, m_Objects, nullptr, NullEntries::Allowed, "a dial-up object");
    m_Byte = kTypeTag;
}

void CDialUp::ForgetOwnedObjects() {
    // Drops the pointers without deleting the objects, so the destructor no longer reaches them;
    // the strings stay.
    m_Objects.RemoveAll();
}

std::span<const SiteField> CDialUp::DescribeFields() const {
    static constexpr SiteField own[] = {
        Field<CDialUp, &CDialUp::m_Strings>("m_Strings"),
        Field<CDialUp, &CDialUp::m_Objects>("m_Objects"),
    };
    static const std::vector<SiteField> fields = JoinFields(CSite::DescribeFields(), own);
    return fields;
}
