// A user's grants, held flat: read in any key order, a key given again taking the later value,
// written back in key order; edited in place, and compacted without losing an entry.

#include "site/SiteTestSupport.h"

#include "console/site/CGrantMap.h"
#include "platform/archive/ArchiveLoad.h"

#include <gtest/gtest.h>
#include <string>
#include <utility>
#include <vector>

using namespace sitetest;

namespace {

using Pairs = std::vector<std::pair<std::string, std::string>>;

Pairs PairsOf(const CGrantMap& map) {
    Pairs pairs;
    for (const auto& [key, value] : map) {
        pairs.emplace_back(key, value);
    }
    return pairs;
}

// Reads `hex` into `map` (which may hold entries already); the error, empty on success.
std::string Read(CGrantMap& map, const std::string& hex) {
    const auto result = LoadArchive(Hex(hex), [&map](CArchive& ar) { map.Serialize(ar); });
    return result ? std::string() : result.error().message;
}

std::string Written(CGrantMap& map) {
    const auto stored = StoreArchive([&map](CArchive& ar) { map.Serialize(ar); });
    return stored ? ToHex(stored.value()) : stored.error().message;
}

TEST(GrantMap, ReadsAnyOrderAndWritesKeyOrder) {
    struct Case {
        const char* name;
        Pairs before; // entries the map holds before the read
        const char* stored;
        Pairs after;
        const char* written;
    };
    const Case cases[] = {
        {"keys in order, as our writer writes them",
         {},
         "0300 01 31 01 31 02 3130 00 01 32 01 78", // "1"="1", "10"="", "2"="x"
         {{"1", "1"}, {"10", ""}, {"2", "x"}},
         "03 00 01 31 01 31 02 31 30 00 01 32 01 78"},
        {"keys out of order",
         {},
         "0300 01 32 01 78 01 31 01 31 02 3130 00",
         {{"1", "1"}, {"10", ""}, {"2", "x"}},
         "03 00 01 31 01 31 02 31 30 00 01 32 01 78"},
        {"a key given again takes the later value",
         {},
         "0300 01 31 01 61 01 32 00 01 31 01 62", // "1"="a", "2"="", "1"="b"
         {{"1", "b"}, {"2", ""}},
         "02 00 01 31 01 62 01 32 00"},
        {"read over entries held before",
         {{"1", "old"}, {"3", "kept"}},
         "0200 01 31 01 6E 01 32 00", // "1"="n", "2"=""
         {{"1", "n"}, {"2", ""}, {"3", "kept"}},
         "03 00 01 31 01 6E 01 32 00 01 33 04 6B 65 70 74"},
        {"a key in the longer length form, between keys in the short one",
         {},
         "0300 01 31 00 FF 0200 3130 01 61 01 32 00", // "1"="", "10"="a", "2"=""
         {{"1", ""}, {"10", "a"}, {"2", ""}},
         "03 00 01 31 00 02 31 30 01 61 01 32 00"},
        {"a map name longer than a short text, with a key that is a prefix of the next",
         {},
         // "Ground Floor East Wing"="1", "Ground"=""
         "0200 16 47726F756E6420466C6F6F722045617374205769 6E67 01 31 06 47726F756E64 00",
         {{"Ground", ""}, {"Ground Floor East Wing", "1"}},
         "02 00 06 47 72 6F 75 6E 64 00 16 47 72 6F 75 6E 64 20 46 6C 6F 6F 72 20 45 61 73 74 20 "
         "57 69 6E 67 01 31"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CGrantMap map;
        for (const auto& [key, value] : c.before) {
            map.SetAt(key, value);
        }
        ASSERT_EQ(Read(map, c.stored), "");
        EXPECT_EQ(PairsOf(map), c.after);
        EXPECT_EQ(Written(map), c.written);
    }
}

TEST(GrantMap, DamagedRecordLeavesTheMapAsItWas) {
    struct Case {
        const char* name;
        const char* stored;
        const char* error;
    };
    const Case cases[] = {
        {"second key cut short", "0200 01 31 01 31 05 3130",
         "archive damaged at offset 6: expected a string of 5 bytes, 2 left"},
        {"value cut short", "0100 01 31 03 78",
         "archive damaged at offset 4: expected a string "
         "of 3 bytes, 1 left"},
        {"value missing", "0200 01 31 00 01 32",
         "archive damaged at offset 7: expected a string "
         "length, 0 bytes left"},
        {"long length form cut short", "0100 FF 05",
         "archive damaged at offset 3: expected a "
         "16-bit string length, 1 byte left"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CGrantMap map;
        map.SetAt("Program Button", "0");
        EXPECT_EQ(Read(map, c.stored), c.error);
        EXPECT_EQ(PairsOf(map), (Pairs{{"Program Button", "0"}}));
    }
}

// A read map keeps the record's bytes with the length bytes between its texts; editing it
// afterwards (replacing, removing, compacting) keeps every entry, short lengths and long.
TEST(GrantMap, EditsAfterAReadKeepEveryEntry) {
    const std::string longValue(300, 'L');
    std::string hex = "0300 01 31 01 61 01 32 FF 2C01"; // "1"="a", "2"=300 x "L", "3"=""
    for (size_t i = 0; i < longValue.size(); ++i) {
        hex += " 4C";
    }
    hex += " 01 33 00";
    CGrantMap map;
    ASSERT_EQ(Read(map, hex), "");
    EXPECT_EQ(PairsOf(map), (Pairs{{"1", "a"}, {"2", longValue}, {"3", ""}}));
    EXPECT_TRUE(map.RemoveKey("1"));
    for (int i = 0; i < 200; ++i) {
        map.SetAt("3", "value " + std::to_string(i));
    }
    map.SetAt("0", "first");
    EXPECT_EQ(PairsOf(map), (Pairs{{"0", "first"}, {"2", longValue}, {"3", "value 199"}}));
    std::string found;
    EXPECT_TRUE(map.Lookup("2", found));
    EXPECT_EQ(found, longValue);
    CGrantMap again;
    ASSERT_EQ(Read(again, Written(map)), "");
    EXPECT_EQ(PairsOf(again), PairsOf(map));
}

TEST(GrantMap, EditsKeepKeyOrderAndEveryEntry) {
    CGrantMap map;
    for (const char* key : {"5", "1", "3", "2", "4"}) {
        map.SetAt(key, std::string("v") + key);
    }
    EXPECT_TRUE(map.RemoveKey("3"));
    EXPECT_FALSE(map.RemoveKey("3"));
    // Replacing a value many times leaves old texts behind until they are dropped.
    for (int i = 0; i < 500; ++i) {
        map.SetAt("2", "value " + std::to_string(i));
    }
    // A key and value taken from the map itself.
    const auto [key, value] = *map.begin();
    map.SetAt(value, key);

    EXPECT_EQ(PairsOf(map),
              (Pairs{{"1", "v1"}, {"2", "value 499"}, {"4", "v4"}, {"5", "v5"}, {"v1", "1"}}));
    std::string found;
    EXPECT_TRUE(map.Lookup("4", found));
    EXPECT_EQ(found, "v4");
    EXPECT_FALSE(map.Lookup("3", found));
    EXPECT_TRUE(map.Contains("v1"));
    EXPECT_EQ(map.GetCount(), 5);
    map.RemoveAll();
    EXPECT_TRUE(map.IsEmpty());
}

} // namespace
