#include "RegistryStoreFormat.h"

#include "platform/base/Cp1252.h"
#include "platform/base/Format.h"

#include <charconv>
#include <utility>

// Store file layout, one value per line, so damage to one line costs only that line:
//
//   #MORREG 1
//   <key> TAB <section> TAB <value name> TAB int|str TAB <data>
//
// Names and string data escape backslash, tab, CR and LF as \\ \t \r \n and other control
// bytes as \xHH. The file is UTF-8, as an editor writes it, and the values are the system's
// 1252 text: a line that is not valid UTF-8 (a store of an earlier build) is read as 1252 and
// its value written back in UTF-8; a line holding a character 1252 cannot hold is kept aside
// as a damaged one. A key that
// starts with '#' has that '#' written as \x23, so that its line never reads as a comment or
// a header. An int is signed decimal. Lines starting with '#' are comments, and "#MORREG "
// with a version and no tab is the header. Lines that cannot be read are kept aside and
// written back unchanged, so a save never loses them.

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
    return found == index.end() ? nullptr : &entries[found->second];
}

void StoreContents::Set(std::string_view key, std::string_view section, std::string_view value,
                        bool isInt, int number, std::string text) {
    Names names = LowerNames(key, section, value);
    if (auto found = index.find(names); found != index.end()) {
        StoreEntry& old = entries[found->second];
        old.isInt = isInt;
        old.number = number;
        old.text = std::move(text);
        return;
    }
    StoreEntry entry;
    entry.key = std::string(key);
    entry.section = std::string(section);
    entry.value = std::string(value);
    entry.isInt = isInt;
    entry.number = number;
    entry.text = std::move(text);
    index.emplace(std::move(names), entries.size());
    entries.push_back(std::move(entry));
}

size_t StoreContents::Erase(std::string_view key, std::string_view section, std::string_view value,
                            bool below) {
    // Named, not bound: clang before 16 lets no lambda capture a structured binding.
    const StoreContents::Names wanted = LowerNames(key, section, value);
    const std::string& lowKey = std::get<0>(wanted);
    const std::string& lowSection = std::get<1>(wanted);
    const std::string& lowValue = std::get<2>(wanted);
    const std::string under = lowSection + "\\";
    const size_t before = entries.size();
    std::erase_if(entries, [&](const StoreEntry& e) {
        const auto [k, s, v] = LowerNames(e.key, e.section, e.value);
        if (k != lowKey) {
            return false;
        }
        if (!lowValue.empty()) {
            return s == lowSection && v == lowValue;
        }
        return s == lowSection || (below && s.starts_with(under));
    });
    index.clear();
    for (size_t i = 0; i < entries.size(); ++i) {
        index.emplace(LowerNames(entries[i].key, entries[i].section, entries[i].value), i);
    }
    return before - entries.size();
}

StoreContents ParseStore(std::string_view bytes) {
    StoreContents contents;
    contents.state = StoreState::Loaded;
    size_t damaged = 0;
    size_t firstDamaged = 0;
    size_t lineNumber = 0;
    size_t start = 0;
    while (start < bytes.size()) {
        size_t end = bytes.find('\n', start);
        if (end == std::string_view::npos) {
            end = bytes.size();
        }
        const std::string_view raw = bytes.substr(start, end - start);
        start = end + 1;
        ++lineNumber;
        std::string_view bytesOfLine = raw;
        if (!bytesOfLine.empty() && bytesOfLine.back() == '\r') {
            bytesOfLine.remove_suffix(1); // a store edited with a Windows editor
        }
        if (bytesOfLine.empty()) {
            continue;
        }
        const Result<std::string> text = Utf8OrCp1252ToCp1252(bytesOfLine);
        if (!text) {
            // A character the values cannot hold: the line stays as it is.
            if (damaged++ == 0) {
                firstDamaged = lineNumber;
            }
            contents.keptLines.emplace_back(raw);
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
            continue;
        }
        if (line.front() == '#') {
            contents.keptLines.emplace_back(raw);
            continue;
        }
        std::string_view fields[5];
        size_t count = 0;
        std::string_view rest = line;
        bool tooMany = false;
        for (;;) {
            const size_t tab = rest.find('\t');
            if (count == 5) {
                tooMany = true;
                break;
            }
            fields[count++] = rest.substr(0, tab);
            if (tab == std::string_view::npos) {
                break;
            }
            rest.remove_prefix(tab + 1);
        }
        StoreEntry entry;
        bool good = !tooMany && count == 5 && Unescape(fields[0], entry.key) &&
                    Unescape(fields[1], entry.section) && Unescape(fields[2], entry.value) &&
                    !entry.key.empty() && !entry.section.empty() && !entry.value.empty();
        if (good && fields[3] == "int") {
            entry.isInt = true;
            good = ParseStoreInt(fields[4], entry.number);
        } else if (good && fields[3] == "str") {
            good = Unescape(fields[4], entry.text);
        } else {
            good = false;
        }
        if (!good) {
            if (damaged++ == 0) {
                firstDamaged = lineNumber;
            }
            contents.keptLines.emplace_back(raw);
            continue;
        }
        // A later line for the same value wins; the case first written stays.
        contents.Set(entry.key, entry.section, entry.value, entry.isInt, entry.number,
                     std::move(entry.text));
    }
    if (damaged > 0) {
        contents.state = StoreState::Damaged;
        contents.problem =
            Format("%zu line(s) not understood, the first is line %zu; they are kept as they are",
                   damaged, firstDamaged);
    }
    return contents;
}

std::string SerializeStore(const StoreContents& contents) {
    std::string out(kHeader);
    out += '\n';
    for (const StoreEntry& entry : contents.entries) {
        std::string line = EscapeFirstField(entry.key);
        line += '\t';
        line += Escape(entry.section);
        line += '\t';
        line += Escape(entry.value);
        line += entry.isInt ? "\tint\t" : "\tstr\t";
        line += entry.isInt ? std::to_string(entry.number) : Escape(entry.text);
        out += Cp1252ToUtf8(line);
        out += '\n';
    }
    for (const std::string& line : contents.keptLines) {
        out += line;
        out += '\n';
    }
    return out;
}

} // namespace mor::win
