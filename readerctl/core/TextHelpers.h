#pragma once
// Small text helpers of the control library: the system's name, parts of a Windows path, the
// long spelling of a path, a name from a fixed run of bytes, one line of a text, and the
// matcher of the retail (ATM/POS) text search.

#include "platform/base/Result.h"
#include "readerctl/core/SharedTables.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace mor::readerctl {

// The name of a system version; the console reports itself as a system of the NT family,
// version 5 ("Windows 2000").
std::string OsVersionNameOf(int platformId, int major, int minor);
std::string OsVersionName();

enum PathPartKind : int16_t { kPathFileName = 0, kPathFolder = 1, kPathDrive = 2, kPathExt = 3 };
std::string PathPart(std::string_view path, int16_t part);

// Each existing component of a Windows path in the spelling its folder lists it with.
std::string ExpandPath(std::string_view path);

// Up to 20 bytes from `start` on, ending before the first zero byte, in upper case; "" when the
// first byte is zero. An array that ends before that zero byte or the 20th byte (`start` past
// it too) holds no whole name: an error says so, and no text is given.
Result<std::string> FixedNameFromBytes(const std::vector<uint8_t>& bytes, uint8_t start);

std::string FirstLineOf(std::string_view text);

// The name ends in the extension (".rdb", ".60d"), case ignored; false for an empty name. A
// name such as "A.RDB.OLD" does not end in ".rdb".
bool HasExtension(std::string_view name, std::string_view extension);

// The retail text matcher over a search's strings and conditions. Numbers are read with fixed
// rules whatever the machine's locale: "." is the decimal point and "," groups digits. An error
// in a line (a number text with letters, a limit that is no number) is shown once per search;
// the line then counts as no match.
class RetailMatcher {
public:
    explicit RetailMatcher(const SearchParameters& search) : m_search(search) {}

    // A new search: its first error is shown again.
    void BeginSearch() { m_reported = false; }
    // 1 match, 0 no match, empty after an error.
    std::optional<int> Match(std::string_view line);
    int Errors() const { return m_errors; }

private:
    const SearchParameters& m_search;
    bool m_reported = false;
    int m_errors = 0;
};

// The library's matcher over this thread's search parameters.
RetailMatcher& LibraryRetailMatcher();
std::optional<int> MatchRetailText(std::string_view line);

} // namespace mor::readerctl
