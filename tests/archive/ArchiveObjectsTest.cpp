// Object references: class announcements, new objects, back-references, the big-index escape,
// versionable schemas and the class registry.
#include "TestClasses.h"

#include "platform/archive/Archive.h"
#include "platform/archive/ArchiveLoad.h"
#include "platform/archive/MapStringToString.h"
#include "platform/archive/ObArray.h"
#include "platform/archive/ObList.h"

#include <gtest/gtest.h>
#include <map>

#include <string>
#include <vector>

namespace {

struct LoadedObjects {
    std::vector<CObject*> objects;
    ~LoadedObjects() {
        for (CObject* object : objects) {
            delete object;
        }
    }
};

// Classes and objects share one index sequence, counted from 1 in the order written.
TEST(ArchiveObjects, ClassesAndObjectsTakeIndicesInOrder) {
    const auto bytes = Hex("03 00"                              // list: count 3
                           "FF FF 01 00 0C 00 'CTestCounted'"   // new class (index 1)
                           "01 00 00"                           // A: word 1, "" (index 2)
                           "FF FF 02 00 0E 00 'CTestVersioned'" // new class (index 3)
                           "02 00 03 00 00 00"                  // V: word 2, int 3 (index 4)
                           "03 80"                              // new object of class 3
                           "04 00 00 00 00 00"                  // W: word 4, int 0 (index 5)
                           "04 00"                              // array: count 4
                           "02 00"                              // A
                           "04 00"                              // V
                           "05 00"                              // W
                           "01 80"                              // new object of class 1
                           "05 00 01 'x'");                     // B: word 5, "x" (index 6)
    CArchive in(bytes);
    CObList list;
    CObArray array;
    list.Serialize(in);
    array.Serialize(in);
    LoadedObjects loaded{in.LoadedObjects()};
    EXPECT_EQ(in.Offset(), bytes.size());
    ASSERT_EQ(loaded.objects.size(), 4u);
    const std::vector<CObject*> listed(list.begin(), list.end());
    EXPECT_EQ(listed,
              (std::vector<CObject*>{loaded.objects[0], loaded.objects[1], loaded.objects[2]}));
    EXPECT_EQ(array.GetAt(0), loaded.objects[0]);
    EXPECT_EQ(array.GetAt(1), loaded.objects[1]);
    EXPECT_EQ(array.GetAt(2), loaded.objects[2]);
    EXPECT_EQ(array.GetAt(3), loaded.objects[3]);
    auto* w = dynamic_cast<CTestVersioned*>(loaded.objects[2]);
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->m_wValue, 4);
    EXPECT_EQ(w->m_nSchema, 2u);
    auto* b = dynamic_cast<CTestCounted*>(loaded.objects[3]);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(b->m_strText, "x");

    CArchive out;
    list.Serialize(out);
    array.Serialize(out);
    EXPECT_EQ(ToHex(out.StoredBytes()), ToHex(bytes));
}

TEST(ArchiveObjects, VersionableClassIsToldTheStoredSchema) {
    const auto schema1 = Hex("FF FF 01 00 0E 00 'CTestVersioned'" // new class, schema 1
                             "05 00");                            // word 5; no int in schema 1
    CArchive in(schema1);
    CTestVersioned* object = nullptr;
    in >> object;
    LoadedObjects loaded{in.LoadedObjects()};
    ASSERT_NE(object, nullptr);
    EXPECT_EQ(object->m_nSchema, 1u);
    EXPECT_EQ(object->m_wValue, 5);
    EXPECT_EQ(object->m_nExtra, 0);
    // Outside a Serialize there is no stored schema.
    EXPECT_EQ(in.GetObjectSchema(), static_cast<unsigned>(-1));

    // Written back in the current schema.
    CArchive out;
    out << object;
    EXPECT_EQ(ToHex(out.StoredBytes()),
              ToHex(Hex("FF FF 02 00 0E 00 'CTestVersioned'" // new class, schema 2
                        "05 00 00 00 00 00")));              // word 5, int 0
}

