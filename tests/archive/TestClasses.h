#pragma once
// Small serializable classes for the archive tests. Each counts its constructions and
// destructions, so a test can tell that a failed load deleted every object exactly once.

#include "platform/archive/Archive.h"
#include "platform/archive/ObList.h"
#include "support/HexFixture.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

struct LiveCount {
    static int constructed;
    static int destroyed;
    static int forgotten; // ForgetOwnedObjects calls
    static void Reset() { constructed = destroyed = forgotten = 0; }
};

// Schema 1, not versionable. Record: word, string.
class CTestCounted : public CObject {
    DECLARE_SERIAL(CTestCounted)
public:
    CTestCounted();
    CTestCounted(uint16_t word, std::string text);
    ~CTestCounted() override;
    void Serialize(CArchive& ar) override;

    uint16_t m_wValue = 0;
    std::string m_strText;
};

// CTestOddBase derives from CTestMiddle in C++ but names CTestCounted as its run-time base, as
// some site classes skip their C++ base in their record. Both keep CTestCounted's record.
class CTestMiddle : public CTestCounted {
    DECLARE_SERIAL(CTestMiddle)
};

class CTestOddBase : public CTestMiddle {
    DECLARE_SERIAL(CTestOddBase)
};

// Versionable, schema 2. Record: word; schema 2 adds an int32. Refuses other schemas.
class CTestVersioned : public CObject {
    DECLARE_SERIAL(CTestVersioned)
public:
    CTestVersioned();
    ~CTestVersioned() override;
    void Serialize(CArchive& ar) override;

    unsigned m_nSchema = 0; // schema of the record last read
    uint16_t m_wValue = 0;
    int32_t m_nExtra = 0;
};

// Owns a favourite object and a list of children, and deletes them in its destructor.
// Record: word, favourite (object reference), children (object list).
class CTestOwner : public CObject {
    DECLARE_SERIAL(CTestOwner)
public:
    CTestOwner();
    ~CTestOwner() override;
    void Serialize(CArchive& ar) override;
    void ForgetOwnedObjects() override;

    uint16_t m_wValue = 0;
    CObject* m_pFavourite = nullptr;
    CObList m_Children;
};

// CTestCounted's record, then a fault of the reading code rather than of the bytes: the text's
// tail from a place it does not reach, as a key split at a damaged length would.
class CTestOutOfRange : public CTestCounted {
    DECLARE_SERIAL(CTestOutOfRange)
public:
    void Serialize(CArchive& ar) override;
};

// Registered but abstract: a reader cannot create it.
class CTestAbstract : public CObject {
    DECLARE_DYNAMIC(CTestAbstract)
};

using fixture::Hex;
std::vector<std::byte> operator+(std::vector<std::byte> a, const std::vector<std::byte>& b);
using fixture::ToHex;
