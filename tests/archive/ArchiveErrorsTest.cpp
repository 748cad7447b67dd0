// Damaged archives: each gives one error naming the offset and what was expected, and a failed
// load deletes every object it created exactly once.
#include "TestClasses.h"

#include "platform/archive/ArchiveLoad.h"
#include "platform/archive/ObList.h"
#include "platform/archive/StringArray.h"
#include "platform/base/Check.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

namespace {

enum class Read {
    String,            // one string
    Strings,           // a string array
    List,              // an object list
    Versioned,         // one object reference that must be a CTestVersioned
    ListThenVersioned, // an object list, then a CTestVersioned reference
    Middle,            // `ar >> CTestMiddle*`
};

struct DamagedCase {
    const char* name;
    Read read;
    const char* bytes;
    const char* error;
};

const DamagedCase kDamaged[] = {
    {"count larger than the bytes left", Read::Strings,
     "05 00 00 00", // count 5, two one-byte strings left
     "archive damaged at offset 0: expected a count of at most 2 (2 bytes left), found 5"},
    {"32-bit count larger than the bytes left", Read::List,
     "FF FF 00 00 00 01" // count 0x01000000
     "00 00",            // one reference left
     "archive damaged at offset 0: expected a count of at most 1 (2 bytes left), found 16777216"},
    {"string running past the end", Read::String,
     "0A 'abc'", // length 10, three bytes
     "archive damaged at offset 0: expected a string of 10 bytes, 3 left"},
    {"16-bit string length running past the end", Read::String,
     "FF 2C 01 'abc'", // FF, length 300
     "archive damaged at offset 0: expected a string of 300 bytes, 3 left"},
    {"32-bit string length running past the end", Read::String,
     "FF FF FF 00 00 00 80 'abc'", // FF, FFFF, length 0x80000000
     "archive damaged at offset 0: expected a string of 2147483648 bytes, 3 left"},
    {"wide string marker", Read::String,
     "FF FE FF 02 'a' 00 'b' 00", // FF, FFFE: a wide string of 2 characters
     "archive damaged at offset 0: expected a single-byte string, found the wide-string marker "
     "FF FE FF"},
    {"string length cut short", Read::String,
     "FF 01", // FF, then half a 16-bit length
     "archive damaged at offset 1: expected a 16-bit string length, 1 byte left"},
    {"no bytes where a string belongs", Read::String, "",
     "archive damaged at offset 0: expected a string length, 0 bytes left"},
    {"unknown class name", Read::List,
     "01 00"                     // count 1
     "FF FF 01 00 04 00 'CFoo'", // new class, schema 1, "CFoo"
     "archive damaged at offset 8: expected a known class name, found \"CFoo\""},
    {"class name of binary bytes shown escaped", Read::List,
     "01 00"                       // count 1
     "FF FF 01 00 03 00 43 0A FF", // new class, schema 1, 3-byte name
     "archive damaged at offset 8: expected a known class name, found \"C\\x0A\\xFF\""},
    {"class name in the wrong case", Read::List,
     "01 00"                             // count 1
     "FF FF 01 00 0C 00 'ctestcounted'", // new class, schema 1
     "archive damaged at offset 8: expected a known class name, found \"ctestcounted\""},
    {"class name running past the end", Read::List,
     "01 00"                      // count 1
     "FF FF 01 00 20 00 'CTest'", // new class, schema 1, name of 32 bytes
     "archive damaged at offset 2: expected a class name of 32 bytes, 5 left"},
    {"schema mismatch of a non-versionable class", Read::List,
     "01 00"                            // count 1
     "FF FF 02 00 0C 00 'CTestCounted'" // new class, schema 2 (the class has 1)
     "01 00 00",                        // record
     "archive damaged at offset 4: expected schema 1 of class CTestCounted, found schema 2"},
    {"versionable class refuses a schema it cannot read", Read::List,
     "01 00"                              // count 1
     "FF FF 03 00 0E 00 'CTestVersioned'" // new class, schema 3
     "05 00",                             // record
     "archive damaged at offset 22: expected a CTestVersioned schema of 1 or 2, found 3"},
    {"back-reference to an index not yet seen", Read::List,
     "01 00"  // count 1
     "05 00", // object 5
     "archive damaged at offset 2: expected a reference to an object already read (index below "
     "1), found 5"},
    {"back-reference to a class entry", Read::List,
     "02 00"                            // count 2
     "FF FF 01 00 0C 00 'CTestCounted'" // new class (index 1)
     "01 00 00"                         // object (index 2)
     "01 00",                           // object 1: a class
     "archive damaged at offset 23: expected a reference to an object, found 1 which is class "
     "CTestCounted"},
    {"class tag naming an object", Read::List,
     "02 00"                            // count 2
     "FF FF 01 00 0C 00 'CTestCounted'" // new class (index 1)
     "01 00 00"                         // object (index 2)
     "02 80",                           // new object of class 2: an object
     "archive damaged at offset 23: expected a class index, found 2 which is an object of class "
     "CTestCounted"},
    {"class tag naming no entry", Read::List,
     "01 00"  // count 1
     "01 80", // new object of class 1, none announced
     "archive damaged at offset 2: expected a class index below 1, found 1"},
    {"escaped back-reference past the end", Read::List,
     "01 00"              // count 1
     "FF 7F 09 00 00 00", // escape: object 9
     "archive damaged at offset 2: expected a reference to an object already read (index below "
     "1), found 9"},
    {"escaped class index past the end", Read::List,
     "01 00"              // count 1
     "FF 7F 09 00 00 80", // escape: new object of class 9
     "archive damaged at offset 2: expected a class index below 1, found 9"},
    {"new object of the wrong class", Read::Versioned,
     "FF FF 01 00 0C 00 'CTestCounted'" // new class
     "01 00 00",                        // record
     "archive damaged at offset 0: expected an object of class CTestVersioned, found "
     "CTestCounted"},
    {"back-reference of the wrong class", Read::ListThenVersioned,
     "01 00"                            // list: count 1
     "FF FF 01 00 0C 00 'CTestCounted'" // new class (index 1)
     "01 00 00"                         // object (index 2)
     "02 00",                           // object 2 where a CTestVersioned belongs
     "archive damaged at offset 23: expected an object of class CTestVersioned, found "
     "CTestCounted"},
    {"record that skips the expected class among its bases", Read::Middle,
     "FF FF 01 00 0C 00 'CTestOddBase'" // new class: run-time base CTestCounted
     "01 00 00",                        // record
     "archive damaged at offset 0: expected an object of class CTestMiddle, found CTestOddBase"},
    {"class that cannot be created", Read::List,
     "01 00"                              // count 1
     "FF FF FF FF 0D 00 'CTestAbstract'", // new class, its schema
     "archive damaged at offset 2: expected a class that can be created, found CTestAbstract"},
    {"record cut short in a word", Read::List,
     "01 00"                            // count 1
     "FF FF 01 00 0C 00 'CTestCounted'" // new class
     "01",                              // half the word
     "archive damaged at offset 20: expected a 16-bit word, 1 byte left"},
    {"record cut short in a string", Read::List,
     "01 00"                            // count 1
     "FF FF 01 00 0C 00 'CTestCounted'" // new class
     "01 00 05 'ab'",                   // word 1, string of 5 with 2 bytes
     "archive damaged at offset 22: expected a string of 5 bytes, 2 left"},
    {"object tag cut short", Read::Versioned,
     "FF", // half a tag
     "archive damaged at offset 0: expected an object tag, 1 byte left"},
    {"class header cut short", Read::List,
     "01 00"     // count 1
     "FF FF 01", // new class, half a schema
     "archive damaged at offset 4: expected a class schema, 1 byte left"},
};

void ReadAs(Read read, CArchive& ar) {
    switch (read) {
    case Read::String: {
        std::string text;
        ar >> text;
        break;
    }
    case Read::Strings: {
        CStringArray strings;
        strings.Serialize(ar);
        break;
    }
    case Read::List: {
        CObList list;
        list.Serialize(ar);
        break;
    }
    case Read::Versioned:
        ar.ReadObject(RUNTIME_CLASS(CTestVersioned));
        break;
    case Read::ListThenVersioned: {
        CObList list;
        list.Serialize(ar);
        ar.ReadObject(RUNTIME_CLASS(CTestVersioned));
        break;
    }
    case Read::Middle: {
        CTestMiddle* middle = nullptr;
        ar >> middle;
        break;
    }
    }
}

TEST(ArchiveErrors, DamagedInputsGiveOneClearError) {
    for (const DamagedCase& c : kDamaged) {
        SCOPED_TRACE(c.name);
        LiveCount::Reset();
        const auto bytes = Hex(c.bytes);
        auto result = LoadArchive(bytes, [&](CArchive& ar) { ReadAs(c.read, ar); });
        ASSERT_FALSE(result.ok());
        EXPECT_EQ(result.error().message, c.error);
        EXPECT_EQ(LiveCount::constructed, LiveCount::destroyed);
    }
}

// An owner that holds a favourite and a child when the load fails: ForgetOwnedObjects runs on
// it first, so its destructor deletes nothing and each object is deleted once, by the archive.
TEST(ArchiveErrors, FailedLoadDeletesEveryCreatedObjectOnce) {
    const auto bytes = Hex("FF FF 01 00 0A 00 'CTestOwner'"   // new class (index 1)
                           "01 00"                            // owner (index 2): word 1
                           "FF FF 01 00 0C 00 'CTestCounted'" // favourite: new class (index 3)
                           "02 00 00"                         // word 2, "" (index 4)
                           "03 00"                            // children: count 3
                           "04 00"                            // the favourite again
                           "03 80 03 00 01 'c'"               // new child (index 5)
                           "03 80 04 00 05 'de'");            // new child cut short
    LiveCount::Reset();
    CObject* owner = nullptr;
    auto result = LoadArchive(bytes, [&](CArchive& ar) { owner = ar.ReadObject(nullptr); });
    ASSERT_FALSE(result.ok());
    EXPECT_EQ(result.error().message,
              "archive damaged at offset 53: expected a string of 5 bytes, 2 left");
    EXPECT_EQ(owner, nullptr);
    EXPECT_EQ(LiveCount::constructed, 4);
    EXPECT_EQ(LiveCount::destroyed, 4);
    EXPECT_EQ(LiveCount::forgotten, 1);
}

TEST(ArchiveErrors, SuccessfulLoadHandsTheObjectsOver) {
    const auto bytes = Hex("FF FF 01 00 0A 00 'CTestOwner'"   // new class (index 1)
                           "01 00"                            // owner (index 2): word 1
                           "00 00"                            // no favourite
                           "02 00"                            // children: count 2
                           "FF FF 01 00 0C 00 'CTestCounted'" // new class (index 3)
                           "03 00 00"                         // child (index 4)
                           "03 80 04 00 00");                 // child (index 5)
    LiveCount::Reset();
    CTestOwner* owner = nullptr;
    auto result = LoadArchive(bytes, [&](CArchive& ar) { ar >> owner; });
    ASSERT_TRUE(result.ok()) << result.error().message;
    ASSERT_NE(owner, nullptr);
    EXPECT_EQ(owner->m_Children.GetCount(), 2);
    EXPECT_EQ(LiveCount::destroyed, 0);
    delete owner;
    EXPECT_EQ(LiveCount::constructed, 3);
    EXPECT_EQ(LiveCount::destroyed, 3);
}

// A fault of the reading code is no damaged archive: it reaches the caller as it was thrown,
// with every object the load made deleted once, and the loader says nothing of damage.
TEST(ArchiveErrors, AFaultOfTheReaderIsNoDamagedArchive) {
    const auto bytes = Hex("FF FF 01 00 0A 00 'CTestOwner'"      // new class (index 1)
                           "01 00"                               // owner (index 2): word 1
                           "00 00"                               // no favourite
                           "01 00"                               // children: count 1
                           "FF FF 01 00 0F 00 'CTestOutOfRange'" // new class (index 3)
                           "07 00 02 'ab'");                     // the child: word 7, "ab"
    LiveCount::Reset();
    CObject* owner = nullptr;
    bool returned = false;
    EXPECT_THROW(
        {
            (void)LoadArchive(bytes, [&](CArchive& ar) { owner = ar.ReadObject(nullptr); });
            returned = true;
        },
        std::out_of_range);
    EXPECT_FALSE(returned);
    EXPECT_EQ(owner, nullptr);
    EXPECT_EQ(LiveCount::constructed, 2);
    EXPECT_EQ(LiveCount::destroyed, 2);
    EXPECT_EQ(LiveCount::forgotten, 1);
}

// Owners nested one inside the other, each as the single child of the one before.
std::vector<std::byte> NestedOwners(int depth) {
    auto bytes = Hex("FF FF 01 00 0A 00 'CTestOwner'" // new class (index 1)
                     "00 00 00 00");                  // word 0, no favourite
    for (int i = 1; i < depth; ++i) {
        bytes = bytes + Hex("01 00"         // children: count 1
                            "01 80"         // new owner
                            "00 00 00 00"); // word 0, no favourite
    }
    return bytes + Hex("00 00"); // the innermost has no children
}

TEST(ArchiveErrors, NestingIsBounded) {
    LiveCount::Reset();
    CTestOwner* top = nullptr;
    auto deepest =
        LoadArchive(NestedOwners(CArchive::kMaxNesting), [&](CArchive& ar) { ar >> top; });
    ASSERT_TRUE(deepest.ok()) << deepest.error().message;
    delete top;

    auto tooDeep =
        LoadArchive(NestedOwners(CArchive::kMaxNesting + 1), [&](CArchive& ar) { ar >> top; });
    ASSERT_FALSE(tooDeep.ok());
    // The first owner takes 20 bytes before its children, each further one 8 more.
    const size_t offset = 20 + 2 + (CArchive::kMaxNesting - 1) * 8;
    EXPECT_EQ(tooDeep.error().message, "archive damaged at offset " + std::to_string(offset) +
                                           ": expected objects nested at most 200 deep");
    EXPECT_EQ(LiveCount::constructed, LiveCount::destroyed);
}

TEST(ArchiveErrors, WrongUseOfAnArchiveIsAnError) {
    int failedChecks = 0;
    auto previous = mor::SetCheckHandler([&](auto, auto, int) { ++failedChecks; });
    auto result = LoadArchive(Hex("01 00"), [](CArchive& ar) { ar << static_cast<uint16_t>(1); });
    ASSERT_FALSE(result.ok());
    EXPECT_EQ(result.error().message,
              "archive damaged at offset 0: expected a storing archive to write a 16-bit word");
    mor::SetCheckHandler(previous);
    EXPECT_EQ(failedChecks, 1); // our own bug, so it is reported as one as well
}

} // namespace
