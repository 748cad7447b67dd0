/*
 * Stores, loads and describes an auxiliary site, which owns the buttons in its map and deletes
 * them when it is destroyed.
 */
#include "console/site/CAuxSite.h"

#include "console/site/CAuxiliaryBttn.h"
#include "console/site/OwnedObjects.h"
#include "console/site/SiteFields.h"
#include "console/siterules/SiteRules.h"

IMPLEMENT_SERIAL(CAuxSite, CSite, VERSIONABLE_SCHEMA | CBaseAlarmAuxSite::kSchema)

CAuxSite::~CAuxSite() {
    DeleteOwnedValues(m_Buttons);
}

uint16_t CAuxSite::NormaliseModeWord(uint16_t word) {
    return mor::site::NormaliseAuxModeWord(word);
}

void CAuxSite::Serialize(CArchive& ar) {
    const unsigned schema = ar.IsLoading() ? LoadSchema(ar, 1, kSchema) : kSchema;
    if (ar.IsStoring()) {
        m_Byte = kTypeTag;
    }
    SerializeAlarmAuxPart(ar, schema);
    // The buttons lie between the shared part and the words in the archive; another order would
    // misread sites already stored.
    SerializeOwnedMap(ar, m_Buttons, RUNTIME_CLASS(CAuxiliaryBttn), NullEntries::Refused,
                      "an auxiliary button");
    SerializeWords(ar, m_Words);
    if (ar.IsLoading()) {
        // Only a loaded mode word is normalised; storing writes word 1 as it stands.
        m_Words[1] = NormaliseModeWord(m_Words[1]);
    }
    m_Byte = kTypeTag;
}

void CAuxSite::ForgetOwnedObjects() {
    // Drops the pointers without deleting the buttons, so the destructor then finds nothing to
    // free.
    m_Buttons.RemoveAll();
}

std::span<const SiteField> CAuxSite::DescribeFields() const {
    static constexpr SiteField own[] = {
        Field<CAuxSite, &CAuxSite::m_Words>("m_Words"),
        Field<CAuxSite, &CAuxSite::m_Buttons>("m_Buttons"),
    };
    static const std::vector<SiteField> fields =
        JoinFields(CBaseAlarmAuxSite::DescribeFields(), own);
    return fields;
}
