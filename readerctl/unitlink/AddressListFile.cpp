/*
 * Turns the bytes of an address list into entries and entries back into bytes. Reading splits the
 * whole text into lines first, takes the header's one or two numbers, and then expects one line
 * for each announced entry. A malformed entry line ends the reading with a problem text, but the
 * entries read before it stay in the result. A line with a stray quote is only skipped and its
 * number noted. Writing checks the texts first, because the format has no way to escape a quote or
 * a line break.
 */
#include "readerctl/unitlink/AddressListFile.h"

#include "platform/base/Format.h"

#include <algorithm>
#include <optional>

namespace mor::readerctl {

namespace {

// The quoted mark outlives the quotes themselves, so that Number can refuse a digit text that
// stood in quotes.
struct Field {
    std::string text;
    bool quoted = false;
};

struct Line {
    int number = 0;
    std::vector<Field> fields;
    bool strayQuote = false; // something after a closing quote: a quote inside the text
};

bool IsBlank(char c) {
    return c == ' ' || c == '\t';
}

// Each pass reads one field and stops at its comma or at the end of the text. A comma at the very
// end still yields a last, empty field, so "a," has two. Commas inside quotes belong to the text.
Line SplitLine(std::string_view text, int number) {
    Line line;
    line.number = number;
    size_t at = 0;
    for (;;) {
        while (at < text.size() && IsBlank(text[at])) {
            ++at;
        }
        Field field;
        if (at < text.size() && text[at] == '"') {
            const size_t close = text.find('"', at + 1);
            if (close == std::string_view::npos) {
                // Without a closing quote the rest of the line becomes this field, and the line is
                // marked.
                line.strayQuote = true;
                field.text = std::string(text.substr(at + 1));
                at = text.size();
            } else {
                field.text = std::string(text.substr(at + 1, close - at - 1));
                at = close + 1;
                while (at < text.size() && IsBlank(text[at])) {
                    ++at;
                }
                if (at < text.size() && text[at] != ',') {
                    line.strayQuote = true;
                    // Splitting goes on at the next comma, and what stood between the closing
                    // quote and that comma is lost; the mark tells the reader not to use the line.
                    at = std::min(text.find(',', at), text.size());
                }
            }
            field.quoted = true;
        } else {
            const size_t end = std::min(text.find(',', at), text.size());
            std::string_view raw = text.substr(at, end - at);
            while (!raw.empty() && IsBlank(raw.back())) {
                raw.remove_suffix(1);
            }
            line.strayQuote = line.strayQuote || raw.find('"') != std::string_view::npos;
            field.text = std::string(raw);
            at = end;
        }
        line.fields.push_back(std::move(field));
        if (at >= text.size()) {
            return line;
        }
        ++at; // the comma
    }
}

// The non-empty lines of the file, CR LF, LF or CR ending each.
std::vector<Line> SplitLines(std::string_view bytes) {
    std::vector<Line> lines;
    int number = 0;
    size_t at = 0;
    while (at < bytes.size()) {
        const size_t end = std::min(bytes.find_first_of("\r\n", at), bytes.size());
        // Blank lines are counted before they are left out, so the numbers in problem texts match
        // the lines of the file.
        ++number;
        std::string_view text = bytes.substr(at, end - at);
        if (text.find_first_not_of(" \t") != std::string_view::npos) {
            lines.push_back(SplitLine(text, number));
        }
        at = end;
        // A CR directly followed by LF is taken as one line end; two tests in this order also
        // accept either one alone.
        if (at < bytes.size() && bytes[at] == '\r') {
            ++at;
        }
        if (at < bytes.size() && bytes[at] == '\n') {
            ++at;
        }
    }
    return lines;
}

// The limit of nine characters, sign included, keeps the value within an int, so stoi cannot
// throw. "+12" gives 12, while a lone "-" gives nothing.
std::optional<int> Number(const Field& field) {
    std::string_view text = field.text;
    if (field.quoted || text.empty() || text.size() > 9) {
        return std::nullopt;
    }
    const bool negative = text.front() == '-';
    if (negative || text.front() == '+') {
        text.remove_prefix(1);
    }
    if (text.empty() ||
        !std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; })) {
        return std::nullopt;
    }
    const int value = std::stoi(std::string(text));
    return negative ? -value : value;
}

} // namespace

