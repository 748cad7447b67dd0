/*
 * Implements small CObject classes that archive tests can store and load. Constructors and
 * destructors add to shared static counters, which have to be reset before a test compares them.
 * Each Serialize that handles both directions reads its fields in the order it writes them, since
 * the record carries no field names. The owner passes its children on to the list's own Serialize,
 * and deletes what it still points to when it is destroyed.
 */
#include "TestClasses.h"

#include "platform/base/Format.h"

#include <cctype>
#include <stdexcept>

int LiveCount::constructed = 0;
int LiveCount::destroyed = 0;
int LiveCount::forgotten = 0;

IMPLEMENT_SERIAL(CTestCounted, CObject, 1)

CTestCounted::CTestCounted() {
    ++LiveCount::constructed;
}

CTestCounted::CTestCounted(uint16_t word, std::string text)
    : m_wValue(word), m_strText(std::move(text)) {
    ++LiveCount::constructed;
}

CTestCounted::~CTestCounted() {
    ++LiveCount::destroyed;
}

void CTestCounted::Serialize(CArchive& ar) {
    if (ar.IsStoring()) {
        ar << m_wValue << m_strText;
    } else {
        ar >> m_wValue >> m_strText;
    }
}

IMPLEMENT_SERIAL(CTestMiddle, CTestCounted, 1)
IMPLEMENT_SERIAL(CTestOutOfRange, CTestCounted, 1)

void CTestOutOfRange::Serialize(CArchive& ar) {
    CTestCounted::Serialize(ar);
    if (ar.IsLoading()) {
        // A start one past the size makes substr throw std::out_of_range for any text: for 5
        // characters it asks for position 6, for an empty text position 1.
        m_strText = m_strText.substr(m_strText.size() + 1);
    }
}
IMPLEMENT_SERIAL(CTestOddBase, CTestCounted, 1)

IMPLEMENT_SERIAL(CTestVersioned, CObject, VERSIONABLE_SCHEMA | 2)

CTestVersioned::CTestVersioned() {
    ++LiveCount::constructed;
}

CTestVersioned::~CTestVersioned() {
    ++LiveCount::destroyed;
}

void CTestVersioned::Serialize(CArchive& ar) {
    if (ar.IsStoring()) {
        ar << m_wValue << m_nExtra;
        return;
    }
    m_nSchema = ar.GetObjectSchema();
    if (m_nSchema != 1 && m_nSchema != 2) {
        AfxThrowArchiveException(
            ar, mor::Format("a CTestVersioned schema of 1 or 2, found %u", m_nSchema));
    }
    ar >> m_wValue;
    // A schema 1 record has no extra number, so this clears one left from an earlier load.
    m_nExtra = 0;
    if (m_nSchema == 2) {
        ar >> m_nExtra;
    }
}

IMPLEMENT_SERIAL(CTestOwner, CObject, 1)

CTestOwner::CTestOwner() {
    ++LiveCount::constructed;
}

CTestOwner::~CTestOwner() {
    delete m_pFavourite;
    for (CObject* child : m_Children) {
        delete child;
    }
    ++LiveCount::destroyed;
}

void CTestOwner::Serialize(CArchive& ar) {
    if (ar.IsStoring()) {
        ar << m_wValue;
        ar.WriteObject(m_pFavourite);
    } else {
        ar >> m_wValue;
        m_pFavourite = ar.ReadObject(RUNTIME_CLASS(CObject));
    }
    m_Children.Serialize(ar);
}

void CTestOwner::ForgetOwnedObjects() {
    ++LiveCount::forgotten;
    // With the pointer null and the list empty, the destructor has nothing left to delete.
    m_pFavourite = nullptr;
    m_Children.RemoveAll();
}

IMPLEMENT_DYNAMIC(CTestAbstract, CObject)

std::vector<std::byte> operator+(std::vector<std::byte> a, const std::vector<std::byte>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}
