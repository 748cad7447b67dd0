#pragma once
// The pages of a print run as the kit keeps them until they are printed or shown: each page's
// texts (with size, weight and place) and pictures (with place and size), in inches from the
// page's origin. Tests read them to see what each page drew.

#include <memory>
#include <string>
#include <vector>

class CBitmap;

namespace mor::vb {

struct PrintedText {
    std::string text;
    double x = 0; // inches, the text's left edge
    double y = 0; // inches, the text's top
    double fontSize = 10;
    bool bold = false;
    std::string fontName = "Arial";
};

struct PrintedPicture {
    double x = 0;
    double y = 0;
    double width = 0; // inches
    double height = 0;
    int pixelWidth = 0; // the picture's own size
    int pixelHeight = 0;
    // The picture as it was when drawn (later changes to the source do not reach the page).
    std::shared_ptr<const CBitmap> image;
};

struct PrintedPage {
    std::vector<PrintedText> texts;
    std::vector<PrintedPicture> pictures;
    // Everything on the page in the order it was drawn: for a text its index in `texts`, for a
    // picture its index in `pictures`.
    struct Item {
        bool isPicture = false;
        size_t index = 0;
    };
    std::vector<Item> order;

    void Add(PrintedText text);
    void Add(PrintedPicture picture);
};

using PrintPages = std::vector<PrintedPage>;

// A copy of a picture, for a page to keep.
std::shared_ptr<const CBitmap> CopyPicture(const CBitmap& picture);

// The page size of the default printer in inches: the paper, and the printable area's place
// and size on it. A letter page with quarter-inch margins when there is no printer.
struct PrinterPage {
    double paperWidth = 8.5;
    double paperHeight = 11;
    double printableLeft = 0.25;
    double printableTop = 0.25;
    double printableWidth = 8;
    double printableHeight = 10.5;
    double dotsPerInch = 600;
};
PrinterPage DefaultPrinterPage();
// Whether the framework has a default printer now.
bool DefaultPrinterExists();

// Prints the pages on the default printer, one sheet each; their origin is the printable area's
// top left, or the paper's corner when `fromPaperCorner`. 0, or 482 (no printer, or the output
// could not be written).
int PrintOnDefaultPrinter(const PrintPages& pages, bool fromPaperCorner);

// A text's extent in a font, in inches as a printer measures it.
double PrintTextWidth(const std::string& text, const std::string& fontName, double points,
                      bool bold);
double PrintTextHeight(const std::string& text, const std::string& fontName, double points,
                       bool bold);

} // namespace mor::vb
