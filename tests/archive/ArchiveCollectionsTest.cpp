// The framework's collections against hand-written bytes: count, then the elements.
#include "TestClasses.h"

#include "platform/archive/Archive.h"
#include "platform/archive/MapStringToOb.h"
#include "platform/archive/MapStringToString.h"
#include "platform/archive/MapWordToOb.h"
#include "platform/archive/ObArray.h"
#include "platform/archive/ObList.h"
#include "platform/archive/StringArray.h"
#include "platform/archive/WordArray.h"
#include "platform/base/Check.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

// Deletes what a test load created; the collections own nothing.
struct LoadedObjects {
    std::vector<CObject*> objects;
    ~LoadedObjects() {
        for (CObject* object : objects) {
            delete object;
        }
    }
};

// The same sequence for an object list and an object array.
const auto kSequence = Hex("04 00"                            // count 4
                           "FF FF 01 00 0C 00 'CTestCounted'" // new class, schema 1 (index 1)
                           "07 00 01 'a'"                     // A: word 7, text "a" (index 2)
                           "01 80"                            // new object of class 1 (index 3)
                           "08 00 02 'bc'"                    // B: word 8, text "bc"
                           "02 00"                            // A again
                           "00 00");                          // no object

template <class Sequence>
void CheckSequence(const char* name) {
    SCOPED_TRACE(name);
    CArchive in(kSequence);
    Sequence sequence;
    sequence.Serialize(in);
    LoadedObjects loaded{in.LoadedObjects()};
    EXPECT_EQ(in.Offset(), kSequence.size());
    ASSERT_EQ(sequence.GetCount(), 4);
    std::vector<CObject*> elements(sequence.begin(), sequence.end());
    auto* a = dynamic_cast<CTestCounted*>(elements[0]);
    auto* b = dynamic_cast<CTestCounted*>(elements[1]);
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(a->m_wValue, 7);
    EXPECT_EQ(a->m_strText, "a");
    EXPECT_EQ(b->m_wValue, 8);
    EXPECT_EQ(b->m_strText, "bc");
    EXPECT_EQ(elements[2], a);
    EXPECT_EQ(elements[3], nullptr);
    EXPECT_EQ(loaded.objects.size(), 2u);

    CArchive out;
    sequence.Serialize(out);
    EXPECT_EQ(ToHex(out.StoredBytes()), ToHex(kSequence));
}

TEST(ArchiveCollections, ObjectListAndArray) {
    CheckSequence<CObList>("CObList");
    CheckSequence<CObArray>("CObArray");
}

TEST(ArchiveCollections, WordToObjectMap) {
    const auto bytes = Hex("02 00"                            // count 2
                           "02 00"                            // key 2
                           "FF FF 01 00 0C 00 'CTestCounted'" // new class (index 1)
                           "07 00 01 'a'"                     // word 7, text "a" (index 2)
                           "07 00"                            // key 7
                           "02 00");                          // the same object again
    CArchive in(bytes);
    CMapWordToOb map;
    map.Serialize(in);
    LoadedObjects loaded{in.LoadedObjects()};
    ASSERT_EQ(map.GetCount(), 2);
    auto* a = dynamic_cast<CTestCounted*>(map.Get(2));
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->m_wValue, 7);
    EXPECT_EQ(map.Get(7), a);
    CObject* missing = nullptr;
    EXPECT_FALSE(map.Lookup(3, missing));

    CArchive out;
    map.Serialize(out);
    EXPECT_EQ(ToHex(out.StoredBytes()), ToHex(bytes));
}

TEST(ArchiveCollections, MapEntriesInAnyOrderReadTheSame) {
    const auto bytes = Hex("03 00"                            // count 3
                           "09 00 00 00"                      // key 9: no object
                           "01 00"                            // key 1
                           "FF FF 01 00 0C 00 'CTestCounted'" // new class (index 1)
                           "05 00 00"                         // word 5, empty text (index 2)
                           "04 00 00 00");                    // key 4: no object
    CArchive in(bytes);
    CMapWordToOb map;
    map.Serialize(in);
    LoadedObjects loaded{in.LoadedObjects()};
    ASSERT_EQ(map.GetCount(), 3);
    std::vector<uint16_t> keys;
    for (const auto& [key, value] : map) {
        keys.push_back(key);
    }
    EXPECT_EQ(keys, (std::vector<uint16_t>{1, 4, 9})); // written back in key order
    CObject* value = nullptr;
    EXPECT_TRUE(map.Lookup(9, value));
    EXPECT_EQ(value, nullptr);
}

