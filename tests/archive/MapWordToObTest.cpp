// The word-keyed map against a std::map doing the same, and its iterators while the map changes.
#include "TestClasses.h"

#include "platform/archive/Archive.h"
#include "platform/archive/MapWordToOb.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <map>
#include <random>
#include <utility>
#include <vector>

namespace {

using Entries = std::vector<std::pair<uint16_t, CObject*>>;

// Takes n modulo 64, so any random number or key picks one of 64 static objects: Value(70) is
// Value(6). Static storage keeps the addresses valid across the tests.
CObject* Value(unsigned n) {
    static CTestCounted values[64];
    return &values[n % 64];
}

Entries Contents(const CMapWordToOb& map) {
    return Entries(map.begin(), map.end());
}

Entries Contents(const std::map<uint16_t, CObject*>& model) {
    return Entries(model.begin(), model.end());
}

// Every change, in runs of ascending keys (as a reader adds them) and scattered, over a few keys
// so that keys come again; after each step the two agree on contents, order and lookups.
TEST(MapWordToOb, AgreesWithAnOrderedMap) {
    // A fixed seed repeats the same 4000 steps on each run, so the step number in a failure
    // message can be reached again.
    std::mt19937 random(7);
    CMapWordToOb map;
    std::map<uint16_t, CObject*> model;
    for (int step = 0; step < 4000; ++step) {
        const auto key = static_cast<uint16_t>(random() % 40);
        CObject* value = Value(random());
        switch (random() % 7) {
        case 0:
        case 1:
            map.SetAt(key, value);
            model[key] = value;
            break;
        case 2:
            // std::map::erase returns 1 or 0, so RemoveKey must also return false for a key it
            // does not hold.
            EXPECT_EQ(map.RemoveKey(key), model.erase(key) == 1);
            break;
        case 3:
            // Indexing the model with an absent key inserts a null pointer, so the word map must
            // give null here too. The count check after the switch shows whether both gained the
            // entry.
            EXPECT_EQ(map[key], model[key]);
            map[key] = value;
            model[key] = value;
            break;
        case 4: {
            Entries added;
            const bool ascending = random() % 2 == 0;
            for (int i = static_cast<int>(random() % 8); i > 0; --i) {
                // An ascending run steps by 3 from the key: key 38 gives 38, 41, 44. A scattered
                // run may repeat a key, and the model then keeps the last value, which SetAll must
                // do too.
                const auto k = ascending ? static_cast<uint16_t>(key + added.size() * 3)
                                         : static_cast<uint16_t>(random() % 40);
                added.emplace_back(k, Value(random()));
                model[k] = added.back().second;
            }
            map.SetAll(added);
            break;
        }
        case 5:
            // Emptying happens in about one step of 350, or some 11 times in the run, so the map
            // has time to fill between.
            if (random() % 50 == 0) {
                map.RemoveAll();
                model.clear();
            }
            break;
        default: {
            CObject* found = nullptr;
            const auto held = model.find(key);
            // Lookup reports an absent key by its result, Get by a null pointer. This branch
            // changes neither container.
            EXPECT_EQ(map.Lookup(key, found), held != model.end());
            EXPECT_EQ(map.Get(key), held != model.end() ? held->second : nullptr);
        }
        }
        // Stops at the first difference, because later steps would only compare containers that
        // have already parted.
        ASSERT_EQ(map.GetCount(), static_cast<int>(model.size())) << "step " << step;
        ASSERT_EQ(Contents(map), Contents(model)) << "step " << step;
    }
}

// What users do while walking a map; each walk must see what an ordered tree's walk sees.
TEST(MapWordToOb, ChangesWhileIterating) {
    struct Case {
        const char* name;
        void (*change)(CMapWordToOb&, uint16_t current);
        bool stepFromNext; // step from the next position taken before the change
        std::vector<uint16_t> visited;
        std::vector<uint16_t> left;
    };
    const Case cases[] = {
        {"remove the current entry, step from the next",
         [](CMapWordToOb& m, uint16_t k) { m.RemoveKey(k); },
         true,
         {10, 20, 30, 40},
         {}},
        {"remove the current entry, step from it",
         [](CMapWordToOb& m, uint16_t k) { m.RemoveKey(k); },
         false,
         {10, 20, 30, 40},
         {}},
        {"remove the next entry",
         [](CMapWordToOb& m, uint16_t k) {
             if (k == 10) {
                 m.RemoveKey(20);
             }
         },
         false,
         {10, 30, 40},
         {10, 30, 40}},
        {"remove an entry behind",
         [](CMapWordToOb& m, uint16_t k) {
             if (k == 30) {
                 m.RemoveKey(10);
             }
         },
         false,
         {10, 20, 30, 40},
         {20, 30, 40}},
        {"add entries ahead and behind",
         [](CMapWordToOb& m, uint16_t k) {
             if (k == 20) {
                 m.SetAt(5, nullptr);
                 m.SetAt(25, nullptr);
                 m.SetAt(50, nullptr);
             }
         },
         false,
         {10, 20, 25, 30, 40, 50},
         {5, 10, 20, 25, 30, 40, 50}},
        {"empty the map", [](CMapWordToOb& m, uint16_t) { m.RemoveAll(); }, false, {10}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CMapWordToOb map;
        for (uint16_t key : {10, 20, 30, 40}) {
            map.SetAt(key, Value(key));
        }
        std::vector<uint16_t> visited;
        for (auto it = map.begin(); it != map.end();) {
            // Taken before the change, so it may be used after the entry it was reached from is
            // gone. At key 40 it is the end.
            const auto next = std::next(it);
            const uint16_t key = it->first;
            EXPECT_EQ(it->second, map.Get(key));
            visited.push_back(key);
            c.change(map, key);
            // When the current entry was removed, stepping from it must still reach the next
            // larger key. After RemoveAll it must reach the end, which is why that case visits
            // only 10.
            it = c.stepFromNext ? next : std::next(it);
        }
        EXPECT_EQ(visited, c.visited);
        std::vector<uint16_t> left;
        // as_const selects the const begin and end, so this walk covers the const iterators as
        // well.
        for (const auto& [key, value] : std::as_const(map)) {
            left.push_back(key);
        }
        EXPECT_EQ(left, c.left);
    }
}

// Files written by hand: keys out of order and keys stored twice read into a filled map as
// setting each entry in turn would.
TEST(MapWordToOb, ReadsKeysInAnyOrderOverHeldEntries) {
    struct Case {
        std::vector<uint16_t> held;
        std::vector<uint16_t> stored; // each stored with no object
        std::vector<uint16_t> keys;
    };
    const Case cases[] = {
        {{}, {1, 2, 3}, {1, 2, 3}},           {{}, {3, 1, 2}, {1, 2, 3}},
        {{}, {2, 2, 1, 2}, {1, 2}},           {{1, 5}, {6, 7}, {1, 5, 6, 7}},
        {{1, 5}, {5, 0, 9, 0}, {0, 1, 5, 9}}, {{4, 8}, {}, {4, 8}},
    };
    for (const Case& c : cases) {
        CMapWordToOb map;
        for (uint16_t key : c.held) {
            map.SetAt(key, Value(key));
        }
        std::vector<std::byte> bytes = Hex("00 00");
        // Sets the low byte of the two-byte entry count, which is enough for these short lists.
        // Stored {6, 7} becomes 02 00, 06 00 00 00, 07 00 00 00: each key as a low and a high
        // byte, then two zero bytes for no object.
        bytes[0] = static_cast<std::byte>(c.stored.size());
        for (uint16_t key : c.stored) {
            bytes.insert(bytes.end(),
                         {static_cast<std::byte>(key), std::byte{0}, std::byte{0}, std::byte{0}});
        }
        CArchive in(bytes);
        map.Serialize(in);
        std::vector<uint16_t> keys;
        for (const auto& [key, value] : map) {
            keys.push_back(key);
            // A stored key replaces a held one with null, and the others keep their value: held
            // {1, 5} with stored {5, 0, 9, 0} leaves Value(1) at 1 and null at 0, 5 and 9.
            const bool stored = std::find(c.stored.begin(), c.stored.end(), key) != c.stored.end();
            EXPECT_EQ(value, stored ? nullptr : Value(key)) << key;
        }
        EXPECT_EQ(keys, c.keys);
    }
}

} // namespace
