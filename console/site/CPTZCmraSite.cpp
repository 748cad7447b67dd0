#include "console/site/CPTZCmraSite.h"

#include "console/site/CAuxiliaryBttn.h"
#include "console/site/OwnedObjects.h"
#include "platform/base/Check.h"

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
    m_Byte = kTypeTag;
}

void CPTZCmraSite::ForgetOwnedObjects() {
    m_Buttons.RemoveAll();
}

uint16_t CPTZCmraSite::GetWord(int index) const {
    MOR_CHECK(index >= 0 && static_cast<size_t>(index) < m_Words.size(), return 0);
    return m_Words[static_cast<size_t>(index)];
}

void CPTZCmraSite::SetWord(uint16_t word, int index) {
    MOR_CHECK(index >= 0 && static_cast<size_t>(index) < m_Words.size(), return );
    m_Words[static_cast<size_t>(index)] = word;
}