TEST(ArchiveCollections, StringToObjectMap) {
    const auto bytes = Hex("02 00"                            // count 2
                           "05 'Lobby'"                       // key "Lobby"
                           "FF FF 01 00 0C 00 'CTestCounted'" // new class (index 1)
                           "01 00 04 'plan'"                  // word 1, text "plan" (index 2)
                           "04 'Yard'"                        // key "Yard"
                           "00 00");                          // no object
    CArchive in(bytes);
    CMapStringToOb map;
    map.Serialize(in);
    LoadedObjects loaded{in.LoadedObjects()};
    ASSERT_EQ(map.GetCount(), 2);
    auto* lobby = dynamic_cast<CTestCounted*>(map.Get("Lobby"));
    ASSERT_NE(lobby, nullptr);
    EXPECT_EQ(lobby->m_strText, "plan");
    CObject* yard = lobby;
    EXPECT_TRUE(map.Lookup("Yard", yard));
    EXPECT_EQ(yard, nullptr);
    EXPECT_EQ(map.Get("lobby"), nullptr); // keys compare exactly

    CArchive out;
    map.Serialize(out);
    EXPECT_EQ(ToHex(out.StoredBytes()), ToHex(bytes));
}

TEST(ArchiveCollections, StringToStringMap) {
    const auto bytes = Hex("03 00"              // count 3
                           "02 '-1' 05 'Doors'" // key "-1", value "Doors"
                           "01 '1' 00"          // key "1", empty value
                           "02 '12' 03 'yes'"); // key "12", value "yes"
    CArchive in(bytes);
    CMapStringToString map;
    map.Serialize(in);
    ASSERT_EQ(map.GetCount(), 3);
    std::string value;
    EXPECT_TRUE(map.Lookup("-1", value));
    EXPECT_EQ(value, "Doors");
    EXPECT_TRUE(map.Lookup("1", value));
    EXPECT_EQ(value, "");
    EXPECT_TRUE(map.Lookup("12", value));
    EXPECT_EQ(value, "yes");

    CArchive out;
    map.Serialize(out);
    EXPECT_EQ(ToHex(out.StoredBytes()), ToHex(bytes));
}

TEST(ArchiveCollections, StringAndWordArrays) {
    const auto strings = Hex("03 00"       // count 3
                             "05 'Alarm'"  // "Alarm"
                             "00"          // ""
                             "04 'Fire'"); // "Fire"
    const auto words = Hex("03 00"         // count 3
                           "01 00"         // 1
                           "FF FF"         // 0xFFFF
                           "34 12");       // 0x1234
    CArchive stringsIn(strings);
    CStringArray stringArray;
    stringArray.Serialize(stringsIn);
    ASSERT_EQ(stringArray.GetSize(), 3);
    EXPECT_EQ(stringArray[0], "Alarm");
    EXPECT_EQ(stringArray[1], "");
    EXPECT_EQ(stringArray[2], "Fire");

    CArchive wordsIn(words);
    CWordArray wordArray;
    wordArray.Serialize(wordsIn);
    ASSERT_EQ(wordArray.GetSize(), 3);
    EXPECT_EQ(wordArray[0], 1);
    EXPECT_EQ(wordArray[1], 0xFFFF);
    EXPECT_EQ(wordArray[2], 0x1234);

    CArchive stringsOut;
    stringArray.Serialize(stringsOut);
    EXPECT_EQ(ToHex(stringsOut.StoredBytes()), ToHex(strings));
    CArchive wordsOut;
    wordArray.Serialize(wordsOut);
    EXPECT_EQ(ToHex(wordsOut.StoredBytes()), ToHex(words));
}

// Strings are made as they are read, not all up front from the count: counts past what is
// reserved ahead still read every element, and a count the bytes do not hold fails and
// leaves the collection as it was.
TEST(ArchiveCollections, StringCollectionsLongerThanWhatIsReservedAhead) {
    constexpr size_t kCount = 3000;
    std::vector<std::byte> strings = Hex("B8 0B"); // count 3000
    std::vector<std::byte> pairs = Hex("B8 0B");   // count 3000
    for (size_t i = 0; i < kCount; ++i) {
        const auto letter = static_cast<std::byte>('a' + i % 26);
        strings.insert(strings.end(), {std::byte{1}, letter}); // one letter
        pairs.insert(pairs.end(), {std::byte{2}, std::byte(i & 0xFF), std::byte(i >> 8),
                                   std::byte{1}, letter}); // 2-byte key, one-letter value
    }
    CArchive stringsIn(strings);
    CStringArray array;
    array.Serialize(stringsIn);
    ASSERT_EQ(array.GetSize(), static_cast<int>(kCount));
    EXPECT_EQ(array[2999], std::string(1, char('a' + 2999 % 26)));
    EXPECT_EQ(stringsIn.BytesLeft(), 0u);

    CArchive pairsIn(pairs);
    CMapStringToString map;
    map.Serialize(pairsIn);
    ASSERT_EQ(map.GetCount(), static_cast<int>(kCount));
    std::string value;
    EXPECT_TRUE(map.Lookup(std::string{char(2999 & 0xFF), char(2999 >> 8)}, value));
    EXPECT_EQ(value, std::string(1, char('a' + 2999 % 26)));

    // The last element cut short.
    strings.pop_back();
    CArchive shortIn(strings);
    CStringArray kept;
    kept.Add("old");
    EXPECT_THROW(kept.Serialize(shortIn), CArchiveException);
    ASSERT_EQ(kept.GetSize(), 1);
    EXPECT_EQ(kept[0], "old");
}

