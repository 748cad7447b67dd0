#include "RegistryStoreFormat.h"

#include "platform/base/Cp1252.h"
#include "platform/base/Format.h"

#include <algorithm>
#include <charconv>
#include <utility>

// Store file layout, one value per line, so damage to one line costs only that line:
//
//   #MORREG 1
//   <key> TAB <section> TAB <value name> TAB int|str TAB <data>
//
// Names and string data escape backslash, tab, CR and LF as \\ \t \r \n and other control
// bytes as \xHH. The file is UTF-8, as an editor writes it, and the values are the system's
// 1252 text: a line that is not UTF-8 of text 1252 holds (a store of an earlier build, or a
// device's name beyond 1252) reads as its bytes in 1252, and a value that names a file of this
// machine is read as the bytes the file holds (FindFileData). A key that starts with '#' has
// that '#' written as \x23, so that its line never reads as a comment or a header. An int is
// signed decimal. Lines starting with '#' are comments, and "#MORREG " with a version and no tab
// is the header.
//
// People edit the file: a save writes anew only the lines of the values it set to other data,
// where they stand, in UTF-8, and adds a new value after the last one of its section. Every
// other line stays byte for byte: comments, blank lines, lines that cannot be read, an earlier
// build's 1252 lines, line ends and the order of everything.

namespace mor::win {
namespace {

constexpr std::string_view kHeader = "#MORREG 1";
constexpr std::string_view kHeaderPrefix = "#MORREG ";
constexpr std::string_view kEscapedHash = "\\x23";

std::string Escape(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        switch (c) {
        case '\\':
            out += "\\\\";
            break;
        case '\t':
            out += "\\t";
            break;
        case '\n':
            out += "\\n";
            break;
        case '\r':
            out += "\\r";
            break;
        default:
            if (byte < 0x20 || byte == 0x7f) {
                out += Format("\\x%02X", byte);
            } else {
                out += c;
            }
        }
    }
    return out;
}

// The first field of a line: a leading '#' would make the line a comment.
std::string EscapeFirstField(std::string_view text) {
    std::string out = Escape(text);
    if (!out.empty() && out.front() == '#') {
        out.replace(0, 1, kEscapedHash);
    }
    return out;
}

bool Unescape(std::string_view text, std::string& out) {
    out.clear();
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c != '\\') {
            out += c;
            continue;
        }
        if (++i >= text.size()) {
            return false;
        }
        switch (text[i]) {
        case '\\':
            out += '\\';
            break;
        case 't':
            out += '\t';
            break;
        case 'n':
            out += '\n';
            break;
        case 'r':
            out += '\r';
            break;
        case 'x': {
            if (i + 2 >= text.size()) {
                return false;
            }
            const int high = mor::HexDigitValue(text[i + 1]);
            const int low = mor::HexDigitValue(text[i + 2]);
            if (high < 0 || low < 0) {
                return false;
            }
            out += static_cast<char>(high * 16 + low);
            i += 2;
            break;
        }
        default:
            return false;
        }
    }
    return true;
}

// "#MORREG <version>": a header names a version and holds no tab; a line of fields that
// starts so is a comment (an earlier version wrote such keys unescaped).
bool IsHeader(std::string_view line) {
    return line.substr(0, kHeaderPrefix.size()) == kHeaderPrefix &&
           line.find('\t') == std::string_view::npos;
}

StoreContents::Names LowerNames(std::string_view key, std::string_view section,
                                std::string_view value) {
    return {ToLowerAscii(key), ToLowerAscii(section), ToLowerAscii(value)};
}

using ValueFields = std::string_view[5];

// The five fields of a value line (key, section, value name, type, data); false when the line
// has another number of them.
bool SplitFields(std::string_view line, ValueFields& fields) {
    size_t count = 0;
    std::string_view rest = line;
    for (;;) {
        const size_t tab = rest.find('\t');
        if (count == 5) {
            return false; // too many fields
        }
        fields[count++] = rest.substr(0, tab);
        if (tab == std::string_view::npos) {
            return count == 5;
        }
        rest.remove_prefix(tab + 1);
    }
}

} // namespace

bool ParseStoreInt(std::string_view text, int& number) {
    if (!text.empty() && text.front() == '+') {
        text.remove_prefix(1);
    }
    const char* end = text.data() + text.size();
    const auto [ptr, ec] = std::from_chars(text.data(), end, number);
    return !text.empty() && ec == std::errc() && ptr == end;
}

const StoreEntry* StoreContents::Find(std::string_view key, std::string_view section,
                                      std::string_view value) const {
    const auto found = index.find(LowerNames(key, section, value));
    return found == index.end() ? nullptr : &lines[found->second].entry;
}

