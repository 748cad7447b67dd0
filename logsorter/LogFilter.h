#pragma once
// The document's filter operations: the filter sheet's values made into the reader's filter.

#include "logsorter/CLogReader.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace mor::logsorter {

inline constexpr const char* kParseFailedMessage =
    "Cannot parse five-word filter.\nCheck parentheses and braces";
inline constexpr const char* kBadRangeMessage = "Invalid Line Numbers in Filter Range";

// The values of the two filter pages.
struct FilterSettings {
    bool m_bNoWordFilter = false;
    bool m_bAlarm = false;
    bool m_bAccess = false;
    bool m_bMemo = false;
    bool m_bCapture = false;
    std::string m_strWords;
    bool m_bCaseSensitive = false;
    int m_nOperation = 0;   // 0 And, 1 Or
    int m_nRangeChoice = 0; // 0 none, 1 selection, 2 line numbers, 3 user
    std::uint32_t m_nFromLine = 0;
    std::uint32_t m_nToLine = 0;
    std::string m_strUserName;
    int m_nSource = 0; // 0 current list, 1 whole file
};

// The selected rows of the list: the first and the last.
struct RowSelection {
    std::size_t first = 0;
    std::size_t last = 0;
};

// Words in parentheses to include, in braces to exclude, five at most, braces taken first.
// False, both counts 0, when no word was found.
bool ParseFiveWordFilter(std::string_view text, CLogReader& reader);

// What a setup step asks the caller to show; empty when nothing.
struct SetupOutcome {
    bool proceed = true;
    std::optional<std::string> message;
};

SetupOutcome SetupWordFilter(const FilterSettings& settings, CLogReader& reader);
// After SetupWordFilter, so the range flags add to the word flags.
SetupOutcome SetupRangeFilter(const FilterSettings& settings,
                              const std::optional<RowSelection>& selection, CLogReader& reader);

} // namespace mor::logsorter
