/*
 * Puts text through one character test in two ways: replacing what fails keeps the length,
 * dropping it shortens the text.
 */
#include "console/dialogs/common/TitleFilter.h"

#include <algorithm>

bool IsTitleCharacter(unsigned char c) {
    return c == ' ' || (c >= ',' && c <= '<') || c == '>' || c == '?' || (c >= 'A' && c <= 'Z') ||
           (c >= 'a' && c <= 'z');
}

std::string TitleFilter(std::string_view text, size_t length) {
    std::string title(text.substr(0, std::min({length, kMaxTitleLength, text.size()})));
    for (char& c : title) {
        if (!IsTitleCharacter(static_cast<unsigned char>(c))) {
            // "Door #2" becomes "Door Z2" here, while TitleCharacters makes it "Door 2".
            c = 'Z';
        }
    }
    return title;
}

std::string TitleCharacters(std::string_view text) {
    std::string kept;
    for (char c : text) {
        if (IsTitleCharacter(static_cast<unsigned char>(c))) {
            kept += c;
        }
    }
    return kept;
}
