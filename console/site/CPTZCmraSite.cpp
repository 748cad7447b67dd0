/*
 * Reads and writes a dome record: camera part, word array, auxiliary buttons, then the word run,
 * an order the file layout fixes. The destructor deletes the buttons still in m_Buttons.
 */
#include "console/site/CPTZCmraSite.h"

#include "console/site/CAuxiliaryBttn.h"
#include "console/site/OwnedObjects.h"
#include "console/site/SiteFields.h"

IMPLEMENT_SERIAL(CPTZCmraSite, CBaseCameraSite, VERSIONABLE_SCHEMA | CBaseCameraSite::kSchema)

CPTZCmraSite::~CPTZCmraSite() {
    DeleteOwnedValues(m_Buttons);
}

void CPTZCmraSite::Serialize(CArchive& ar) {
    const unsigned schema = ar.IsLoading() ? LoadSchema(ar, 1, kSchema) : kSchema;
    if (ar.IsStoring()) {
        m_Byte = kTypeTag;
    }
    SerializeCameraPart(ar, schema);
    m_WordArray.Serialize(ar);
    SerializeOwnedMap(ar, m_Buttons, RUNTIME_CLASS(CAuxiliaryBttn), NullEntries::Refused,
                      "an auxiliary button");
    SerializeWords(ar, m_Words);
    // Set again because reading may have brought in another tag.
    m_Byte = kTypeTag;
}

void CPTZCmraSite::ForgetOwnedObjects() {
    // Empties the map without deleting the buttons, so the destructor finds nothing to delete;
    // whoever calls this must see to the buttons.
    m_Buttons.RemoveAll();
}

std::span<const SiteField> CPTZCmraSite::DescribeFields() const {
    static constexpr SiteField own[] = {
        Field<CPTZCmraSite, &CPTZCmraSite::m_Words>("m_Words"),
        Field<CPTZCmraSite, &CPTZCmraSite::m_WordArray>("m_WordArray"),
        Field<CPTZCmraSite, &CPTZCmraSite::m_Buttons>("m_Buttons"),
    };
    static const std::vector<SiteField> fields = JoinFields(CBaseCameraSite::DescribeFields(), own);
    return fields;
}
