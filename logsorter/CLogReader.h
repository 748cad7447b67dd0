#pragma once
// The sorter's log reader: keeps the open log and the start offset of every listed line (never
// the texts), splits a line into the four shown fields and decides line by line whether a line
// passes the filter. Offsets are 64-bit, so logs past 4 GiB list the right lines. A carriage
// return before a line feed reads as the line feed alone, as the console's text files expect.

#include "platform/base/Result.h"
#include "platform/win/CriticalSection.h"
#include "platform/win/RegistryStore.h"

#include <array>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace mor::logsorter {

enum FilterFlag : std::uint32_t {
    FF_ACCESS = 0x001,
    FF_ALARM = 0x002,
    FF_MEMO = 0x004,
    FF_CAPTURE = 0x008,
    FF_INCLUDE = 0x010,
    FF_EXCLUDE = 0x020,
    FF_RANGE = 0x040,
    FF_USER = 0x080,
    FF_NONE = 0x100,
};

using LineFields = std::array<std::string, 4>;
using Dividers = std::array<std::string, 3>;

// The dividers when the profile holds none: a blank, then two tabs.
Dividers DefaultDividers();
// A divider as stored in the profile: exactly "Tab" is a tab, exactly "Space" a blank, any
// other value is the divider itself.
std::string DividerFromProfile(const std::string& stored);
// The three dividers of the profile under `profileKey` (the application's key and name),
// section "Dividers", values "0", "1" and "2"; the defaults where a value is missing.
Dividers DividersFromProfile(const win::RegistryStore& store, std::string_view profileKey);

class CLogReader {
public:
    static constexpr std::size_t kMaxWords = 5;
    // Buffer size of the whole-file pass and of a shown row: at most 510 characters a read.
    static constexpr std::size_t kPassMax = 511;

    explicit CLogReader(Dividers dividers = DefaultDividers());
    ~CLogReader();
    CLogReader(const CLogReader&) = delete;
    CLogReader& operator=(const CLogReader&) = delete;

    // Opens the log for reading only, so the console goes on appending to it.
    Result<void> Open(const std::filesystem::path& file);
    void Close();
    bool IsOpen() const { return m_file != nullptr; }

    // Reads the next line into `buffer`: at most max - 1 characters, the line feed included when
    // the line ends within them, then a zero. False at the end of the file (or max < 2).
    bool ReadLine(char* buffer, std::size_t max, bool blankControls);

    // The line of a listed row as saving and printing read it (ReadLine from the row's offset);
    // false when the row is not listed or nothing can be read there now.
    bool ReadRow(std::size_t row, char* buffer, std::size_t max, bool blankControls);

    // A pass over the whole file: appends the offset of every line that passes the filter.
    void LoadLines();
    // A pass over the listed rows, each matched as the list shows it: its four fields joined by
    // blanks, without the row number (so a tab of the file matches a blank). The rows are read
    // in the order listed, in large reads; rows that cannot hold a word the filter needs are
    // passed over unread.
    void FilterList();
    // Empties the list and goes back to the start of the file.
    void Reset();

    bool PassesFilter(std::string_view text, std::int64_t lineNumber);
    bool InRangeAndUserSpan(std::string_view text, std::int64_t lineNumber);
    bool MatchWords(std::string_view text) const;
    // Index of the first occurrence of `word` in `text`, or -1; without regard to case unless
    // m_bCaseSensitive. An empty word is found at 0.
    std::int64_t FindWord(std::string_view text, std::string_view word) const;

    // The shown fields of a listed row; false (fields untouched) when the row is not listed or
    // its line can no longer be read.
    bool GetLineFields(std::size_t row, LineFields& fields);
    void SplitFields(std::string_view text, LineFields& fields) const;
    // The four fields of a shown text ("N, " and the line) where they lie in it, controls not
    // yet blanked.
    std::array<std::string_view, 4> FieldsOf(std::string_view text) const;
    // What a current-list pass matches of a shown text: its non-empty fields, each behind a
    // blank, controls blanked, less the leading " N, ".
    void JoinedFields(std::string_view text, std::string& joined) const;
    static void BlankControls(std::string& text);

    std::size_t LineCount() const { return m_arrLinePos.size(); }
    // The file's line number of a listed row (counted from 0, as a whole-file pass counts); a
    // row listed without one (set by hand) counts as its own number.
    std::int64_t LineNumberOf(std::size_t row) const;
    const std::vector<std::uint64_t>& LinePositions() const { return m_arrLinePos; }