AddressListRead ReadAddressList(std::string_view bytes) {
    AddressListRead read;
    const std::vector<Line> lines = SplitLines(bytes);
    // The header's numbers, whether on lines of their own or side by side.
    std::vector<std::pair<const Field*, int>> header;
    size_t next = 0;
    const auto headerNumber = [&]() -> std::optional<int> {
        // A new line is fetched only when the last one is used up, so "1000,2" on one line and
        // "1000" and "2" on two lines read the same. The stored pointers refer to fields in lines,
        // which stays unchanged.
        while (header.empty() && next < lines.size()) {
            for (const Field& field : lines[next].fields) {
                header.emplace_back(&field, lines[next].number);
            }
            ++next;
        }
        if (header.empty()) {
            read.problem = "the file ends before its entry count";
            return std::nullopt;
        }
        // The pair is copied out before the erase destroys it.
        const auto [field, lineNumber] = header.front();
        header.erase(header.begin());
        std::optional<int> number = Number(*field);
        if (!number) {
            read.problem = Format("line %d: \"%s\" is not a number", lineNumber,
                                  field->text.substr(0, 40).c_str());
        }
        return number;
    };
    const std::optional<int> first = headerNumber();
    if (!first) {
        return read;
    }
    const bool current = *first == kListLayoutMarker;
    std::optional<int> count = current ? headerNumber() : first;
    if (!count) {
        return read;
    }
    // A number left over here means that the count shared its line with something else; entries
    // must start on a line of their own.
    if (*count < 0 || !header.empty()) {
        read.problem = "the entry count is not a count";
        return read;
    }
    // A larger count is cut without a problem text: with 700 announced, the first 500 entry lines
    // are read.
    const size_t wanted = size_t(std::min(*count, kMostListEntries));
    const size_t fieldsWanted = current ? 4 : 3;
    for (size_t n = 0; n < wanted; ++n, ++next) {
        if (next >= lines.size()) {
            read.problem = Format("the file ends after %d of %d entries", int(n), int(wanted));
            return read;
        }
        const Line& line = lines[next];
        // This comes before the field count, because a stray quote can change where the line
        // splits. The skipped line still uses up one of the announced entries.
        if (line.strayQuote) {
            read.quotedLines.push_back(line.number);
            continue;
        }
        if (line.fields.size() < fieldsWanted) {
            read.problem = Format("line %d holds %d fields, not %d", line.number,
                                  int(line.fields.size()), int(fieldsWanted));
            return read;
        }
        // The range check lets the type fit uint8_t without loss. Fields beyond the wanted ones
        // are ignored.
        const std::optional<int> type = Number(line.fields[0]);
        if (!type || *type < 0 || *type > 255) {
            read.problem =
                Format("line %d: the entry type is not a number from 0 to 255", line.number);
            return read;
        }
        AddressListEntry entry;
        entry.comType = uint8_t(*type);
        entry.address = line.fields[1].text;
        entry.description = line.fields[2].text;
        if (current) {
            entry.storedPassword = line.fields[3].text;
        }
        read.entries.push_back(std::move(entry));
    }
    return read;
}

std::string ListTextProblem(std::string_view text) {
    if (text.find('"') != std::string_view::npos) {
        return "it holds a double quote";
    }
    if (text.find_first_of("\r\n") != std::string_view::npos) {
        return "it holds a line break";
    }
    return {};
}

// The first text that cannot be held fails the whole list, so no partial file is returned. An
// entry of type 2 becomes 2,"host","Gate","123D4A57".
Result<std::string> WriteAddressList(const std::vector<AddressListEntry>& entries) {
    std::string file = Format("%d\r\n%d\r\n", kListLayoutMarker, int(entries.size()));
    for (size_t n = 0; n < entries.size(); ++n) {
        const AddressListEntry& entry = entries[n];
        for (const std::string* text :
             {&entry.address, &entry.description, &entry.storedPassword}) {
            if (std::string problem = ListTextProblem(*text); !problem.empty()) {
                return MakeError(
                    Format("entry %d cannot be written: %s", int(n + 1), problem.c_str()));
            }
        }
        // Appended whole, not through "%s": a text holding a zero byte is written as read.
        file += std::to_string(int(entry.comType)) + ",\"" + entry.address + "\",\"" +
                entry.description + "\",\"" + entry.storedPassword + "\"\r\n";
    }
    return file;
}

} // namespace mor::readerctl
