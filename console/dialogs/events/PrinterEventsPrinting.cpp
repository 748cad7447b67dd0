/*
 * Prints the events listing and single stills on the default printer. Each job goes through
 * StartDefaultPrinter, which hands back a DC whose document is already started, so every later
 * path has to finish with EndDoc or AbortDoc. Font height and page size are read from that DC, and
 * LinesPerPage shares the calculation with PrintListing, so the two agree on how many rows fit.
 */
#include "console/dialogs/events/PrinterEventsPrinting.h"

#include "platform/afx/DC.h"
#include "platform/afx/GdiObjects.h"
#include "platform/afx/PrintDialog.h"
#include "platform/imaging/Picture.h"
#include "platform/win/WinPath.h"

#include <algorithm>
#include <memory>

namespace {

constexpr int kListingPoints = 100; // tenths of a point
constexpr int kStillWidthMm = 150;
constexpr int kTopLines = 3; // the title's page keeps three font heights above the lines

// The default printer's DC with its document started, or null without a printer.
std::unique_ptr<CDC> StartDefaultPrinter(CPrintDialog& dialog, const std::string& docName) {
    if (!dialog.GetDefaults()) {
        return nullptr;
    }
    std::unique_ptr<CDC> dc = dialog.CreatePrinterDC();
    // StartDoc reports failure with zero or a negative value; the caller then gets null and has no
    // document to abort.
    if (!dc || dc->StartDoc(docName) <= 0) {
        return nullptr;
    }
    return dc;
}

int FontHeight(const CDC& dc) {
    TEXTMETRIC tm{};
    dc.GetTextMetrics(&tm);
    // At least 1, because LinesOnPage divides by this height.
    return std::max(1, static_cast<int>(tm.tmHeight + tm.tmExternalLeading));
}

int LinesOnPage(const CDC& dc) {
    // A page 6600 units high with a font height of 100 holds 66 - 3 = 63 lines. The minimum of 1
    // lets the printing loop advance even on a tiny page.
    return std::max(1, dc.GetDeviceCaps(VERTRES) / FontHeight(dc) - kTopLines);
}

} // namespace

int PrinterEventsPrinting::LinesPerPage() {
    CPrintDialog dialog(FALSE);
    std::unique_ptr<CDC> dc = StartDefaultPrinter(dialog, "Text");
    if (!dc) {
        return 0;
    }
    CFont font;
    font.CreatePointFont(kListingPoints, "Courier New", dc.get());
    // The font must be selected before measuring, since the text metrics describe the font
    // currently in the DC.
    dc->SelectObject(&font);
    const int lines = LinesOnPage(*dc);
    // The document was started only to measure, so it is dropped and no page is printed.
    dc->AbortDoc();
    return lines;
}

EventsPrinting::Outcome PrinterEventsPrinting::PrintListing(const std::string& title,
                                                            const std::vector<std::string>& lines) {
    CPrintDialog dialog(FALSE);
    std::unique_ptr<CDC> dc = StartDefaultPrinter(dialog, "Text");
    if (!dc) {
        return Outcome::NoPrinter;
    }
    CFont font;
    font.CreatePointFont(kListingPoints, "Courier New", dc.get());
    dc->SelectObject(&font);
    const int height = FontHeight(*dc);
    const int perPage = LinesOnPage(*dc);
    const int width = dc->GetDeviceCaps(HORZRES);
    size_t next = 0;
    bool ok = true;
    // The first pass runs even with no lines, which gives an empty listing its one page with the
    // title. Rows start three font heights down on later pages too, so perPage holds for each
    // page.
    for (bool first = true; ok && (first || next < lines.size()); first = false) {
        ok = dc->StartPage() > 0;
        if (!ok) {
            break;
        }
        if (first) {
            const int titleWidth = dc->GetTextExtent(title).cx;
            dc->TextOut(std::max(0, (width - titleWidth) / 2), height, title);
        }
        for (int row = 0; row < perPage && next < lines.size(); ++row, ++next) {
            dc->TextOut(0, (kTopLines + row) * height, lines[next]);
        }
        ok = dc->EndPage() > 0;
    }
    if (!ok) {
        dc->AbortDoc();
        return Outcome::NoPrinter;
    }
    return dc->EndDoc() > 0 ? Outcome::Printed : Outcome::NoPrinter;
}

EventsPrinting::Outcome PrinterEventsPrinting::PrintStill(const std::string& windowsPath,
                                                          const std::vector<std::string>& caption) {
    const auto native = mor::win::FileUnderAnySpelling(windowsPath);
    if (windowsPath.empty() || !native) {
        return Outcome::NoPicture;
    }
    // The still is loaded and measured before the printer is touched, so a bad picture starts no
    // print job. The size test also keeps the division by size.cx below from dividing by zero.
    mor::imaging::Picture picture;
    const CSize size = picture.Load(native.value()) ? picture.GetSize() : CSize(0, 0);
    if (size.cx <= 0 || size.cy <= 0) {
        return Outcome::NoPicture;
    }
    CPrintDialog dialog(FALSE);
    std::unique_ptr<CDC> dc = StartDefaultPrinter(dialog, "Image");
    if (!dc) {
        return Outcome::NoPrinter;
    }
    // 150 mm across at the printer's own resolution, in the still's proportions.
    const long long dpi = dc->GetDeviceCaps(LOGPIXELSX);
    // An inch is 25.4 mm, written as 254 tenths to stay in integers: at 600 dpi the width is 600 *
    // 150 * 10 / 254 = 3543 units, and a 640 by 480 still becomes 2657 high.
    const int width = static_cast<int>(dpi * kStillWidthMm * 10 / 254);
    const int height = static_cast<int>(static_cast<long long>(width) * size.cy / size.cx);
    if (dc->StartPage() <= 0) {
        dc->AbortDoc();
        return Outcome::NoPrinter;
    }
    picture.Draw(*dc, CRect(0, 0, width, height));
    const int lineHeight = FontHeight(*dc);
    int y = height + 20;
    for (const std::string& line : caption) {
        dc->TextOut(10, y, line);
        y += lineHeight;
    }
    if (dc->EndPage() <= 0) {
        dc->AbortDoc();
        return Outcome::NoPrinter;
    }
    return dc->EndDoc() > 0 ? Outcome::Printed : Outcome::NoPrinter;
}
