// A user's grants, held flat: read in any key order, a key given again taking the later value,
// written back in key order; edited in place, and compacted without losing an entry.

#include "site/SiteTestSupport.h"

#include "console/site/CGrantMap.h"
#include "platform/archive/ArchiveLoad.h"
#include "platform/base/StableSort.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <map>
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

// Records of many grants, as a site with hundreds of cameras per user has: most entries lie
// far from the end of the bytes. Each record is written out here from the layout (a count,
// then each key and value after its length) and must read as its entries say.
struct Grant {
    std::string key;
    std::string value;
    bool longForm = false; // both texts' lengths as FF and 16 bits
};

std::string HexOfText(const std::string& text, bool longForm) {
    char length[16];
    if (longForm) {
        std::snprintf(length, sizeof length, "FF%02X%02X", unsigned(text.size() & 0xFF),
                      unsigned(text.size() >> 8));
    } else {
        std::snprintf(length, sizeof length, "%02X", unsigned(text.size()));
    }
    std::string hex = length;
    for (const char c : text) {
        char digits[3];
        std::snprintf(digits, sizeof digits, "%02X", unsigned(static_cast<unsigned char>(c)));
        hex += digits;
    }
    return hex;
}

std::string HexOfCount(size_t count) {
    char hex[8];
    std::snprintf(hex, sizeof hex, "%02X%02X", unsigned(count & 0xFF), unsigned(count >> 8));
    return hex;
}

std::string HexOfGrants(const std::vector<Grant>& grants) {
    std::string hex = HexOfCount(grants.size());
    for (const Grant& grant : grants) {
        hex += HexOfText(grant.key, grant.longForm) + HexOfText(grant.value, grant.longForm);
    }
    return hex;
}

// Keys "<prefix>0" to "<prefix><count - 1>" in number order (not byte order: "10" before "2"),
// each valued `value`.
std::vector<Grant> Numbered(const std::string& prefix, int count, const std::string& value) {
    std::vector<Grant> grants;
    for (int i = 0; i < count; ++i) {
        grants.push_back({prefix + std::to_string(i), value});
    }
    return grants;
}

std::vector<Grant> InByteOrder(std::vector<Grant> grants) {
    mor::StableSort(grants, [](const Grant& a, const Grant& b) { return a.key < b.key; });
    return grants;
}

TEST(GrantMap, DamagedRecordLeavesTheMapAsItWas) {
    // Many grants, most far from the end of the bytes.
    const std::vector<Grant> grants = InByteOrder(Numbered("", 300, ""));
    const std::string whole = HexOfGrants(grants).substr(4); // the entries, after the count
    const size_t wholeBytes = whole.size() / 2;
    std::string marked = whole;
    const size_t markedAt = HexOfGrants({grants.begin(), grants.begin() + 100}).size() - 4;
    marked.insert(markedAt, "FFFEFF0000");
    struct Case {
        const char* name;
        std::string stored;
        std::string error;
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
        {"one of many grants more counted than stored", HexOfCount(301) + whole,
         "archive damaged at offset " + std::to_string(2 + wholeBytes) +
             ": expected a string length, 0 bytes left"},
        {"last of many values cut short", HexOfCount(301) + whole + "01 31 05 3132",
         "archive damaged at offset " + std::to_string(2 + wholeBytes + 2) +
             ": expected a string of 5 bytes, 2 left"},
        {"a wide string among many grants", HexOfCount(301) + marked,
         "archive damaged at offset " + std::to_string(2 + markedAt / 2) +
             ": expected a single-byte string, found the wide-string marker FF FE FF"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CGrantMap map;
        map.SetAt("Program Button", "0");
        EXPECT_EQ(Read(map, c.stored), c.error);
        EXPECT_EQ(PairsOf(map), (Pairs{{"Program Button", "0"}}));
    }
}

TEST(GrantMap, ManyGrantsReadAsTheirEntries) {
    const std::string longest(254, 'v'); // the longest text of one length byte
    std::vector<Grant> withLongForm = InByteOrder(Numbered("", 600, ""));
    withLongForm[100].longForm = true;
    withLongForm[101].value = longest;
    std::vector<Grant> givenAgain = InByteOrder(Numbered("", 400, "a"));
    givenAgain.insert(givenAgain.begin() + 200, Grant{"17", "b"});
    givenAgain.push_back({"250", "c"});
    std::vector<Grant> oddCharacters = InByteOrder(Numbered("k", 300, ""));
    for (const std::string key : {"k", "k\xFF", "k0\x01", "Camera 7"}) {
        oddCharacters.insert(oddCharacters.begin() + 150, Grant{key, "o"});
    }
    oddCharacters.insert(oddCharacters.begin() + 10, Grant{std::string("k\0", 2), "z"});
    oddCharacters.insert(oddCharacters.begin() + 20, Grant{"", "e"});

    struct Case {
        const char* name;
        std::vector<Grant> grants;
    };
    const Case cases[] = {
        {"keys in byte order, as our writer writes them", InByteOrder(Numbered("", 600, ""))},
        {"keys in number order", Numbered("", 600, "")},
        {"keys sharing their first seven characters, in byte order",
         InByteOrder(Numbered("Camera ", 500, "1"))},
        {"keys sharing their first seven characters, in number order",
         Numbered("Camera ", 500, "1")},
        {"keys of eight characters and more differing late",
         InByteOrder(Numbered("Entrance Hall ", 300, ""))},
        {"texts in the longer length form and the longest in the short one", withLongForm},
        {"keys given again, later values kept", givenAgain},
        {"keys with characters 00, 01 and FF, and an empty key", oddCharacters},
        {"values of the longest one-byte form", Numbered("", 300, longest)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::map<std::string, std::string> expected;
        for (const Grant& grant : c.grants) {
            expected[grant.key] = grant.value;
        }
        const Pairs expectedPairs(expected.begin(), expected.end());
        std::vector<Grant> written;
        for (const auto& [key, value] : expected) {
            written.push_back({key, value});
        }

        CGrantMap map;
        ASSERT_EQ(Read(map, HexOfGrants(c.grants)), "");
        EXPECT_EQ(PairsOf(map), expectedPairs);
        EXPECT_EQ(Written(map), ToHex(Hex(HexOfGrants(written))));

        CGrantMap held; // a map with entries already is read over
        held.SetAt("1", "old");
        held.SetAt("zz", "kept");
        ASSERT_EQ(Read(held, HexOfGrants(c.grants)), "");
        expected.emplace("zz", "kept");
        expected.try_emplace("1", "old");
        EXPECT_EQ(PairsOf(held), Pairs(expected.begin(), expected.end()));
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
