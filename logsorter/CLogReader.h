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
#include <functional>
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
    // A pass over the listed rows; `rowCells` gives the four shown cells of a row.
    void FilterList(const std::function<LineFields(std::size_t row)>& rowCells);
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
    // Words one of which a line must hold to pass, when the filter makes that the whole test of
    // which lines can be passed over unread; none otherwise.
    std::vector<std::string> SkipAnchors() const;
    // Moves the pass to the start of the first whole buffered line that holds an anchor, or
    // behind the last whole buffered line when none does: the lines passed over cannot pass.
    void SkipLinesWithoutAnchor(const std::vector<std::string>& anchors);
    // Where `word` next begins in [from, end), as FindWord compares; nullptr when nowhere.
    const char* FindAnchor(const char* from, const char* end, const std::string& word) const;
    std::uint64_t Tell() const { return m_bufferStart + m_bufferPos; }
    bool Seek(std::uint64_t offset);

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
    // Where each anchor next begins in the buffer (its last whole line's end: nowhere).
    std::vector<std::size_t> m_anchorAt;
    std::uint64_t m_anchorLoad = ~std::uint64_t(0);
};

} // namespace mor::logsorter
