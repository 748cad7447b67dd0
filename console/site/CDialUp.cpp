#include "console/site/CDialUp.h"

#include "console/site/OwnedObjects.h"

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
    m_Objects.RemoveAll();
}