// The data files store maps inside maps as objects of the framework's own classes, schema 0.
TEST(ArchiveCollections, CollectionsAsObjects) {
    const auto bytes = Hex("FF FF 00 00 0C 00 'CMapWordToOb'"       // new class, schema 0 (1)
                           "01 00"                                  // map (index 2): count 1
                           "1F 00"                                  // key 31
                           "FF FF 02 00 0E 00 'CTestVersioned'"     // new class, schema 2 (3)
                           "05 00 09 00 00 00"                      // word 5, int 9 (index 4)
                           "FF FF 00 00 12 00 'CMapStringToString'" // new class, schema 0 (5)
                           "01 00 02 '-1' 05 'Group'");             // map (6): "-1" -> "Group"
    CArchive in(bytes);
    CMapWordToOb* schedules = nullptr;
    CMapStringToString* group = nullptr;
    in >> schedules >> group;
    LoadedObjects loaded{in.LoadedObjects()};
    EXPECT_EQ(in.Offset(), bytes.size());
    ASSERT_NE(schedules, nullptr);
    ASSERT_NE(group, nullptr);
    auto* schedule = dynamic_cast<CTestVersioned*>(schedules->Get(31));
    ASSERT_NE(schedule, nullptr);
    EXPECT_EQ(schedule->m_wValue, 5);
    EXPECT_EQ(schedule->m_nExtra, 9);
    std::string name;
    EXPECT_TRUE(group->Lookup("-1", name));
    EXPECT_EQ(name, "Group");

    CArchive out;
    out << schedules << group;
    EXPECT_EQ(ToHex(out.StoredBytes()), ToHex(bytes));
}

// As the framework does: a list appends, an array is replaced, a map sets entry by entry.
TEST(ArchiveCollections, ReadingIntoFilledCollections) {
    const auto refs = Hex("01 00 00 00");          // count 1: no object
    const auto entries = Hex("01 00 02 00 00 00"); // count 1: key 2, no object
    CTestCounted old;

    CObList list;
    list.AddTail(&old);
    CArchive listIn(refs);
    list.Serialize(listIn);
    EXPECT_EQ(std::vector<CObject*>(list.begin(), list.end()),
              (std::vector<CObject*>{&old, nullptr}));

    CObArray array;
    array.Add(&old);
    array.Add(&old);
    CArchive arrayIn(refs);
    array.Serialize(arrayIn);
    EXPECT_EQ(std::vector<CObject*>(array.begin(), array.end()), (std::vector<CObject*>{nullptr}));

    CMapWordToOb map;
    map.SetAt(1, &old);
    map.SetAt(2, &old);
    CArchive mapIn(entries);
    map.Serialize(mapIn);
    EXPECT_EQ(map.Get(1), &old);
    EXPECT_EQ(map.GetCount(), 2);
    CObject* two = &old;
    EXPECT_TRUE(map.Lookup(2, two));
    EXPECT_EQ(two, nullptr);
}

// A read that fails part way leaves the collection as it was: nothing in it points at the
// objects that the failed load deletes.
TEST(ArchiveCollections, FailedReadLeavesTheCollectionUnchanged) {
    const auto bytes = Hex("02 00"                            // count 2
                           "FF FF 01 00 0C 00 'CTestCounted'" // new class (index 1)
                           "01 00 00"                         // a whole object
                           "01 80 01");                       // the second one cut short
    CTestCounted old;
    CObList list;
    list.AddTail(&old);
    CArchive in(bytes);
    EXPECT_THROW(list.Serialize(in), CArchiveException);
    LoadedObjects loaded{in.LoadedObjects()};
    EXPECT_EQ(loaded.objects.size(), 2u);
    EXPECT_EQ(std::vector<CObject*>(list.begin(), list.end()), (std::vector<CObject*>{&old}));
}

TEST(ArchiveCollections, ArrayIndexOutsideIsRefusedNotTouched) {
    int failedChecks = 0;
    auto previous = mor::SetCheckHandler([&](auto, auto, int) { ++failedChecks; });
    CObArray array;
    array.SetAtGrow(2, nullptr);
    EXPECT_EQ(array.GetSize(), 3);
    EXPECT_EQ(array.GetAt(5), nullptr);
    array.SetAt(-1, nullptr);
    EXPECT_EQ(array.GetSize(), 3);
    CWordArray words;
    words[4] = 7; // lands in a scratch slot, not past the array
    EXPECT_EQ(words.GetSize(), 0);
    mor::SetCheckHandler(previous);
    EXPECT_EQ(failedChecks, 3);
}

} // namespace