TEST(ArchiveObjects, EscapedTagsReadByHand) {
    const auto bytes = Hex("FF FF 01 00 0C 00 'CTestCounted'" // new class (index 1)
                           "01 00 00"                         // A: word 1, "" (index 2)
                           "FF 7F 02 00 00 00"                // escape: object 2 (A)
                           "FF 7F 01 00 00 80"                // escape: new object of class 1
                           "02 00 00"                         // B: word 2, "" (index 3)
                           "FF 7F 03 00 00 00"                // escape: object 3 (B)
                           "FF 7F 00 00 00 00");              // escape: no object
    CArchive in(bytes);
    std::vector<CObject*> read;
    for (int i = 0; i < 5; ++i) {
        read.push_back(in.ReadObject(RUNTIME_CLASS(CTestCounted)));
    }
    LoadedObjects loaded{in.LoadedObjects()};
    EXPECT_EQ(in.Offset(), bytes.size());
    ASSERT_EQ(loaded.objects.size(), 2u);
    EXPECT_EQ(read, (std::vector<CObject*>{loaded.objects[0], loaded.objects[0], loaded.objects[1],
                                           loaded.objects[1], nullptr}));
    EXPECT_EQ(static_cast<CTestCounted*>(loaded.objects[1])->m_wValue, 2);
}

// More than 32,766 indices in one archive: back-references and class tags past 0x7FFE take the
// 0x7FFF escape and a 32-bit value.
TEST(ArchiveObjects, BigIndicesUseTheEscape) {
    constexpr int kCounted = 40000;
    std::vector<CTestCounted> counted(kCounted);
    for (int i = 0; i < kCounted; ++i) {
        counted[static_cast<size_t>(i)].m_wValue = static_cast<uint16_t>(i);
    }
    CTestVersioned v1;
    CTestVersioned v2;
    v1.m_wValue = 1;
    v2.m_wValue = 2;
    // Indices: class CTestCounted 1, counted[i] 2 + i, class CTestVersioned 40002, v1 40003,
    // v2 40004.
    CObArray array;
    for (CTestCounted& c : counted) {
        array.Add(&c);
    }
    array.Add(&v1);
    array.Add(&v2);
    array.Add(&counted[0]);     // index 2
    array.Add(&counted[32764]); // index 0x7FFE: still a 16-bit tag
    array.Add(&counted[32765]); // index 0x7FFF: escaped
    array.Add(&counted[39999]); // index 40001
    array.Add(&v1);             // index 40003
    array.Add(&v2);             // index 40004

    auto stored = StoreArchive([&](CArchive& ar) { array.Serialize(ar); });
    ASSERT_TRUE(stored.ok()) << stored.error().message;
    const std::vector<std::byte>& bytes = stored.value();

    const auto head = Hex("48 9C"                              // count 40008
                          "FF FF 01 00 0C 00 'CTestCounted'"   // new class (index 1)
                          "00 00 00"                           // counted[0]: word 0, ""
                          "01 80 01 00 00");                   // counted[1]: class 1, word 1, ""
    const auto tail = Hex("FF FF 02 00 0E 00 'CTestVersioned'" // new class (index 40002)
                          "01 00 00 00 00 00"                  // v1: word 1, int 0
                          "FF 7F 42 9C 00 80"                  // new object of class 40002
                          "02 00 00 00 00 00"                  // v2: word 2, int 0
                          "02 00"                              // counted[0]
                          "FE 7F"                              // counted[32764]
                          "FF 7F FF 7F 00 00"                  // counted[32765]
                          "FF 7F 41 9C 00 00"                  // counted[39999]
                          "FF 7F 43 9C 00 00"                  // v1
                          "FF 7F 44 9C 00 00");                // v2
    ASSERT_GT(bytes.size(), head.size() + tail.size());
    EXPECT_EQ(ToHex({bytes.begin(), bytes.begin() + static_cast<long>(head.size())}), ToHex(head));
    EXPECT_EQ(ToHex({bytes.end() - static_cast<long>(tail.size()), bytes.end()}), ToHex(tail));

    CObArray read;
    std::vector<CObject*> created;
    auto loaded = LoadArchive(bytes, [&](CArchive& ar) {
        read.Serialize(ar);
        created = ar.LoadedObjects();
    });
    ASSERT_TRUE(loaded.ok()) << loaded.error().message;
    ASSERT_EQ(read.GetSize(), kCounted + 8);
    ASSERT_EQ(created.size(), static_cast<size_t>(kCounted + 2));
    for (int i = 0; i < kCounted; ++i) {
        ASSERT_EQ(static_cast<CTestCounted*>(read.GetAt(i))->m_wValue, static_cast<uint16_t>(i));
    }
    EXPECT_EQ(read.GetAt(kCounted + 2), read.GetAt(0));
    EXPECT_EQ(read.GetAt(kCounted + 3), read.GetAt(32764));
    EXPECT_EQ(read.GetAt(kCounted + 4), read.GetAt(32765));
    EXPECT_EQ(read.GetAt(kCounted + 5), read.GetAt(39999));
    EXPECT_EQ(read.GetAt(kCounted + 6), read.GetAt(kCounted));
    EXPECT_EQ(read.GetAt(kCounted + 7), read.GetAt(kCounted + 1));
    EXPECT_EQ(static_cast<CTestVersioned*>(read.GetAt(kCounted + 1))->m_wValue, 2);

    // What was read writes back to the same bytes.
    auto again = StoreArchive([&](CArchive& ar) { read.Serialize(ar); });
    ASSERT_TRUE(again.ok());
    EXPECT_TRUE(again.value() == bytes);
    for (CObject* object : created) {
        delete object;
    }
}

