#pragma once
// The text layout of the registry store file, apart from the file itself: parsing it into
// values, changing a value and writing it back. Any name and any value a caller can write
// comes back exactly from the text written, and no name or value can make a line read as a
// comment, a header or a line break.

#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <utility>
#include <vector>

namespace mor::win {

struct StoreEntry {
    std::string key, section, value; // as the line names them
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

// One line of the file as it was read, and the value it holds if it holds one.
struct StoreLine {
    std::string bytes; // without its line feed; a carriage return stays
    bool holdsValue = false;
    StoreEntry entry;
    // Written anew from `entry` at the next save: a value set to other data. Every other line
    // is written back byte for byte, an earlier build's 1252 line and one holding a character
    // beyond 1252 too.
    bool rewrite = false;
};

struct StoreContents {
    using Names = std::tuple<std::string, std::string, std::string>; // lower case

    StoreState state = StoreState::None;
    std::string problem;
    // The file's lines in order: values, comments, blank lines and lines not understood.
    std::vector<StoreLine> lines;
    bool finalLineFeed = true;
    // The line that holds each value (of a value written twice, the later line).
    std::map<Names, size_t> index;

    const StoreEntry* Find(std::string_view key, std::string_view section,
                           std::string_view value) const;
    // The data of a value as the file holds it, unescaped but never read as 1252: the bytes of
    // a name on this machine, a character beyond 1252 too. A value set since is its text in
    // UTF-8, as it will be written; none when there is no such value.
    std::optional<std::string> FindFileData(std::string_view key, std::string_view section,
                                            std::string_view value) const;
    size_t ValueCount() const { return index.size(); }
    // Replaces the data of the value on its line, or adds a line for it after the last value
    // of its section (at the end when the section is new); the names of a value that exists
    // keep the case first written. Data the value holds already leaves its line as it is.
    void Set(std::string_view key, std::string_view section, std::string_view value, bool isInt,
             int number, std::string text);
    // Removes the values of one section of a key, and with `below` those of every section
    // whose name continues it after a backslash ("Search" takes "Search\str\str0"); or, with
    // a value name, that value alone. Returns how many lines went.
    size_t Erase(std::string_view key, std::string_view section, std::string_view value,
                 bool below);
    // Every value of a section replaced by `values` (text values, in order), standing where
    // the section's first value stood.
    void ReplaceSection(std::string_view key, std::string_view section,
                        const std::vector<std::pair<std::string, std::string>>& values);
    // Finds each value's line again after lines were added or removed.
    void Reindex();
};

StoreContents ParseStore(std::string_view bytes);
std::string SerializeStore(const StoreContents& contents);

// Reads a number as the store does: optional sign, decimal digits, nothing else.
bool ParseStoreInt(std::string_view text, int& number);

} // namespace mor::win
