/*
 * Collects a print job as pages of texts and pictures and sends it to the default printer when
 * EndDoc is called. Callers work in the current scale mode's units, while positions are stored in
 * inches from the printable area's corner; UnitX and UnitY convert both ways. The first drawing
 * call opens the job through CurrentPage, which also fixes the paper used until the job ends.
 * EndDoc and KillDoc both empty the page list, so the next drawing call begins a new job.
 */
#include "platform/vb/VbPrinter.h"

#include "platform/afx/GdiObjects.h"
#include "platform/vb/VbError.h"

namespace mor::vb {

namespace {

constexpr double kTwipsPerInch = 1440;
// A display pixel, for a picture drawn at its own size.
constexpr double kTwipsPerDisplayPixel = 15;
// The kit's character cell: 120 twips across, 240 down.
constexpr double kCharacterWidthTwips = 120;
constexpr double kCharacterHeightTwips = 240;

} // namespace

VbPrinter::VbPrinter() = default;
VbPrinter::~VbPrinter() = default;

bool VbPrinter::HasPrinter() const {
    return DefaultPrinterExists();
}

int VbPrinter::SetScaleMode(int16_t mode) {
    // A mode outside the range is refused and the old one stays.
    if (mode < vbTwips || mode > vbCentimeters) {
        return vbErrInvalidPropertyValue;
    }
    m_scaleMode = mode;
    return vbErrNone;
}

const PrinterPage& VbPrinter::Paper() const {
    // While a job is open the paper stays as it was at its first page, so a change of default
    // printer does not shift the layout halfway. Without a job it is read afresh on each call.
    if (m_pages.empty()) {
        m_paper = DefaultPrinterPage();
    }
    return m_paper;
}

double VbPrinter::UnitX() const {
    switch (m_scaleMode) {
    case vbPoints:
        return 1.0 / 72;
    case vbPixels:
        // These are the printer's dots, 1/600 inch at 600 dpi, and not the display pixels
        // PaintPicture uses for a picture's own size.
        return 1.0 / Paper().dotsPerInch;
    case vbCharacters:
        return kCharacterWidthTwips / kTwipsPerInch;
    case vbInches:
        return 1;
    case vbMillimeters:
        return 1 / 25.4;
    case vbCentimeters:
        return 1 / 2.54;
    default:
        return 1 / kTwipsPerInch;
    }
}

double VbPrinter::UnitY() const {
    // Only the character cell differs by direction: 120 / 1440 = 1/12 inch across and 240 / 1440 =
    // 1/6 inch down.
    return m_scaleMode == vbCharacters ? kCharacterHeightTwips / kTwipsPerInch : UnitX();
}

double VbPrinter::ScaleWidth() const {
    return Paper().printableWidth / UnitX();
}

double VbPrinter::ScaleHeight() const {
    return Paper().printableHeight / UnitY();
}

double VbPrinter::Width() const {
    // Given in twips whatever the scale mode, and for the whole paper: 8.5 inches give 12240.
    return Paper().paperWidth * kTwipsPerInch;
}

double VbPrinter::Height() const {
    return Paper().paperHeight * kTwipsPerInch;
}

double VbPrinter::CurrentX() const {
    // The stored value is in inches, so a change of scale mode does not move the position, only
    // the number read: 1 inch reads as 1440 in twips and 72 in points.
    return m_currentX / UnitX();
}

double VbPrinter::CurrentY() const {
    return m_currentY / UnitY();
}

void VbPrinter::SetCurrentX(double x) {
    m_currentX = x * UnitX();
}

void VbPrinter::SetCurrentY(double y) {
    m_currentY = y * UnitY();
}

void VbPrinter::SetFontSize(double points) {
    if (points > 0) {
        m_fontSize = points;
    }
}

double VbPrinter::TextWidth(const std::string& text) const {
    return PrintTextWidth(text, m_fontName, m_fontSize, m_fontBold) / UnitX();
}

double VbPrinter::TextHeight(const std::string& text) const {
    return PrintTextHeight(text, m_fontName, m_fontSize, m_fontBold) / UnitY();
}

// Gives null when a job would have to be opened and there is no printer. The pointer leads into
// m_pages and must be fetched again after a page is added. Opening the job does not reset the
// position, so one set beforehand holds for the first item.
PrintedPage* VbPrinter::CurrentPage() {
    if (m_pages.empty()) {
        if (!HasPrinter()) {
            return nullptr;
        }
        m_paper = DefaultPrinterPage();
        m_pages.emplace_back();
    }
    return &m_pages.back();
}

int VbPrinter::Print(const std::string& text) {
    PrintedPage* page = CurrentPage();
    if (!page) {
        return vbErrPrinterError;
    }
    const double lineHeight = PrintTextHeight(text, m_fontName, m_fontSize, m_fontBold);
    // A line that would run past the printable area's foot goes on a new page.
    if (m_currentY > 0 && m_currentY + lineHeight > m_paper.printableHeight) {
        NewPage();
        page = &m_pages.back();
    }
    if (!text.empty()) {
        page->Add(PrintedText{text, m_currentX, m_currentY, m_fontSize, m_fontBold, m_fontName});
    }
    m_currentX = 0;
    m_currentY += lineHeight;
    return vbErrNone;
}

int VbPrinter::NewPage() {
    // When no job is open this call makes page 1 first, so page 1 stays blank and page 2 becomes
    // the current one.
    if (!CurrentPage()) {
        return vbErrPrinterError;
    }
    m_pages.emplace_back();
    m_currentX = 0;
    m_currentY = 0;
    return vbErrNone;
}

int VbPrinter::Page() const {
    return m_pages.empty() ? 1 : static_cast<int>(m_pages.size());
}

int VbPrinter::PaintPicture(const CBitmap& picture, double x, double y, std::optional<double> width,
                            std::optional<double> height) {
    // Checked before CurrentPage, so a picture without pixels does not open a job.
    const CSize size = picture.GetSize();
    if (size.cx <= 0 || size.cy <= 0) {
        return vbErrInvalidCall;
    }
    PrintedPage* page = CurrentPage();
    if (!page) {
        return vbErrPrinterError;
    }
    PrintedPicture placed;
    placed.x = x * UnitX();
    placed.y = y * UnitY();
    // A size left out comes from the picture at 15 twips a pixel: 96 pixels make 96 * 15 / 1440 =
    // 1 inch. Width and height are settled separately, so giving only one does not keep the
    // proportions.
    placed.width = width ? *width * UnitX() : size.cx * kTwipsPerDisplayPixel / kTwipsPerInch;
    placed.height = height ? *height * UnitY() : size.cy * kTwipsPerDisplayPixel / kTwipsPerInch;
    placed.pixelWidth = size.cx;
    placed.pixelHeight = size.cy;
    placed.image = CopyPicture(picture);
    page->Add(std::move(placed));
    return vbErrNone;
}

int VbPrinter::EndDoc() {
    int result = vbErrNone;
    if (!m_pages.empty()) {
        // Passing false matches how positions are kept here, from the printable area's corner.
        // With no pages nothing is printed or counted, and the call succeeds.
        result = PrintOnDefaultPrinter(m_pages, false);
        if (result == vbErrNone) {
            ++m_printed;
        }
    }
    // The job is dropped even when printing failed, so it cannot be sent again; the caller only
    // gets the error.
    KillDoc();
    return result;
}

int VbPrinter::KillDoc() {
    // Font and scale mode are left alone and carry over to the next job.
    m_pages.clear();
    m_currentX = 0;
    m_currentY = 0;
    return vbErrNone;
}

VbPrinter& Printer() {
    // Built on the first call and shared by all callers, who therefore see the same job, position
    // and scale mode.
    static VbPrinter printer;
    return printer;
}

} // namespace mor::vb
