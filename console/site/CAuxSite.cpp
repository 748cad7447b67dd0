#include "console/site/CAuxSite.h"

#include "console/site/CAuxiliaryBttn.h"
#include "console/site/OwnedObjects.h"
#include "platform/base/Check.h"

IMPLEMENT_SERIAL(CAuxSite, CSite, VERSIONABLE_SCHEMA | CBaseAlarmAuxSite::kSchema)

CAuxSite::~CAuxSite() {
    DeleteOwnedValues(m_Buttons);
}

uint16_t CAuxSite::NormaliseModeWord(uint16_t word) {
    const unsigned low = word & 0xFFu;
    unsigned mode = word >> 8;
    switch (mode) {
    case 1:
    case 3:
        break;
    case 4:
        mode = 1;
        break;
    case 2:
        mode = 3;
        break;
    default:
        mode = 0;
        break;
    }
    return static_cast<uint16_t>((mode << 8) | low);
}

void CAuxSite::Serialize(CArchive& ar) {
    const unsigned schema = ar.IsLoading() ? LoadSchema(ar, 1, kSchema) : kSchema;
    if (ar.IsStoring()) {
        m_Byte = kTypeTag;
    }
    SerializeAlarmAuxPart(ar, schema);
    SerializeOwnedMap(ar, m_Buttons, RUNTIME_CLASS(CAuxiliaryBttn), NullEntries::Refused,
                      "an auxiliary button");
    SerializeWords(ar, m_Words);
    if (ar.IsLoading()) {
        m_Words[1] = NormaliseModeWord(m_Words[1]);
    }
    m_Byte = kTypeTag;
}

void CAuxSite::ForgetOwnedObjects() {
    m_Buttons.RemoveAll();
}

uint16_t CAuxSite::GetWord(int index) const {
    MOR_CHECK(index >= 0 && static_cast<size_t>(index) < m_Words.size(), return 0);
    return m_Words[static_cast<size_t>(index)];
}

void CAuxSite::SetWord(uint16_t word, int index) {
    MOR_CHECK(index >= 0 && static_cast<size_t>(index) < m_Words.size(), return );
    m_Words[static_cast<size_t>(index)] = word;
}
