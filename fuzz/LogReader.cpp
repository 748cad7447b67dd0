// Fuzz entry point for the log sorter's reader: any bytes as a console log, read under a filter
// the input chooses. The input's first line is the filter:
//   byte 0       the filter's word flags: bit 0 Access, 1 Alarm, 2 Memo, 3 Capture, 4 include
//                words, 5 exclude words, 6 line range, 7 user
//   byte 1       bit 0 no words (every line), bit 1 case counts, bit 2 any word ("Or")
//   bytes 2-3    the line range's first and last line
//   the rest     words split at '|': "+word" included, "-word" excluded, "@name" the user,
//                "%text" the next of the three dividers; at most five of each kind of word
// and the rest of the input is the log. The pass over the whole file (which filters lines where
// they lie in its read buffer and passes over lines without a word the filter needs) must list
// exactly the lines that pass when the log is read line by line, each from where that line
// starts and numbered as that read counts it; every listed row must read back and split into
// four fields without line ends or tabs, and filtering the list again (which passes over rows
// without a word the filter needs) keeps exactly the rows whose shown fields, joined by blanks,
// pass when matched one by one.
#include "fuzz/FuzzChecks.h"
#include "fuzz/ScratchFolder.h"
#include "logsorter/CLogReader.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <string>
#include <string_view>
#include <vector>

using fuzzcheck::Require;
using mor::logsorter::CLogReader;
using mor::logsorter::LineFields;

namespace {

constexpr size_t kMaxRowsChecked = 300;

void SetFilter(CLogReader& reader, std::string_view filter) {
    reader.m_nFilterFlags = filter.empty() ? 0 : static_cast<uint8_t>(filter[0]);
    const uint8_t options = filter.size() > 1 ? static_cast<uint8_t>(filter[1]) : 0;
    if (options & 1) {
        reader.m_nFilterFlags |= mor::logsorter::FF_NONE;
    }
    reader.m_bCaseSensitive = (options & 2) != 0;
    reader.m_bOr = (options & 4) != 0;
    reader.m_nFrom = filter.size() > 2 ? static_cast<uint8_t>(filter[2]) : 0;
    reader.m_nTo = filter.size() > 3 ? static_cast<uint8_t>(filter[3]) : 0;
    size_t dividers = 0;
    std::string_view words = filter.substr(std::min<size_t>(4, filter.size()));
    while (!words.empty()) {
        const size_t bar = words.find('|');
        const std::string_view word = words.substr(0, bar);
        words = bar == std::string_view::npos ? std::string_view() : words.substr(bar + 1);
        if (word.empty()) {
            continue;
        }
        const std::string text(word.substr(1));
        switch (word[0]) {
        case '+':
            if (reader.m_nIncludeCount < CLogReader::kMaxWords) {
                reader.m_strInclude[reader.m_nIncludeCount++] = text;
            }
            break;
        case '-':
            if (reader.m_nExcludeCount < CLogReader::kMaxWords) {
                reader.m_strExclude[reader.m_nExcludeCount++] = text;
            }
            break;
        case '@':
            reader.m_strUserName = text;
            break;
        case '%':
            if (dividers < reader.m_strDivider.size()) {
                reader.m_strDivider[dividers++] = text;
            }
            break;
        default:
            break;
        }
    }
}

struct PassingLine {
    std::string text;
    int64_t number;
};

// The lines that pass, as the piecewise read gives them one after the other.
std::vector<PassingLine> PassingLinesReadOneByOne(CLogReader& reader) {
    std::vector<PassingLine> passing;
    char line[CLogReader::kPassMax + 1];
    for (int64_t number = 0; reader.ReadLine(line, CLogReader::kPassMax, false); ++number) {
        const std::string_view text(line, std::strlen(line));
        Require(text.size() < CLogReader::kPassMax, "a read longer than the pass's buffer");
        if (reader.PassesFilter(text, number)) {
            passing.push_back({std::string(text), number});
        }
    }
    return passing;
}

// The rows of `pass` that a current-list pass keeps, each matched one by one as the list shows
// it: its cells joined by blanks, less the leading " N, ", under the filter of `matcher`.
std::vector<uint64_t> RowsPassingAsShown(CLogReader& pass, CLogReader& matcher) {
    std::vector<uint64_t> passing;
    for (size_t row = 0; row < pass.LineCount(); ++row) {
        LineFields cells;
        (void)pass.GetLineFields(row, cells);
        std::string text;
        for (const std::string& cell : cells) {
            if (!cell.empty()) {
                text += ' ' + cell;
            }
        }
        const size_t comma = text.find(',');
        text.erase(0, std::min(comma == std::string::npos ? 1 : comma + 2, text.size()));
        if (matcher.PassesFilter(text, pass.LineNumberOf(row))) {
            passing.push_back(pass.LinePositions()[row]);
        }
    }
    return passing;
}

void CheckFields(const LineFields& fields) {
    for (const std::string& field : fields) {
        Require(field.find_first_of("\t\r\n") == std::string::npos,
                "a shown field holds a tab or a line end");
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const fuzzcheck::ScratchFolder folder("log-reader");
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    const size_t end = input.find('\n');
    const std::string_view filter = input.substr(0, end);
    const std::string_view log =
        end == std::string_view::npos ? std::string_view() : input.substr(end + 1);
    const auto file = folder.path() / "logfile.txt";
    std::ofstream(file, std::ios::binary | std::ios::trunc).write(log.data(), log.size());

    CLogReader pass;
    CLogReader oneByOne;
    Require(pass.Open(file).ok() && oneByOne.Open(file).ok(), "the log did not open");
    SetFilter(pass, filter);
    SetFilter(oneByOne, filter);
    oneByOne.m_strDivider = pass.m_strDivider;

    pass.LoadLines();
    const std::vector<PassingLine> expected = PassingLinesReadOneByOne(oneByOne);
    Require(pass.LineCount() == expected.size() && pass.m_nLineCount == expected.size(),
            "the pass listed another number of lines than the line-by-line read passes");
    const std::vector<uint64_t>& positions = pass.LinePositions();
    for (size_t row = 0; row < positions.size(); ++row) {
        Require(positions[row] < log.size(), "a listed line starts past the end");
        Require(row == 0 || positions[row] > positions[row - 1], "listed lines out of order");
    }
    char line[CLogReader::kPassMax + 1];
    for (size_t row = 0; row < positions.size(); ++row) {
        Require(pass.ReadRow(row, line, CLogReader::kPassMax, false), "a listed row did not read");
        Require(std::string_view(line, std::strlen(line)) == expected[row].text,
                "a listed row reads another line than the line-by-line read passed");
        Require(pass.LineNumberOf(row) == expected[row].number,
                "a listed row has another line number than the line-by-line read counts");
        if (row < kMaxRowsChecked) {
            LineFields fields;
            Require(pass.GetLineFields(row, fields), "a listed row has no fields");
            CheckFields(fields);
        }
    }
    LineFields fields;
    pass.SplitFields(log.substr(0, std::min<size_t>(log.size(), CLogReader::kPassMax)), fields);
    CheckFields(fields);

    // Filtering the list again (as a second filter click does) keeps only rows it holds.
    if (positions.size() <= kMaxRowsChecked) {
        CLogReader matcher;
        SetFilter(matcher, filter);
        matcher.m_strDivider = pass.m_strDivider;
        const std::vector<uint64_t> expectedRows = RowsPassingAsShown(pass, matcher);
        pass.FilterList();
        Require(pass.LinePositions() == expectedRows,
                "filtering the list again kept other rows than matching them one by one");
    }
    return 0;
}
