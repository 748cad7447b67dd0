/*
 * Translates between function numbers and command characters through one array filled at compile
 * time from a list of pairs. Lookup by number is a checked index; lookup by character scans the
 * same array, so the two directions cannot disagree.
 */
#include "console/devices/MacroCommandTable.h"

#include <utility>

namespace mor::devices {
namespace {

// Numbers must lie within 0-159: a larger one stops the build, since the table is a constant
// expression. Keep the characters distinct, or the reverse lookup finds just the lowest function.
constexpr std::pair<int, char> kEntries[] = {
    {1, 'R'},   {2, 'Q'},   {3, 'E'},   {5, 'M'},   {8, 'U'},   {9, 'V'},   {10, 'D'},  {11, 'A'},
    {12, '^'},  {17, 'L'},  {19, 'K'},  {27, 'J'},  {28, '*'},  {29, 'G'},  {30, ')'},  {32, 'O'},
    {33, 'F'},  {34, 'C'},  {35, 'H'},  {40, 'I'},  {41, 'N'},  {42, 'P'},  {43, 'B'},  {49, 'W'},
    {50, 'X'},  {51, 'S'},  {52, 'T'},  {53, '@'},  {54, 'Y'},  {55, 'Z'},  {64, '#'},  {65, '7'},
    {66, '$'},  {69, ','},  {70, '-'},  {72, '8'},  {74, '='},  {77, '<'},  {81, '/'},  {82, '.'},
    {84, '['},  {86, '\\'}, {92, '%'},  {136, 'r'}, {137, 'u'}, {138, 'd'}, {139, 'l'}, {140, 'k'},
    {141, 'j'}, {142, 'o'}, {143, 'f'}, {144, 'c'}, {145, 'h'}, {146, 'i'}, {147, 'n'}, {148, 'p'},
    {149, 'b'}, {150, 'w'}, {151, 'x'}, {152, 's'}, {153, 't'}, {154, '`'}, {155, 'y'}, {156, 'z'},
    {157, 'v'},
};

constexpr std::array<char, MacroFunctionCount> BuildTable() {
    std::array<char, MacroFunctionCount> table{};
    for (char& letter : table) {
        letter = ' ';
    }
    for (const auto& [function, letter] : kEntries) {
        table[function] = letter;
    }
    return table;
}

constexpr std::array<char, MacroFunctionCount> kTable = BuildTable();

} // namespace

const std::array<char, MacroFunctionCount>& MacroCommandTable() {
    return kTable;
}

char MacroCommandLetter(int function) {
    if (function < 0 || function >= MacroFunctionCount) {
        return ' ';
    }
    return kTable[function];
}

int MacroFunctionOf(char letter) {
    // Unused slots hold blanks too, so the scan would report the first unused function if function
    // 0 were ever given a character.
    if (letter == ' ') {
        return 0;
    }
    for (int function = 0; function < MacroFunctionCount; ++function) {
        if (kTable[function] == letter) {
            return function;
        }
    }
    return 0;
}

} // namespace mor::devices
