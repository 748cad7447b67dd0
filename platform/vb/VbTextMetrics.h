#pragma once
// TextWidth and TextHeight of the kit: how wide and how high a text stands in a font, in twips,
// as a form, picture box or printer measures it with its own font.

#include "platform/vb/VbPictureBox.h"

#include <string>

class CFont;

namespace mor::vb {

// The kit's font as the framework draws it (its size in points at the display's resolution).
void MakeFont(const VbFont& font, CFont& made);

int TextWidth(const VbFont& font, const std::string& text);
int TextHeight(const VbFont& font, const std::string& text);

} // namespace mor::vb
