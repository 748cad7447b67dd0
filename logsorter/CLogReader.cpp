#include "logsorter/CLogReader.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstring>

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

std::string WithoutFinalLineFeed(std::string_view text) {
    if (!text.empty() && text.back() == '\n') {
        text.remove_suffix(1);
    }
    return std::string(text);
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

CLogReader::CLogReader(Dividers dividers) : m_strDivider(std::move(dividers)) {}

CLogReader::~CLogReader() {
    Close();
}

Result<void> CLogReader::Open(const std::filesystem::path& file) {
    Close();
    m_file = std::fopen(file.c_str(), "rb");
    if (m_file == nullptr) {
        return MakeError("Cannot open " + file.string() + ": " + std::strerror(errno));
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
    if (m_zeroLoad != m_bufferLoads || m_nextZero < from) {
        const void* zero = std::memchr(start, '\0', m_bufferEnd - from);
        m_nextZero = zero != nullptr ? std::size_t(static_cast<const char*>(zero) - m_buffer.data())
                                     : m_bufferEnd;
        m_zeroLoad = m_bufferLoads;
    }
    if (m_nextZero < from + length) {
        length = m_nextZero - from;
    }
    return std::string_view(start, length);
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
    const std::vector<std::string> anchors = SkipAnchors();
    for (;;) {
        if (!anchors.empty()) {
            SkipLinesWithoutAnchor(anchors);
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

std::vector<std::string> CLogReader::SkipAnchors() const {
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
        if (word.empty() || word.find('\n') != std::string::npos) {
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
    if (m_bCaseSensitive) {
        return static_cast<const char*>(
            ::memmem(from, std::size_t(end - from), word.data(), word.size()));
    }
    // Each place where the first character is, in either case, is tried.
    const int first = std::tolower(static_cast<unsigned char>(word[0]));
    const int other = std::toupper(first);
    for (const char* at = from; at < end;) {
        const auto* lower = static_cast<const char*>(std::memchr(at, first, std::size_t(end - at)));
        const auto* upper =
            other == first
                ? nullptr
                : static_cast<const char*>(std::memchr(at, other, std::size_t(end - at)));
        const char* next = lower == nullptr   ? upper
                           : upper == nullptr ? lower
                                              : std::min(lower, upper);
        if (next == nullptr) {
            return nullptr;
        }
        if (FindWord(std::string_view(next, std::min<std::size_t>(word.size(), end - next)),
                     word) == 0) {
            return next;
        }
        at = next + 1;
    }
    return nullptr;
}

void CLogReader::SkipLinesWithoutAnchor(const std::vector<std::string>& anchors) {
    const char* base = m_buffer.data();
    const char* from = base + m_bufferPos;
    const char* end = base + m_bufferEnd;
    if (from >= end) {
        return;
    }
    const auto* lastFeed = static_cast<const char*>(::memrchr(from, '\n', std::size_t(end - from)));
    if (lastFeed == nullptr) {
        return;
    }
    const char* whole = lastFeed + 1;
    const bool loaded = m_anchorLoad != m_bufferLoads;
    if (loaded) {
        m_anchorAt.assign(anchors.size(), 0);
        m_anchorLoad = m_bufferLoads;
    }
    const char* first = whole;
    for (std::size_t i = 0; i < anchors.size(); ++i) {
        // A place found before is kept until the pass goes by it.
        if (loaded || m_anchorAt[i] < m_bufferPos) {
            const char* at = FindAnchor(from, whole, anchors[i]);
            m_anchorAt[i] = std::size_t((at != nullptr ? at : whole) - base);
        }
        first = std::min(first, base + m_anchorAt[i]);
    }
    if (first == whole) {
        m_bufferPos = std::size_t(whole - base);
        return;
    }
    // Every place after a line feed begins a line of the pass, so the pass goes on from there.
    const auto* feed = static_cast<const char*>(::memrchr(from, '\n', std::size_t(first - from)));
    if (feed != nullptr) {
        m_bufferPos = std::size_t(feed + 1 - base);
    }
}

void CLogReader::FilterList(const std::function<LineFields(std::size_t row)>& rowCells) {
    m_nLineCount = 0;
    m_userSpanOpen = false;
    std::vector<std::uint64_t> kept;
    std::vector<std::int64_t> keptNumbers;
    for (std::size_t row = 0; row < m_arrLinePos.size(); ++row) {
        std::string text;
        for (const std::string& cell : rowCells(row)) {
            if (!cell.empty()) {
                text += ' ';
                text += cell;
            }
        }
        // Drop the leading " N, " the row number put there.
        const std::size_t comma = text.find(',');
        const std::size_t from = comma == std::string::npos ? 1 : comma + 2;
        text.erase(0, std::min(from, text.size()));
        // A range names the line numbers the list shows: the file's.
        const std::int64_t number = LineNumberOf(row);
        if (PassesFilter(text, number)) {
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
    const auto same = [](char a, char b) {
        return std::tolower(static_cast<unsigned char>(a)) ==
               std::tolower(static_cast<unsigned char>(b));
    };
    const auto found = std::search(text.begin(), text.end(), word.begin(), word.end(), same);
    return found == text.end() && !word.empty() ? -1
                                                : static_cast<std::int64_t>(found - text.begin());
}

bool CLogReader::ReadRow(std::size_t row, char* buffer, std::size_t max, bool blankControls) {
    if (row >= m_arrLinePos.size() || !Seek(m_arrLinePos[row])) {
        return false;
    }
    return ReadLine(buffer, max, blankControls);
}

bool CLogReader::GetLineFields(std::size_t row, LineFields& fields) {
    if (row >= m_arrLinePos.size() || !Seek(m_arrLinePos[row])) {
        return false;
    }
    char line[kPassMax + 1];
    if (ReadPiece(line, kPassMax) < 0) {
        return false;
    }
    std::string text = std::to_string(LineNumberOf(row)) + ", " + line;
    SplitFields(text, fields);
    return true;
}

void CLogReader::SplitFields(std::string_view text, LineFields& fields) const {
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
        fields[field] = std::string(text.substr(0, std::min(position + length - 1, text.size())));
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
    for (std::size_t later = field + 1; later < fields.size(); ++later) {
        fields[later].clear();
    }
    for (std::string& each : fields) {
        BlankControls(each);
    }
}

void CLogReader::BlankControls(std::string& text) {
    std::replace_if(
        text.begin(), text.end(), [](char c) { return c == '\t' || c == '\r' || c == '\n'; }, ' ');
}

} // namespace mor::logsorter
