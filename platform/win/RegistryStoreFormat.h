#pragma once
// The text layout of the registry store file, apart from the file itself: parsing it into
// values, changing a value and writing it back. Any name and any value a caller can write
// comes back exactly from the text written, and no name or value can make a line read as a
// comment, a header or a line break.

#include <map>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

namespace mor::win {

struct StoreEntry {
    std::string key, section, value; // as first written
    bool isInt = false;
    int number = 0;
    std::string text;

    bool operator==(const StoreEntry&) const = default;
};

enum class StoreState {
    None,
    Missing,    // no file yet: defaults, a write creates it
    Loaded,     // every line understood
    Damaged,    // some lines not understood: kept aside and written back as they were
    Unreadable, // the file could not be read: defaults, and writes are refused
    Foreign,    // a store format of a later version: defaults, and writes are refused
};

struct StoreContents {
    using Names = std::tuple<std::string, std::string, std::string>; // lower case

    StoreState state = StoreState::None;
    std::string problem;
    std::vector<StoreEntry> entries;
    std::map<Names, size_t> index;
    std::vector<std::string> keptLines; // damaged lines and comments, byte for byte

    const StoreEntry* Find(std::string_view key, std::string_view section,
                           std::string_view value) const;
    // Replaces the data of the value, or adds it under the names given; the names of a value
    // that exists keep the case first written.
    void Set(std::string_view key, std::string_view section, std::string_view value, bool isInt,
             int number, std::string text);
    // Removes the values of one section of a key, and with `below` those of every section
    // whose name continues it after a backslash ("Search" takes "Search\str\str0"); or, with
    // a value name, that value alone. Returns how many went.
    size_t Erase(std::string_view key, std::string_view section, std::string_view value,
                 bool below);
};

StoreContents ParseStore(std::string_view bytes);
std::string SerializeStore(const StoreContents& contents);

// Reads a number as the store does: optional sign, decimal digits, nothing else.
bool ParseStoreInt(std::string_view text, int& number);

} // namespace mor::win