std::optional<std::string> StoreContents::FindFileData(std::string_view key,
                                                       std::string_view section,
                                                       std::string_view value) const {
    const auto found = index.find(LowerNames(key, section, value));
    if (found == index.end()) {
        return std::nullopt;
    }
    const StoreLine& line = lines[found->second];
    if (line.entry.isInt) {
        return std::to_string(line.entry.number);
    }
    if (line.rewrite) {
        return Cp1252ToUtf8(line.entry.text);
    }
    std::string_view bytes = line.bytes;
    if (!bytes.empty() && bytes.back() == '\r') {
        bytes.remove_suffix(1);
    }
    // Escapes are ASCII, so the line's own bytes split and unescape as its 1252 reading did.
    ValueFields fields;
    std::string data;
    if (!SplitFields(bytes, fields) || !Unescape(fields[4], data)) {
        return Cp1252ToUtf8(line.entry.text); // not reached: the line was read as a value
    }
    return data;
}

void StoreContents::Reindex() {
    index.clear();
    for (size_t i = 0; i < lines.size(); ++i) {
        if (lines[i].holdsValue) {
            const StoreEntry& e = lines[i].entry;
            index.insert_or_assign(LowerNames(e.key, e.section, e.value), i);
        }
    }
}

void StoreContents::Set(std::string_view key, std::string_view section, std::string_view value,
                        bool isInt, int number, std::string text) {
    if (auto found = index.find(LowerNames(key, section, value)); found != index.end()) {
        StoreLine& line = lines[found->second];
        const bool same = line.entry.isInt == isInt &&
                          (isInt ? line.entry.number == number : line.entry.text == text);
        if (same) {
            return; // written back as read: the line stays as the file has it
        }
        line.entry.isInt = isInt;
        line.entry.number = number;
        line.entry.text = std::move(text);
        line.rewrite = true;
        return;
    }
    StoreLine line;
    line.holdsValue = true;
    line.rewrite = true;
    line.entry = StoreEntry{std::string(key), std::string(section), std::string(value), isInt,
                            number,           std::move(text)};
    // After the last value of its section, or at the end.
    size_t at = lines.size();
    const std::string lowKey = ToLowerAscii(key);
    const std::string lowSection = ToLowerAscii(section);
    for (size_t i = lines.size(); i-- > 0;) {
        if (lines[i].holdsValue && ToLowerAscii(lines[i].entry.key) == lowKey &&
            ToLowerAscii(lines[i].entry.section) == lowSection) {
            at = i + 1;
            break;
        }
    }
    lines.insert(lines.begin() + std::ptrdiff_t(at), std::move(line));
    Reindex();
}

size_t StoreContents::Erase(std::string_view key, std::string_view section, std::string_view value,
                            bool below) {
    // Named, not bound: clang before 16 lets no lambda capture a structured binding.
    const StoreContents::Names wanted = LowerNames(key, section, value);
    const std::string& lowKey = std::get<0>(wanted);
    const std::string& lowSection = std::get<1>(wanted);
    const std::string& lowValue = std::get<2>(wanted);
    const std::string under = lowSection + "\\";
    const size_t before = lines.size();
    std::erase_if(lines, [&](const StoreLine& line) {
        if (!line.holdsValue) {
            return false;
        }
        const StoreEntry& e = line.entry;
        const auto [k, s, v] = LowerNames(e.key, e.section, e.value);
        if (k != lowKey) {
            return false;
        }
        if (!lowValue.empty()) {
            return s == lowSection && v == lowValue;
        }
        return s == lowSection || (below && s.starts_with(under));
    });
    Reindex();
    return before - lines.size();
}

void StoreContents::ReplaceSection(std::string_view key, std::string_view section,
                                   const std::vector<std::pair<std::string, std::string>>& values) {
    const std::string lowKey = ToLowerAscii(key);
    const std::string lowSection = ToLowerAscii(section);
    size_t at = lines.size();
    std::vector<StoreLine> kept;
    kept.reserve(lines.size() + values.size());
    for (StoreLine& line : lines) {
        if (line.holdsValue && ToLowerAscii(line.entry.key) == lowKey &&
            ToLowerAscii(line.entry.section) == lowSection) {
            at = std::min(at, kept.size());
            continue;
        }
        kept.push_back(std::move(line));
    }
    std::vector<StoreLine> added;
    for (const auto& [name, data] : values) {
        const auto same = std::find_if(added.begin(), added.end(), [&](const StoreLine& line) {
            return ToLowerAscii(line.entry.value) == ToLowerAscii(name);
        });
        if (same != added.end()) {
            same->entry.text = data; // a name given twice: the later data
            continue;
        }
        StoreLine& line = added.emplace_back();
        line.holdsValue = true;
        line.rewrite = true;
        line.entry = StoreEntry{std::string(key), std::string(section), name, false, 0, data};
    }
    kept.insert(kept.begin() + std::ptrdiff_t(at), std::make_move_iterator(added.begin()),
                std::make_move_iterator(added.end()));
    lines = std::move(kept);
    Reindex();
}

