#include "logsorter/CLogReader.h"

#include "platform/win/SysCalls.h"
#include "platform/win/WinPath.h"

#include <algorithm>
#include <bit>
#include <cctype>
#include <cerrno>
#include <charconv>
#include <cstring>
#include <functional>

namespace mor::logsorter {

namespace {

// Seeks take a long: it must hold every offset of a large log.
static_assert(sizeof(long) >= sizeof(std::int64_t), "64-bit file offsets needed");

// Reads after a seek start small, so showing one row reads little, and grow for a pass.
constexpr std::size_t kBufferSize = 256 * 1024;
constexpr std::size_t kFirstFill = 4096;
// Where the first field's divider is searched from, counted from the start of the line behind
// its "N, ": inside the time of both stamps, so the blanks before the time do not split them.
constexpr std::size_t kFirstDividerInLine = 13;

// Where the first field's divider is searched from in a shown text "N, line": behind the line
// number however many digits it has (16 for a one-digit number).
std::size_t FirstDividerFrom(std::string_view text) {
    std::size_t digits = 0;
    while (digits < text.size() && std::isdigit(static_cast<unsigned char>(text[digits]))) {
        ++digits;
    }
    const std::size_t prefix = digits > 0 && text.substr(digits, 2) == ", " ? digits + 2 : 3;
    return prefix + kFirstDividerInLine;
}

// The stamp of an activity line ends in blanks and a tab: they belong to it, not to the event.
void SkipStampPadding(std::string_view& text) {
    const std::size_t event = text.find_first_not_of(" \t");
    text.remove_prefix(event == std::string_view::npos ? text.size() : event);
}

std::string_view WithoutFinalLineFeed(std::string_view text) {
    if (!text.empty() && text.back() == '\n') {
        text.remove_suffix(1);
    }
    return text;
}

} // namespace

Dividers DefaultDividers() {
    return {" ", "\t", "\t"};
}

std::string DividerFromProfile(const std::string& stored) {
    if (stored == "Tab") {
        return "\t";
    }
    if (stored == "Space") {
        return " ";
    }
    return stored;
}

Dividers DividersFromProfile(const win::RegistryStore& store, std::string_view profileKey) {
    Dividers dividers = DefaultDividers();
    for (std::size_t i = 0; i < dividers.size(); ++i) {
        dividers[i] = DividerFromProfile(
            store.GetString(profileKey, "Dividers", std::to_string(i), dividers[i]));
    }
    return dividers;
}

CLogReader::CLogReader(Dividers dividers) : m_strDivider(std::move(dividers)) {
    for (std::size_t c = 0; c < m_lower.size(); ++c) {
        m_lower[c] = static_cast<unsigned char>(std::tolower(static_cast<int>(c)));
    }
    // Whether every byte that compares equal to b differs from it in the case bit (0x20) at
    // most, so that (byte | 0x20) tells the places where b may be.
    for (std::size_t b = 0; b < m_foldsByCaseBit.size(); ++b) {
        m_foldsByCaseBit[b] = true;
        for (std::size_t c = 0; c < m_lower.size(); ++c) {
            if (m_lower[c] == m_lower[b] && (c | 0x20) != (b | 0x20)) {
                m_foldsByCaseBit[b] = false;
            }
        }
    }
}

CLogReader::~CLogReader() {
    Close();
}

Result<void> CLogReader::Open(const std::filesystem::path& file) {
    Close();
    m_file = std::fopen(file.c_str(), "rb");
    if (m_file == nullptr) {
        return MakeError("Cannot open " + win::MessageNameOf(file) + ": " + win::ErrnoText(errno));
    }
    m_buffer.resize(kBufferSize);
    m_bufferStart = 0;
    m_bufferPos = m_bufferEnd = 0;
    m_fillSize = kFirstFill;
    return Ok();
}

void CLogReader::Close() {
    if (m_file != nullptr) {
        std::fclose(m_file);
        m_file = nullptr;
    }
    m_bufferStart = 0;
    m_bufferPos = m_bufferEnd = 0;
}

bool CLogReader::Fill() {
    if (m_file == nullptr) {
        return false;
    }
    m_bufferStart += m_bufferEnd;
    m_bufferPos = m_bufferEnd = 0;
    // The end of the file is not final: lines appended since are read on the next pass.
    std::clearerr(m_file);
    const std::size_t got = std::fread(m_buffer.data(), 1, m_fillSize, m_file);
    m_fillSize = std::min(m_fillSize * 2, m_buffer.size());
    m_bufferEnd = got;
    ++m_bufferLoads;
    return got > 0;
}

bool CLogReader::Seek(std::uint64_t offset) {
    if (m_file == nullptr) {
        return false;
    }
    // Always from the file: the console appends meanwhile, and a shortened file must not show
    // what it held before.
    if (std::fseek(m_file, static_cast<long>(offset), SEEK_SET) != 0) {
        return false;
    }
    m_bufferStart = offset;
    m_bufferPos = m_bufferEnd = 0;
    m_fillSize = kFirstFill;
    ++m_bufferLoads;
    return true;
}

std::int64_t CLogReader::ReadPiece(char* buffer, std::size_t max) {
    if (max < 2 || m_file == nullptr) {
        return -1;
    }
    const std::size_t limit = max - 1;
    std::size_t count = 0;
    bool lineEnded = false;
    while (count < limit) {
        if (m_bufferPos == m_bufferEnd && !Fill()) {
            break;
        }
        const char* start = m_buffer.data() + m_bufferPos;
        const std::size_t avail = std::min(m_bufferEnd - m_bufferPos, limit - count);
        const auto* lineFeed = static_cast<const char*>(std::memchr(start, '\n', avail));
        const std::size_t take = lineFeed != nullptr ? std::size_t(lineFeed - start) + 1 : avail;
        std::memcpy(buffer + count, start, take);
        count += take;
        m_bufferPos += take;
        if (lineFeed != nullptr) {
            lineEnded = true;
            break;
        }
    }
    if (count == 0) {
        buffer[0] = '\0';
        return -1;
    }
    if (lineEnded) {
        if (count >= 2 && buffer[count - 2] == '\r') {
            buffer[count - 2] = '\n';
            --count;
        }
    } else if (buffer[count - 1] == '\r') {
        // A carriage return as the last character the read may take: with the line feed behind
        // it, the pair is that one character.
        if (m_bufferPos == m_bufferEnd) {
            Fill();
        }
        if (m_bufferPos < m_bufferEnd && m_buffer[m_bufferPos] == '\n') {
            buffer[count - 1] = '\n';
            ++m_bufferPos;
        }
    }
    buffer[count] = '\0';
    return static_cast<std::int64_t>(count);
}

bool CLogReader::PositionAt(std::uint64_t offset) {
    // What the buffer holds was read in this pass; anything else is read again.
    if (offset >= m_bufferStart && offset - m_bufferStart <= m_bufferEnd) {
        m_bufferPos = static_cast<std::size_t>(offset - m_bufferStart);
        return true;
    }
    return Seek(offset);
}

bool CLogReader::ReadLine(char* buffer, std::size_t max, bool blankControls) {
    win::CSingleLock lock(m_lock);
    const std::int64_t count = ReadPiece(buffer, max);
    if (count < 0) {
        return false;
    }
    if (blankControls) {
        for (std::int64_t i = 0; i < count; ++i) {
            if (buffer[i] == '\t' || buffer[i] == '\r' || buffer[i] == '\n') {
                buffer[i] = ' ';
            }
        }
    }
    return true;
}

std::optional<std::string_view> CLogReader::NextBufferedLine() {
    const std::size_t limit = kPassMax - 1;
    const std::size_t avail = std::min(m_bufferEnd - m_bufferPos, limit);
    if (avail == 0) {
        return std::nullopt;
    }
    char* start = m_buffer.data() + m_bufferPos;
    auto* lineFeed = static_cast<char*>(std::memchr(start, '\n', avail));
    if (lineFeed == nullptr) {
        return std::nullopt; // runs past the buffer or past the limit: the piecewise read
    }
    std::size_t length = std::size_t(lineFeed - start) + 1;
    m_bufferPos += length;
    if (length >= 2 && lineFeed[-1] == '\r') {
        // The pair reads as the line feed alone; the buffer is not read here again.
        lineFeed[-1] = '\n';
        --length;
    }
    // The text ends at a zero, as the piecewise read's string does.
    const std::size_t from = std::size_t(start - m_buffer.data());
    length = std::min(length, NextZero(from) - from);
    return std::string_view(start, length);
}

std::size_t CLogReader::NextZero(std::size_t from) {
    if (m_zeroLoad != m_bufferLoads || m_nextZero < from) {
        const void* zero = std::memchr(m_buffer.data() + from, '\0', m_bufferEnd - from);
        m_nextZero = zero != nullptr ? std::size_t(static_cast<const char*>(zero) - m_buffer.data())
                                     : m_bufferEnd;
        m_zeroLoad = m_bufferLoads;
    }
    return m_nextZero;
}

void CLogReader::LoadLines() {
    // One lock for the pass; lines are filtered where they lie in the read buffer, and only
    // a line across the buffer's end or longer than a read is copied out.
    win::CSingleLock lock(m_lock);
    const std::uint64_t remembered = Tell();
    Seek(0);
    m_nLineCount = 0;
    m_userSpanOpen = false;
    char line[kPassMax + 1];
    std::int64_t number = 0;
    const std::vector<std::string> anchors = SkipAnchors(false);
    for (;;) {
        if (!anchors.empty()) {
            // The lines passed over keep their numbers.
            number += SkipLinesWithoutAnchor(anchors);
        }
        const std::uint64_t start = Tell();
        std::optional<std::string_view> text = NextBufferedLine();
        if (!text) {
            const std::int64_t count = ReadPiece(line, kPassMax);
            if (count < 0) {
                break;
            }
            text = std::string_view(line, std::strlen(line));
        }
        if (PassesFilter(*text, number)) {
            m_arrLinePos.push_back(start);
            m_arrLineNumber.push_back(number);
            ++m_nLineCount;
        }
        ++number;
    }
    Seek(remembered);
}

std::vector<std::string> CLogReader::SkipAnchors(bool joined) const {
    // The line numbers of a range and the user's span need every line read.
    if ((m_nFilterFlags & (FF_NONE | FF_RANGE | FF_USER)) != 0) {
        return {};
    }
    std::vector<std::string> anchors;
    if ((m_nFilterFlags & FF_INCLUDE) != 0) {
        for (std::size_t i = 0; i < std::min(m_nIncludeCount, kMaxWords); ++i) {
            anchors.push_back(m_strInclude[i]);
        }
    }
    static constexpr std::pair<std::uint32_t, const char*> kCategories[] = {
        {FF_ACCESS, "Access"}, {FF_ALARM, "Alarm"}, {FF_MEMO, "Memo"}, {FF_CAPTURE, "Capture"}};
    for (const auto& [flag, word] : kCategories) {
        if ((m_nFilterFlags & flag) != 0) {
            anchors.emplace_back(word);
        }
    }
    for (const std::string& word : anchors) {
        // A word found everywhere, or across a line's end, passes nothing over.
        if (word.empty() || word.find_first_of(joined ? " \t\r\n" : "\n") != std::string::npos) {
            return {};
        }
    }
    return anchors;
}

const char* CLogReader::FindAnchor(const char* from, const char* end,
                                   const std::string& word) const {
    if (from >= end) {
        return nullptr;
    }
    const std::int64_t at = FindWord(std::string_view(from, std::size_t(end - from)), word);
    return at < 0 ? nullptr : from + at;
}

std::optional<CLogReader::AnchorScan>
CLogReader::ScanForAnchor(const std::vector<std::string>& anchors) {
    const char* base = m_buffer.data();
    const char* from = base + m_bufferPos;
    // The buffer's whole lines end behind its last line feed, found once a load.
    if (m_wholeLoad != m_bufferLoads) {
        const void* lastFeed = ::memrchr(base, '\n', m_bufferEnd);
        m_wholeEnd =
            lastFeed != nullptr ? std::size_t(static_cast<const char*>(lastFeed) - base) + 1 : 0;
        m_wholeLoad = m_bufferLoads;
    }
    const std::size_t whole = m_wholeEnd;
    if (whole <= m_bufferPos) {
        return std::nullopt;
    }
    const bool loaded = m_anchorLoad != m_bufferLoads;
    if (loaded) {
        m_anchorAt.assign(anchors.size(), 0);
        m_anchorLoad = m_bufferLoads;
    }
    std::size_t first = whole;
    for (std::size_t i = 0; i < anchors.size(); ++i) {
        // A place found before is kept until the pass goes by it.
        if (loaded || m_anchorAt[i] < m_bufferPos) {
            const char* at = FindAnchor(from, base + whole, anchors[i]);
            m_anchorAt[i] = at != nullptr ? std::size_t(at - base) : whole;
        }
        first = std::min(first, m_anchorAt[i]);
    }
    return AnchorScan{first, whole};
}

namespace {

// How many lines a pass reads in [from, to), whole lines each ended by a line feed: a line
// longer than a read comes in pieces, each counted, and a carriage return and line feed at a
// read's last place read as one character.
std::int64_t PiecesIn(const char* from, const char* to) {
    constexpr std::size_t kLimit = CLogReader::kPassMax - 1;
    std::int64_t pieces = 0;
    for (const char* at = from; at < to;) {
        const auto* feed = static_cast<const char*>(std::memchr(at, '\n', std::size_t(to - at)));
        const char* next = feed != nullptr ? feed + 1 : to;
        while (std::size_t(next - at) > kLimit) {
            const char* cut = at + kLimit;
            if (cut[-1] == '\r' && *cut == '\n') {
                ++cut;
            }
            at = cut;
            ++pieces;
        }
        if (at < next) {
            ++pieces;
        }
        at = next;
    }
    return pieces;
}

} // namespace

std::int64_t CLogReader::SkipLinesWithoutAnchor(const std::vector<std::string>& anchors) {
    const std::optional<AnchorScan> scan = ScanForAnchor(anchors);
    if (!scan) {
        return 0;
    }
    const char* base = m_buffer.data();
    const char* from = base + m_bufferPos;
    const char* to = base + scan->whole;
    if (scan->first < scan->whole) {
        // Every place after a line feed begins a line of the pass, so the pass goes on from there.
        const auto* feed =
            static_cast<const char*>(::memrchr(from, '\n', std::size_t(base + scan->first - from)));
        to = feed != nullptr ? feed + 1 : from;
    }
    const std::int64_t skipped = PiecesIn(from, to);
    m_bufferPos = std::size_t(to - base);
    return skipped;
}

namespace {

// std::upper_bound over offsets in file order, galloping from the front: the row sought lies
// mostly a few rows on.
std::vector<std::uint64_t>::const_iterator
UpperBoundFrom(std::vector<std::uint64_t>::const_iterator first,
               std::vector<std::uint64_t>::const_iterator last, std::uint64_t value) {
    auto probe = first;
    std::size_t step = 1;
    while (probe != last && *probe <= value) {
        first = probe + 1;
        probe = std::size_t(last - probe) > step ? probe + std::ptrdiff_t(step) : last;
        step *= 2;
    }
    return std::upper_bound(first, probe, value);
}

bool IsBlank(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

bool AllBlank(std::string_view text) {
    return std::all_of(text.begin(), text.end(), IsBlank);
}

} // namespace

std::size_t CLogReader::FirstRowWithAnchor(const std::vector<std::string>& anchors,
                                           std::size_t row) {
    const std::optional<AnchorScan> scan = ScanForAnchor(anchors);
    if (!scan) {
        return row;
    }
    const std::vector<std::uint64_t>& rows = m_arrLinePos;
    const auto begin = rows.cbegin() + static_cast<std::ptrdiff_t>(row);
    if (scan->first < scan->whole) {
        // The row that can hold the place is the last one that starts at or before it.
        return std::size_t(UpperBoundFrom(begin, rows.cend(), m_bufferStart + scan->first) -
                           rows.cbegin()) -
               1;
    }
    // Rows that start in the buffered whole lines end in them, and none holds an anchor.
    return std::size_t(UpperBoundFrom(begin, rows.cend(), m_bufferStart + scan->whole - 1) -
                       rows.cbegin());
}

std::optional<std::string_view> CLogReader::BufferedPiece() {
    const std::size_t limit = kPassMax - 1;
    const char* start = m_buffer.data() + m_bufferPos;
    const std::size_t buffered = m_bufferEnd - m_bufferPos;
    const auto* feed =
        static_cast<const char*>(std::memchr(start, '\n', std::min(buffered, limit)));
    if (feed == nullptr && buffered <= limit) {
        return std::nullopt; // the line goes on past the buffer
    }
    std::size_t length = feed != nullptr ? std::size_t(feed - start) + 1 : limit;
    // As a string, the line ends at a zero byte.
    length = std::min(length, NextZero(m_bufferPos) - m_bufferPos);
    return std::string_view(start, length);
}

bool CLogReader::WordsMatchAsInFile(const std::vector<std::string>& anchors) const {
    // The split drops only dividers and the blanks behind a stamp, and a one-character first
    // divider is dropped whole; when all of those are blanks, a word without a blank lies in
    // the joined fields exactly where it lies in the line.
    const std::string& first = m_strDivider[0];
    if (first.size() > 1 || !AllBlank(first) || !AllBlank(m_strDivider[1]) ||
        !AllBlank(m_strDivider[2])) {
        return false;
    }
    if ((m_nFilterFlags & FF_EXCLUDE) != 0) {
        for (std::size_t i = 0; i < std::min(m_nExcludeCount, kMaxWords); ++i) {
            if (std::any_of(m_strExclude[i].begin(), m_strExclude[i].end(), IsBlank)) {
                return false;
            }
        }
    }
    // The anchors are every positive word, none with a blank; with one of them needed, a line
    // that passes is never empty.
    return !anchors.empty();
}

bool CLogReader::ReadShownText(std::size_t row, std::string& text) {
    char line[kPassMax + 1];
    if (row >= m_arrLinePos.size() || !PositionAt(m_arrLinePos[row]) ||
        ReadPiece(line, kPassMax) < 0) {
        return false;
    }
    char number[24];
    const auto [end, error] = std::to_chars(number, number + sizeof number, LineNumberOf(row));
    text.assign(number, end);
    text += ", ";
    // The line as a string: it ends at a zero byte.
    text += line;
    return true;
}

void CLogReader::FilterList() {
    win::CSingleLock lock(m_lock);
    m_nLineCount = 0;
    m_userSpanOpen = false;
    std::vector<std::uint64_t> kept;
    std::vector<std::int64_t> keptNumbers;
    // Rows are passed over by where they lie in the file, so only when listed in its order.
    const bool inFileOrder = std::adjacent_find(m_arrLinePos.begin(), m_arrLinePos.end(),
                                                std::greater_equal<>()) == m_arrLinePos.end();
    const std::vector<std::string> anchors =
        inFileOrder ? SkipAnchors(true) : std::vector<std::string>();
    const bool asInFile = WordsMatchAsInFile(anchors);
    std::string shown;
    std::string text;
    // The pass reads what the file holds now, not what an earlier read left in the buffer.
    if (!m_arrLinePos.empty()) {
        Seek(m_arrLinePos.front());
    }
    for (std::size_t row = 0; row < m_arrLinePos.size(); ++row) {
        // A range names the line numbers the list shows: the file's.
        const std::int64_t number = LineNumberOf(row);
        bool passes = false;
        std::optional<std::string_view> piece;
        if (!anchors.empty() && PositionAt(m_arrLinePos[row])) {
            const std::size_t next = FirstRowWithAnchor(anchors, row);
            if (next != row) {
                row = next - 1;
                continue;
            }
            if (asInFile) {
                piece = BufferedPiece();
            }
        }
        if (piece) {
            passes = MatchWords(*piece);
        } else {
            // A row whose line cannot be read shows empty cells: nothing to match.
            text.clear();
            if (ReadShownText(row, shown)) {
                JoinedFields(shown, text);
            }
            passes = PassesFilter(text, number);
        }
        if (passes) {
            kept.push_back(m_arrLinePos[row]);
            keptNumbers.push_back(number);
            ++m_nLineCount;
        }
    }
    m_arrLinePos = std::move(kept);
    m_arrLineNumber = std::move(keptNumbers);
}

std::int64_t CLogReader::LineNumberOf(std::size_t row) const {
    return row < m_arrLineNumber.size() ? m_arrLineNumber[row] : static_cast<std::int64_t>(row);
}

void CLogReader::Reset() {
    m_arrLinePos.clear();
    m_arrLineNumber.clear();
    m_nLineCount = 0;
    Seek(0);
}

bool CLogReader::PassesFilter(std::string_view text, std::int64_t lineNumber) {
    if (text.empty()) {
        return false;
    }
    return InRangeAndUserSpan(text, lineNumber) && MatchWords(text);
}

bool CLogReader::InRangeAndUserSpan(std::string_view text, std::int64_t lineNumber) {
    if ((m_nFilterFlags & FF_RANGE) != 0 && (lineNumber < m_nFrom || lineNumber > m_nTo)) {
        return false;
    }
    if ((m_nFilterFlags & FF_USER) != 0) {
        if (!m_userSpanOpen) {
            if (FindWord(text, m_strUserName) >= 0) {
                m_userSpanOpen = true;
                return true;
            }
            return false;
        }
        if (FindWord(text, "Log In") >= 0) {
            m_userSpanOpen = false;
            return false;
        }
    }
    return true;
}

bool CLogReader::MatchWords(std::string_view text) const {
    if ((m_nFilterFlags & FF_EXCLUDE) != 0) {
        for (std::size_t i = 0; i < std::min(m_nExcludeCount, kMaxWords); ++i) {
            if (FindWord(text, m_strExclude[i]) >= 0) {
                return false;
            }
        }
    }
    bool found = false;
    // One positive term: found marks the line, missing fails it under "And".
    auto term = [&](std::string_view word) {
        if (FindWord(text, word) >= 0) {
            found = true;
            return true;
        }
        return m_bOr;
    };
    if ((m_nFilterFlags & FF_INCLUDE) != 0) {
        for (std::size_t i = 0; i < std::min(m_nIncludeCount, kMaxWords); ++i) {
            if (!term(m_strInclude[i])) {
                return false;
            }
        }
    }
    static constexpr std::pair<std::uint32_t, const char*> kCategories[] = {
        {FF_ACCESS, "Access"}, {FF_ALARM, "Alarm"}, {FF_MEMO, "Memo"}, {FF_CAPTURE, "Capture"}};
    for (const auto& [flag, word] : kCategories) {
        if ((m_nFilterFlags & flag) != 0 && !term(word)) {
            return false;
        }
    }
    if ((m_nFilterFlags & FF_NONE) != 0) {
        return true;
    }
    constexpr std::uint32_t positive = FF_ACCESS | FF_ALARM | FF_MEMO | FF_CAPTURE | FF_INCLUDE;
    if ((m_nFilterFlags & positive) == 0) {
        return true;
    }
    return found;
}

std::int64_t CLogReader::FindWord(std::string_view text, std::string_view word) const {
    if (m_bCaseSensitive) {
        const std::size_t at = text.find(word);
        return at == std::string_view::npos ? -1 : static_cast<std::int64_t>(at);
    }
    if (word.empty()) {
        return 0;
    }
    if (text.size() < word.size()) {
        return -1;
    }
    const auto* t = reinterpret_cast<const unsigned char*>(text.data());
    const auto* w = reinterpret_cast<const unsigned char*>(word.data());
    const std::size_t length = word.size();
    const std::size_t starts = text.size() - length + 1;
    const auto sameAt = [&](std::size_t at) {
        for (std::size_t k = 0; k < length; ++k) {
            if (m_lower[t[at + k]] != m_lower[w[k]]) {
                return false;
            }
        }
        return true;
    };
    std::size_t at = 0;
    if (std::endian::native == std::endian::little && m_foldsByCaseBit[w[0]] &&
        m_foldsByCaseBit[w[length - 1]]) {
        // Where the first and the last character may be, by the case bit: a block at a time,
        // which the compiler turns into vector compares; only blocks with such a place are
        // compared whole.
        const unsigned char first = w[0] | 0x20;
        const unsigned char last = w[length - 1] | 0x20;
        const unsigned char* ends = t + length - 1;
        const auto maybeAt = [&](std::size_t i) {
            return ((t[i] | 0x20) == first) & ((ends[i] | 0x20) == last);
        };
        constexpr std::size_t kBlock = 32;
        for (; at + kBlock <= starts; at += kBlock) {
            unsigned char hits[kBlock];
            for (std::size_t j = 0; j < kBlock; ++j) {
                hits[j] = static_cast<unsigned char>(maybeAt(at + j));
            }
            // Eight places a word, each 0 or 1, the first place in the lowest byte.
            std::uint64_t words[kBlock / 8];
            std::memcpy(words, hits, sizeof words);
            for (std::size_t k = 0; k < kBlock / 8; ++k) {
                for (std::uint64_t places = words[k]; places != 0; places &= places - 1) {
                    const std::size_t j = k * 8 + std::size_t(std::countr_zero(places)) / 8;
                    if (sameAt(at + j)) {
                        return static_cast<std::int64_t>(at + j);
                    }
                }
            }
        }
        for (; at < starts; ++at) {
            if (maybeAt(at) && sameAt(at)) {
                return static_cast<std::int64_t>(at);
            }
        }
        return -1;
    }
    for (; at < starts; ++at) {
        if (sameAt(at)) {
            return static_cast<std::int64_t>(at);
        }
    }
    return -1;
}

bool CLogReader::ReadRow(std::size_t row, char* buffer, std::size_t max, bool blankControls) {
    if (row >= m_arrLinePos.size() || !Seek(m_arrLinePos[row])) {
        return false;
    }
    return ReadLine(buffer, max, blankControls);
}

bool CLogReader::GetLineFields(std::size_t row, LineFields& fields) {
    // Always from the file: the console appends meanwhile, and a shortened file must not show
    // what it held before.
    std::string text;
    if (row >= m_arrLinePos.size() || !Seek(m_arrLinePos[row]) || !ReadShownText(row, text)) {
        return false;
    }
    SplitFields(text, fields);
    return true;
}

std::array<std::string_view, 4> CLogReader::FieldsOf(std::string_view text) const {
    std::array<std::string_view, 4> fields{};
    std::size_t position = std::string_view::npos;
    const std::string& first = m_strDivider[0];
    const std::size_t from = FirstDividerFrom(text);
    if (!first.empty() && text.size() > from) {
        position = text.find(first[0], from);
    }
    std::size_t field = 0;
    for (; field < 3 && position != std::string_view::npos; ++field) {
        const std::size_t length = m_strDivider[field].size();
        // Only the first character was matched for the first divider, so the rest may run
        // past the end of the text.
        fields[field] = text.substr(0, std::min(position + length - 1, text.size()));
        text.remove_prefix(std::min(position + length, text.size()));
        if (field == 0) {
            SkipStampPadding(text);
        }
        position = std::string_view::npos;
        if (field < 2) {
            const std::string& next = m_strDivider[field + 1];
            if (!next.empty() && !text.empty() && text.size() >= next.size()) {
                position = text.find(next);
            }
        }
    }
    fields[field] = WithoutFinalLineFeed(text);
    return fields;
}

void CLogReader::SplitFields(std::string_view text, LineFields& fields) const {
    const std::array<std::string_view, 4> found = FieldsOf(text);
    for (std::size_t i = 0; i < fields.size(); ++i) {
        fields[i].assign(found[i]);
        BlankControls(fields[i]);
    }
}

void CLogReader::JoinedFields(std::string_view text, std::string& joined) const {
    joined.clear();
    for (std::string_view field : FieldsOf(text)) {
        if (!field.empty()) {
            joined += ' ';
            joined += field;
        }
    }
    BlankControls(joined);
    // Drop the leading " N, " the row number put there.
    const std::size_t comma = joined.find(',');
    const std::size_t from = comma == std::string::npos ? 1 : comma + 2;
    joined.erase(0, std::min(from, joined.size()));
}

void CLogReader::BlankControls(std::string& text) {
    std::replace_if(
        text.begin(), text.end(), [](char c) { return c == '\t' || c == '\r' || c == '\n'; }, ' ');
}

} // namespace mor::logsorter
