/*
 * Measures text by drawing nothing: Extent selects the font into a memory DC, asks for the size in
 * pixels, and the public functions turn that into twips.
 */
#include "platform/vb/VbTextMetrics.h"

#include "platform/afx/DC.h"
#include "platform/afx/DisplayInfo.h"
#include "platform/afx/GdiObjects.h"
#include "platform/vb/VbFormTemplate.h"

#include <cmath>

namespace mor::vb {

namespace {

CSize Extent(const VbFont& font, const std::string& text) {
    CDC dc;
    dc.CreateCompatibleDC(nullptr);
    CFont cfont;
    MakeFont(font, cfont);
    CFont* old = dc.SelectObject(&cfont);
    const CSize size = dc.GetTextExtent(text);
    // The old font goes back first, because a GDI font must not be deleted while a DC still has it
    // selected.
    dc.SelectObject(old);
    return size;
}

} // namespace

void MakeFont(const VbFont& font, CFont& made) {
    LOGFONT lf;
    const int dpi = afx::CurrentDisplay().logPixelsY;
    // A negative height asks for the character height without internal leading; 10 points at 96
    // dpi gives -13.
    lf.lfHeight = -LONG(std::lround(font.size * (dpi > 0 ? dpi : 96) / 72.0));
    lf.lfWeight = font.bold ? FW_BOLD : FW_NORMAL;
    lf.lfFaceName = font.name;
    made.CreateFontIndirect(lf);
}

int TextWidth(const VbFont& font, const std::string& text) {
    return PixelsToTwips(Extent(font, text).cx);
}

int TextHeight(const VbFont& font, const std::string& text) {
    // Empty text still has the height of a line, so a letter stands in for it.
    return PixelsToTwips(Extent(font, text.empty() ? std::string("M") : text).cy);
}

} // namespace mor::vb