namespace {

// The value a line of the file holds, from its fields; false when it holds none.
bool ReadValueLine(std::string_view line, StoreEntry& entry) {
    ValueFields fields;
    const bool named = SplitFields(line, fields) && Unescape(fields[0], entry.key) &&
                       Unescape(fields[1], entry.section) && Unescape(fields[2], entry.value) &&
                       !entry.key.empty() && !entry.section.empty() && !entry.value.empty();
    if (named && fields[3] == "int") {
        entry.isInt = true;
        return ParseStoreInt(fields[4], entry.number);
    }
    return named && fields[3] == "str" && Unescape(fields[4], entry.text);
}

std::string ValueLine(const StoreEntry& entry) {
    std::string line = EscapeFirstField(entry.key);
    line += '\t';
    line += Escape(entry.section);
    line += '\t';
    line += Escape(entry.value);
    line += entry.isInt ? "\tint\t" : "\tstr\t";
    line += entry.isInt ? std::to_string(entry.number) : Escape(entry.text);
    return Cp1252ToUtf8(line);
}

} // namespace

StoreContents ParseStore(std::string_view bytes) {
    StoreContents contents;
    contents.state = StoreState::Loaded;
    contents.finalLineFeed = bytes.empty() || bytes.back() == '\n';
    size_t damaged = 0;
    size_t firstDamaged = 0;
    size_t lineNumber = 0;
    bool header = false;
    const auto keepDamaged = [&](StoreLine line) {
        if (damaged++ == 0) {
            firstDamaged = lineNumber;
        }
        contents.lines.push_back(std::move(line));
    };
    size_t start = 0;
    while (start < bytes.size()) {
        size_t end = bytes.find('\n', start);
        if (end == std::string_view::npos) {
            end = bytes.size();
        }
        StoreLine kept;
        kept.bytes = std::string(bytes.substr(start, end - start));
        start = end + 1;
        ++lineNumber;
        std::string_view bytesOfLine = kept.bytes;
        if (!bytesOfLine.empty() && bytesOfLine.back() == '\r') {
            bytesOfLine.remove_suffix(1); // a store edited with a Windows editor
        }
        if (bytesOfLine.empty()) {
            contents.lines.push_back(std::move(kept));
            continue;
        }
        const Result<std::string> text = Utf8OrCp1252ToCp1252(bytesOfLine);
        if (!text) {
            // A character the values cannot hold: the line stays as it is.
            keepDamaged(std::move(kept));
            continue;
        }
        const std::string_view line = text.value();
        if (IsHeader(line)) {
            if (line != kHeader) {
                StoreContents foreign;
                foreign.state = StoreState::Foreign;
                foreign.problem =
                    Format("store format \"%.*s\" is not known", int(line.size()), line.data());
                return foreign;
            }
            header = true;
            contents.lines.push_back(std::move(kept));
            continue;
        }
        if (line.front() == '#') {
            contents.lines.push_back(std::move(kept));
            continue;
        }
        if (!ReadValueLine(line, kept.entry)) {
            keepDamaged(std::move(kept));
            continue;
        }
        kept.holdsValue = true;
        contents.lines.push_back(std::move(kept));
    }
    if (!header) {
        StoreLine first;
        first.bytes = kHeader;
        contents.lines.insert(contents.lines.begin(), std::move(first));
    }
    // A later line for the same value wins.
    contents.Reindex();
    if (damaged > 0) {
        contents.state = StoreState::Damaged;
        contents.problem =
            Format("%zu line(s) not understood, the first is line %zu; they are kept as they are",
                   damaged, firstDamaged);
    }
    return contents;
}

std::string SerializeStore(const StoreContents& contents) {
    std::string out;
    for (size_t i = 0; i < contents.lines.size(); ++i) {
        const StoreLine& line = contents.lines[i];
        if (line.holdsValue && line.rewrite) {
            out += ValueLine(line.entry);
            if (!line.bytes.empty() && line.bytes.back() == '\r') {
                out += '\r'; // the line end of the line it replaces
            }
        } else {
            out += line.bytes;
        }
        // A file that ended without a line feed keeps ending so, unless its last line changed.
        if (i + 1 < contents.lines.size() || contents.finalLineFeed || line.rewrite) {
            out += '\n';
        }
    }
    return out;
}

} // namespace mor::win
