/*
 * Converts macros between their stored text and the tab-separated lines of the macro dialog, and
 * keeps the stored texts in a numbered array. LoadMacroIntoList and BuildMacroText are a pair:
 * what the first can't translate it marks with "?", and the second strips the mark and puts the
 * same characters back. MacroStepLine makes unmarked lines for the same builder. StoredMacroName
 * and StoreMacro work on the array, where a macro's number is its index.
 */
#include "console/dialogs/switcher/MacroText.h"

#include "console/devices/MacroCommandTable.h"
#include "console/devices/SerialCommand.h"
#include "platform/archive/StringArray.h"
#include "platform/base/Format.h"

#include <charconv>

namespace mor::dialogs {

namespace {

constexpr size_t CommandSize = devices::SerialCommand::Size;

// Accepts one to four digits and nothing else, so signs and blanks fail and the number can't
// overflow an int. The range is tested last: on false, `value` may already hold the out-of-range
// number.
bool ParseField(std::string_view text, int low, int high, int& value) {
    if (text.empty() || text.size() > 4 ||
        text.find_first_not_of("0123456789") != std::string_view::npos) {
        return false;
    }
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    return ec == std::errc() && end == text.data() + text.size() && value >= low && value <= high;
}

std::vector<std::string_view> SplitTabs(std::string_view line) {
    std::vector<std::string_view> fields;
    size_t start = 0;
    while (true) {
        const size_t tab = line.find('\t', start);
        // At the last field `tab` is npos; the count then exceeds what is left and substr stops at
        // the end of the line. "5\t2\t" gives three fields, the last one empty.
        fields.push_back(line.substr(start, tab - start));
        if (tab == std::string_view::npos) {
            return fields;
        }
        start = tab + 1;
    }
}

} // namespace

MacroListing LoadMacroIntoList(std::string_view macroText) {
    MacroListing listing;
    const size_t tab = macroText.find('\t');
    if (tab == std::string_view::npos) {
        return listing;
    }
    listing.name = std::string(macroText.substr(0, tab));
    const std::string_view commands = macroText.substr(tab + 1);
    // A group is three characters of address, one letter, two of parameter and a last one that
    // isn't read here. A tail shorter than a group is dropped: 16 characters give two steps.
    for (size_t at = 0; at + CommandSize <= commands.size(); at += CommandSize) {
        const std::string_view group = commands.substr(at, CommandSize);
        std::string address(group.substr(0, 3));
        int number = 0;
        // "A05" is listed as 1005, which BuildMacroText turns back into "A05"; plain digits such
        // as "017" stay as they are.
        if (address[0] == 'A' && ParseField(group.substr(1, 2), 0, 99, number)) {
            address = "10" + address.substr(1);
        } else if (!ParseField(address, 0, 999, number)) {
            address = "?" + address;
        }
        const char letter = group[3];
        const int function = devices::MacroFunctionOf(letter);
        // The function number must lead back to the same letter, otherwise the line would build a
        // different command. A blank is always marked.
        const bool known = letter != ' ' && devices::MacroCommandLetter(function) == letter;
        const std::string functionField =
            known ? std::to_string(function) : std::string("?") + letter;
        int parameter = 0;
        std::string parameterField;
        if (ParseField(group.substr(4, 2), 0, 99, parameter)) {
            // The listed index is one above the stored value: "04" becomes 05 and "99" becomes
            // 100.
            parameterField = Format("%02d", parameter + 1);
        } else {
            // Not digits: kept as they stand, with a mark, so they build back unchanged.
            parameterField = "?" + std::string(group.substr(4, 2));
        }
        listing.lines.push_back(address + "\t" + functionField + "\t" + parameterField);
    }
    return listing;
}

Result<std::string> BuildMacroText(std::string_view name, std::span<const std::string> lines) {
    if (name.find('\t') != std::string_view::npos) {
        return MakeError("A macro name may not hold a TAB");
    }
    if (name.size() > MaxMacroNameLength) {
        return MakeError(Format("A macro name has at most %zu characters", MaxMacroNameLength));
    }
    std::string text(name);
    text += '\t';
    for (const std::string& line : lines) {
        const auto fields = SplitTabs(line);
        int address = 0;
        int function = 0;
        int parameterIndex = 0;
        std::string addressText;
        // One bad line ends the whole build with an error, so a partly built macro is never
        // returned.
        if (fields.size() != 3) {
            return MakeError("Macro step refused: \"" + line + "\"");
        }
        // The exact length matters: without its mark the field leaves three characters, which
        // keeps the command at its fixed size.
        if (fields[0].size() == 4 && fields[0][0] == '?') {
            addressText = std::string(fields[0].substr(1));
        } else if (ParseField(fields[0], 0, devices::MaxCommandAddress, address)) {
            addressText =
                address >= 1000 ? Format("A%02d", address % 100) : Format("%03d", address);
        } else {
            return MakeError("Macro step refused: \"" + line + "\"");
        }
        char letter = ' ';
        if (fields[1].size() == 2 && fields[1][0] == '?') {
            letter = fields[1][1];
        } else if (ParseField(fields[1], 0, devices::MacroFunctionCount - 1, function)) {
            letter = devices::MacroCommandLetter(function);
        } else {
            return MakeError("Macro step refused: \"" + line + "\"");
        }
        std::string parameter;
        if (fields[2].size() == 3 && fields[2][0] == '?') {
            parameter = std::string(fields[2].substr(1));
        } else if (fields[2].empty()) {
            parameter = "00";
        } else if (ParseField(fields[2], 0, 100, parameterIndex)) {
            // Index 0 and index 1 both build "00", so a step added with 0 is listed as 01 when the
            // macro is loaded again.
            parameter = Format("%02d", parameterIndex > 0 ? parameterIndex - 1 : 0);
        } else {
            return MakeError("Macro step refused: \"" + line + "\"");
        }
        text += addressText;
        text += letter;
        text += parameter;
        text += '~';
    }
    // "A" and the TAB are two characters and are dropped; "AB" and the TAB are three and stay,
    // even without steps.
    if (text.size() < 3) {
        text.clear();
    }
    return text;
}

// Nothing is checked or padded here; BuildMacroText does both, turning address 5 into "005". A
// negative number prints as ten digits, which ParseField refuses.
std::string MacroStepLine(int address, int function, int parameterIndex) {
    return Format("%u\t%u\t%u", static_cast<unsigned>(address), static_cast<unsigned>(function),
                  static_cast<unsigned>(parameterIndex));
}

std::string StoredMacroName(const CStringArray& macros, int number) {
    if (number < 0 || number >= macros.GetSize()) {
        return {};
    }
    const std::string& text = macros.GetAt(number);
    // Without a TAB, find gives npos and the whole text is returned as the name.
    return text.substr(0, text.find('\t'));
}

void StoreMacro(CStringArray& macros, int number, const std::string& text) {
    if (number < 1 || number > MaxMacroNumber) {
        return;
    }
    // Only the last element is removed, since removing an earlier one would shift the numbers of
    // the macros after it; there the empty text is stored instead.
    if (text.empty() && number == macros.GetSize() - 1) {
        macros.RemoveAt(number);
        return;
    }
    macros.SetAtGrow(number, text);
}

} // namespace mor::dialogs