    Dividers m_strDivider;
    std::vector<std::uint64_t> m_arrLinePos;
    // The file's line number of each listed row, beside its offset: the list and a range show
    // and name the file's lines, whatever was filtered out before them.
    std::vector<std::int64_t> m_arrLineNumber;
    std::int64_t m_nFrom = 0;
    std::int64_t m_nTo = 0;
    bool m_bOr = false;
    bool m_bCaseSensitive = false;
    std::size_t m_nIncludeCount = 0;
    std::size_t m_nExcludeCount = 0;
    std::size_t m_nLineCount = 0;
    bool m_bWholeFile = false;
    std::uint32_t m_nFilterFlags = 0;
    std::array<std::string, kMaxWords> m_strInclude;
    std::array<std::string, kMaxWords> m_strExclude;
    std::string m_strUserName;

private:
    // One read of at most max - 1 characters; returns the count, or -1 at the end of the file.
    std::int64_t ReadPiece(char* buffer, std::size_t max);
    // The next line of the pass as the piecewise read would give it, in place in the buffer;
    // none when it is not whole there (the piecewise read takes it).
    std::optional<std::string_view> NextBufferedLine();
    bool Fill();
    // The buffer index of the first zero byte at or after `from` (m_bufferEnd: none).
    std::size_t NextZero(std::size_t from);
    // Words one of which a line must hold to pass, when the filter makes that the whole test of
    // which lines can be passed over unread; none otherwise. Matched against the shown fields
    // (`joined`), a blank may stand for a divider or a tab there, so a word with one, or with a
    // control, passes nothing over.
    std::vector<std::string> SkipAnchors(bool joined) const;
    // Where the first anchor begins in the buffer's whole lines from the pass's place, and
    // where those whole lines end (buffer indexes); none when no whole line is buffered there.
    struct AnchorScan {
        std::size_t first; // `whole` when no anchor begins before it
        std::size_t whole;
    };
    std::optional<AnchorScan> ScanForAnchor(const std::vector<std::string>& anchors);
    // Moves the pass to the start of the first whole buffered line that holds an anchor, or
    // behind the last whole buffered line when none does: the lines passed over cannot pass.
    // Returns how many lines (pieces, as the pass reads them) it passed over.
    std::int64_t SkipLinesWithoutAnchor(const std::vector<std::string>& anchors);
    // The first listed row from `row` on (the pass being at its offset) that can hold an anchor
    // within the buffered whole lines; `row` itself when that cannot be told from the buffer.
    std::size_t FirstRowWithAnchor(const std::vector<std::string>& anchors, std::size_t row);
    // The line at the pass's place as a read would give it, where it lies in the buffer (a
    // carriage return before its line feed kept: no word without blanks tells it apart); none
    // when it runs past the buffer.
    std::optional<std::string_view> BufferedPiece();
    // Whether, under this filter and these dividers, matching a row's line where it lies in the
    // file gives what matching its joined fields gives (`anchors`: SkipAnchors(true)).
    bool WordsMatchAsInFile(const std::vector<std::string>& anchors) const;
    // Reads a listed row's line as shown ("N, " and the line) into `text`.
    bool ReadShownText(std::size_t row, std::string& text);
    // Where `word` next begins in [from, end), as FindWord compares; nullptr when nowhere.
    const char* FindAnchor(const char* from, const char* end, const std::string& word) const;
    std::uint64_t Tell() const { return m_bufferStart + m_bufferPos; }
    bool Seek(std::uint64_t offset);
    // Within a pass: moves to `offset` in the buffer when the buffer holds it, else seeks.
    bool PositionAt(std::uint64_t offset);

    // Each byte as std::tolower gives it, taken once: words are compared without regard to case
    // for every line of a pass.
    std::array<unsigned char, 256> m_lower{};
    std::array<bool, 256> m_foldsByCaseBit{};
    win::CCriticalSection m_lock;
    bool m_userSpanOpen = false;
    std::FILE* m_file = nullptr;
    std::vector<char> m_buffer;
    std::uint64_t m_bufferStart = 0; // file offset of m_buffer[0]
    std::size_t m_bufferPos = 0;
    std::size_t m_bufferEnd = 0;
    std::size_t m_fillSize = 0; // bytes the next read asks for
    // Counts the reads and seeks, which change what the buffer holds.
    std::uint64_t m_bufferLoads = 0;
    // The next zero byte in the buffer from where a line last looked (m_bufferEnd: none), so
    // that a line is not searched for one when the buffer holds none.
    std::size_t m_nextZero = 0;
    std::uint64_t m_zeroLoad = ~std::uint64_t(0);
    // Where the buffer's whole lines end (behind its last line feed; 0: none).
    std::size_t m_wholeEnd = 0;
    std::uint64_t m_wholeLoad = ~std::uint64_t(0);
    // Where each anchor next begins in the buffer (its last whole line's end: nowhere).
    std::vector<std::size_t> m_anchorAt;
    std::uint64_t m_anchorLoad = ~std::uint64_t(0);
};

} // namespace mor::logsorter
