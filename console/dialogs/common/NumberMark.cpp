/*
 * Builds list lines by padding a decimal number with blanks before its mark or title.
 */
#include "console/dialogs/common/NumberMark.h"

std::string NumberWithMark(unsigned number, bool marked) {
    return NumberWithMarkText(number, marked ? "*" : "");
}

std::string NumberWithMarkText(unsigned number, std::string_view mark) {
    std::string line = std::to_string(number);
    if (!mark.empty()) {
        line += number < 10 ? "  " : number < 100 ? " " : "";
        line += mark;
    }
    return line;
}

std::string NumberWithTitle(unsigned number, const std::string& title) {
    std::string line = std::to_string(number);
    // Numbers of five digits or more get no blank: 12345 runs straight into its title.
    if (line.size() < 5) {
        line.append(5 - line.size(), ' ');
    }
    return line + (title.empty() ? "*" : title);
}
