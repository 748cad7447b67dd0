/*
 * Rewrites a heading padded with blanks so that its columns follow tab stops. HeadColumns reads
 * the control's text, passes it through TabbedHeading, writes it back and then sets the stops.
 */
#include "console/dialogs/common/ColumnHeadings.h"

#include "platform/afx/Static.h"

std::string TabbedHeading(std::string_view heading, int wordsInFirstColumn) {
    // The words and the blanks before each.
    std::vector<std::string> words;
    std::vector<std::string> gaps;
    size_t at = heading.find_first_not_of(' ');
    while (at != std::string_view::npos) {
        size_t end = at;
        // A word runs on over single blanks.
        while (end < heading.size() &&
               !(heading[end] == ' ' && (end + 1 >= heading.size() || heading[end + 1] == ' '))) {
            ++end;
        }
        words.emplace_back(heading.substr(at, end - at));
        const size_t next = heading.find_first_not_of(' ', end);
        // Blanks at the end of the heading are dropped; an empty gap is stored for the last word
        // to keep both lists equally long.
        gaps.emplace_back(next == std::string_view::npos ? std::string_view()
                                                         : heading.substr(end, next - end));
        at = next;
    }
    std::string text;
    for (size_t i = 0; i < words.size(); ++i) {
        if (i > 0) {
            // With two words in the first column, "Site  No   Title" becomes "Site  No", a tab and
            // "Title".
            text += static_cast<int>(i) < wordsInFirstColumn ? gaps[i - 1] : std::string("\t");
        }
        text += words[i];
    }
    return text;
}

void HeadColumns(CStatic& heading, int wordsInFirstColumn, const std::vector<int>& stops) {
    heading.SetWindowText(TabbedHeading(heading.GetWindowText(), wordsInFirstColumn));
    heading.SetTabStops(static_cast<int>(stops.size()), stops.data());
}
