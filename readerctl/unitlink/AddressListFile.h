#pragma once
// Address list files (".lst"): comma-separated lines, texts in double quotes without any
// escaping, CR LF at each end. The current layout starts with the marker 1000 and the count,
// then one line per entry: type, address, description, scrambled password. The older layout
// starts with the count, and its lines hold no password. At most 500 entries are read.

#include "platform/base/Result.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace mor::readerctl {

inline constexpr int kListLayoutMarker = 1000;
inline constexpr int kMostListEntries = 500;

struct AddressListEntry {
    uint8_t comType = 0;
    std::string address;
    std::string description;
    std::string storedPassword; // the scramble's form; empty in the older layout
};

struct AddressListRead {
    std::vector<AddressListEntry> entries;
    // Lines whose description or address holds a double quote: the text cannot be told from
    // the layout, so the entry is left out.
    std::vector<int> quotedLines;
    // Empty when the file was read to its announced end; else why not, with the line.
    std::string problem;
};

AddressListRead ReadAddressList(std::string_view bytes);

// A description or address that a list line cannot hold (a double quote, a line break): the
// reason, or "" when it can.
std::string ListTextProblem(std::string_view text);

// The file in the current layout; an error naming the entry (from 1) that a line cannot hold.
Result<std::string> WriteAddressList(const std::vector<AddressListEntry>& entries);

} // namespace mor::readerctl
