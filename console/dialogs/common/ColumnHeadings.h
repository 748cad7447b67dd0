#pragma once
// Column headings over a list with tab stops. A template spaces its heading's words out for
// the system's font; here they are set apart by tabs at the list's own stops, so that each
// stands over its column in any font.

#include <string>
#include <string_view>
#include <vector>

class CStatic;

// The heading's words (separated by two blanks or more) with a tab before each column's word;
// the first `wordsInFirstColumn` words share the first column and keep their blanks:
// ("Date    Time    Event", 2) gives "Date    Time\tEvent".
std::string TabbedHeading(std::string_view heading, int wordsInFirstColumn);

// Gives `heading` its tabbed text and the list's stops (dialog units).
void HeadColumns(CStatic& heading, int wordsInFirstColumn, const std::vector<int>& stops);