TEST(ArchiveObjects, ObjectWithoutASerialRecordIsNotWritten) {
    CTestAbstract object;
    auto stored = StoreArchive([&](CArchive& ar) {
        ar << static_cast<uint16_t>(1);
        ar.WriteObject(&object);
    });
    ASSERT_FALSE(stored.ok());
    EXPECT_EQ(stored.error().message, "archive not written at offset 2: expected an object of a "
                                      "serializable class, found CTestAbstract");
}

TEST(ArchiveObjects, RegistryFollowsTheRecordedBases) {
    const CRuntimeClass* odd = CRuntimeClass::FromName("CTestOddBase");
    ASSERT_EQ(odd, RUNTIME_CLASS(CTestOddBase));
    EXPECT_TRUE(odd->IsDerivedFrom(RUNTIME_CLASS(CTestCounted)));
    EXPECT_TRUE(odd->IsDerivedFrom(RUNTIME_CLASS(CObject)));
    EXPECT_FALSE(odd->IsDerivedFrom(RUNTIME_CLASS(CTestMiddle))); // the C++ base is skipped
    EXPECT_EQ(CRuntimeClass::FromName("ctestcounted"), nullptr);  // names compare exactly
    EXPECT_EQ(CRuntimeClass::FromName("CMapStringToString"), RUNTIME_CLASS(CMapStringToString));
    EXPECT_EQ(CRuntimeClass::FromName("CTestAbstract")->CreateObject(), nullptr);
    EXPECT_TRUE(RUNTIME_CLASS(CTestVersioned)->IsVersionable());
    EXPECT_EQ(RUNTIME_CLASS(CTestVersioned)->StoredSchema(), 2u);

    CTestOddBase object;
    EXPECT_TRUE(object.IsKindOf(RUNTIME_CLASS(CTestCounted)));
    EXPECT_FALSE(object.IsKindOf(RUNTIME_CLASS(CTestMiddle)));
}

TEST(ArchiveObjects, EveryRegisteredClassIsListedOnce) {
    std::map<std::string, int> seen;
    AfxDoForAllClasses([&](const CRuntimeClass* cls) {
        ++seen[cls->m_lpszClassName];
        EXPECT_EQ(CRuntimeClass::FromName(cls->m_lpszClassName), cls);
    });
    for (const char* name : {"CTestOddBase", "CTestAbstract", "CMapStringToString", "CWordArray"}) {
        EXPECT_EQ(seen[name], 1) << name;
    }
}

} // namespace
