#pragma once
// The kit's Printer object: the framework's default printer (a PDF file when
// MOR_DEFAULT_PRINTER_PDF names one), drawn on in the printer's own scale. Text and pictures go
// onto pages kept in memory; EndDoc prints them, KillDoc drops them, so a run that fails half
// way leaves no partial printout. Positions are from the top left corner of the printable area.

#include "platform/vb/VbPrintPages.h"

#include <cstdint>
#include <optional>
#include <string>

class CBitmap;

namespace mor::vb {

// ScaleMode values of the kit.
enum VbScaleMode : int16_t {
    vbUser = 0,
    vbTwips = 1,
    vbPoints = 2,
    vbPixels = 3,
    vbCharacters = 4,
    vbInches = 5,
    vbMillimeters = 6,
    vbCentimeters = 7,
};

class VbPrinter {
public:
    VbPrinter();
    ~VbPrinter();
    VbPrinter(const VbPrinter&) = delete;
    VbPrinter& operator=(const VbPrinter&) = delete;

    // Whether the framework has a default printer now (read at each use, so a test may set
    // MOR_DEFAULT_PRINTER_PDF before it prints).
    bool HasPrinter() const;

    // The scale: twips until set. A mode outside 1-7 is refused with 380 (invalid property).
    int16_t ScaleMode() const { return m_scaleMode; }
    int SetScaleMode(int16_t mode);
    // The printable area in the scale (Printer.ScaleWidth / ScaleHeight).
    double ScaleWidth() const;
    double ScaleHeight() const;
    // The paper in twips (Printer.Width / Printer.Height).
    double Width() const;
    double Height() const;

    // The print position in the scale; Print and NewPage move it.
    double CurrentX() const;
    double CurrentY() const;
    void SetCurrentX(double x);
    void SetCurrentY(double y);

    double FontSize() const { return m_fontSize; }
    void SetFontSize(double points);
    bool FontBold() const { return m_fontBold; }
    void SetFontBold(bool bold) { m_fontBold = bold; }
    const std::string& FontName() const { return m_fontName; }
    void SetFontName(const std::string& name) { m_fontName = name; }
    // How wide and how high a text stands in the current font, in the scale.
    double TextWidth(const std::string& text) const;
    double TextHeight(const std::string& text) const;

    // Print: the text at CurrentX / CurrentY; CurrentX goes back to 0 and CurrentY down one line
    // of the current font. 0, or the error number (482 without a printer).
    int Print(const std::string& text);
    // The page is finished; the next drawing goes on a new one at the top left.
    int NewPage();
    // The page number being drawn, from 1.
    int Page() const;
    // PaintPicture: the picture at (x, y) in the scale, `width` by `height` when given, else at
    // its own size (a display pixel being 15 twips).
    int PaintPicture(const CBitmap& picture, double x, double y,
                     std::optional<double> width = std::nullopt,
                     std::optional<double> height = std::nullopt);
    // The pages go to the printer. 0, or 482 when there is no printer or printing failed.
    int EndDoc();
    // The document is dropped unprinted.
    int KillDoc();

    // The pages drawn so far and not yet printed or dropped (inches).
    const PrintPages& Pages() const { return m_pages; }
    // The number of documents EndDoc printed.
    int DocumentsPrinted() const { return m_printed; }

private:
    // Inches per unit of the scale, across and down.
    double UnitX() const;
    double UnitY() const;
    // The page being drawn (a document and its first page begun on first use); null without a
    // printer.
    PrintedPage* CurrentPage();
    const PrinterPage& Paper() const;

    int16_t m_scaleMode = vbTwips;
    double m_fontSize = 10;
    bool m_fontBold = false;
    std::string m_fontName = "Arial";
    double m_currentX = 0; // inches
    double m_currentY = 0;
    PrintPages m_pages;
    // The paper of the document being drawn (read afresh while none is).
    mutable PrinterPage m_paper;
    int m_printed = 0;
};

// The kit's printer object.
VbPrinter& Printer();

} // namespace mor::vb
