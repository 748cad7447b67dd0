#pragma once
// Rewrites one line of a combo box in place, keeping the selection: the site setup lists mark
// and unmark numbers as sites come and go.

#include <string>

class CComboBox;

void ReplaceEntry(CComboBox& combo, int index, const std::string& text);
