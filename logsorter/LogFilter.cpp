/*
 * Translates the filter sheet's values into the reader's flags, words and line range; no line is
 * tested here. SetupWordFilter starts the flags afresh and SetupRangeFilter adds to them, so they
 * must run in that order. Their outcome tells the caller what to show and whether to make the
 * pass.
 */
#include "logsorter/LogFilter.h"

namespace mor::logsorter {

namespace {

// Takes the words between `open` and `close` from `text` into `words` while `room` allows.
std::size_t TakeWords(std::string_view text, char open, char close,
                      std::array<std::string, CLogReader::kMaxWords>& words, std::size_t room) {
    std::size_t taken = 0;
    while (taken < room) {
        const std::size_t begin = text.find(open);
        const std::size_t end = text.find(close);
        // Looks for the first opening and the first closing mark in what is left, so a closing
        // mark that comes first ends the scan: "x} {a}" yields nothing. Words taken before that
        // point are kept.
        if (begin == std::string_view::npos || end == std::string_view::npos || end <= begin) {
            break;
        }
        words[taken++] = std::string(text.substr(begin + 1, end - begin - 1));
        if (end + 1 >= text.size()) {
            break;
        }
        text.remove_prefix(end + 1);
    }
    return taken;
}

} // namespace

bool ParseFiveWordFilter(std::string_view text, CLogReader& reader) {
    // Cleared before parsing, so a failed parse leaves no words from an earlier filter behind.
    reader.m_strInclude = {};
    reader.m_strExclude = {};
    reader.m_nIncludeCount = 0;
    reader.m_nExcludeCount = 0;
    const std::size_t excluded =
        TakeWords(text, '{', '}', reader.m_strExclude, CLogReader::kMaxWords);
    // Scans the full text again, with the room the braces left. "{a}{b}(c)(d)(e)(f)" excludes a
    // and b, includes c, d and e, and drops f without a message.
    const std::size_t included =
        TakeWords(text, '(', ')', reader.m_strInclude, CLogReader::kMaxWords - excluded);
    if (excluded + included == 0) {
        return false;
    }
    reader.m_nExcludeCount = excluded;
    reader.m_nIncludeCount = included;
    return true;
}

SetupOutcome SetupWordFilter(const FilterSettings& settings, CLogReader& reader) {
    SetupOutcome outcome;
    reader.m_nFilterFlags = 0;
    // This choice overrides the category boxes and the words, which are not even parsed.
    if (settings.m_bNoWordFilter) {
        reader.m_nFilterFlags = FF_NONE;
    } else {
        if (settings.m_bAlarm) {
            reader.m_nFilterFlags |= FF_ALARM;
        }
        if (settings.m_bAccess) {
            reader.m_nFilterFlags |= FF_ACCESS;
        }
        if (settings.m_bMemo) {
            reader.m_nFilterFlags |= FF_MEMO;
        }
        if (settings.m_bCapture) {
            reader.m_nFilterFlags |= FF_CAPTURE;
        }
        if (!settings.m_strWords.empty()) {
            if (ParseFiveWordFilter(settings.m_strWords, reader)) {
                // The flags follow the words really found: "{x}" with the alarm box ticked gives
                // FF_ALARM and FF_EXCLUDE, without FF_INCLUDE.
                if (reader.m_nExcludeCount > 0) {
                    reader.m_nFilterFlags |= FF_EXCLUDE;
                }
                if (reader.m_nIncludeCount > 0) {
                    reader.m_nFilterFlags |= FF_INCLUDE;
                }
            } else {
                outcome.message = kParseFailedMessage;
            }
        }
    }
    reader.m_bOr = settings.m_nOperation != 0;
    reader.m_bCaseSensitive = settings.m_bCaseSensitive;
    return outcome;
}

SetupOutcome SetupRangeFilter(const FilterSettings& settings,
                              const std::optional<RowSelection>& selection, CLogReader& reader) {
    // Clears the last range, so choices that set none do not leave old line numbers in the reader.
    reader.m_nFrom = 0;
    reader.m_nTo = 0;
    const bool wholeFile = settings.m_nSource != 0;
    switch (settings.m_nRangeChoice) {
    case 1:
        if (!selection) {
            // Nothing is selected, so the pass is called off without a message.
            return {false, std::nullopt};
        }
        // The rows' line numbers, which the range is compared with.
        reader.m_nFrom = reader.LineNumberOf(selection->first);
        reader.m_nTo = reader.LineNumberOf(selection->last);
        reader.m_nFilterFlags |= FF_RANGE;
        // A selection always narrows the rows now listed.
        reader.m_bWholeFile = false;
        break;
    case 2:
        // Equal numbers pass and select a single line; 10 to 5 is refused, and the message goes
        // back with `proceed` false.
        if (settings.m_nToLine < settings.m_nFromLine) {
            return {false, std::string(kBadRangeMessage)};
        }
        reader.m_nFrom = settings.m_nFromLine;
        reader.m_nTo = settings.m_nToLine;
        reader.m_nFilterFlags |= FF_RANGE;
        reader.m_bWholeFile = wholeFile;
        break;
    case 3:
        // The name sets its own flag, not FF_RANGE, so the zeroed line numbers do not come into
        // play as a range.
        reader.m_strUserName = settings.m_strUserName;
        reader.m_nFilterFlags |= FF_USER;
        reader.m_bWholeFile = wholeFile;
        break;
    default:
        // With no range chosen, just the source is set and the word flags alone decide.
        reader.m_bWholeFile = wholeFile;
        break;
    }
    return {};
}

} // namespace mor::logsorter
