/*
 * Measures text for layout and draws recorded pages with Qt. DrawPages gives each page its own
 * sheet and passes it to DrawPage, which replays the items in recorded order and scales inches to
 * the device's dots. Measuring and painting both build their fonts through PrintFont, so widths
 * found during layout suit what is drawn later. The functions that need the default printer obtain
 * a new printer object on each call and keep none.
 */
#include "platform/vb/VbPrintPages.h"

#include "platform/afx/GdiObjects.h"
#include "platform/afx/qt/AfxQt.h"
#include "platform/vb/VbError.h"
#include "platform/vb/VbPrintRender.h"

#include <QFont>
#include <QFontMetricsF>
#include <QPageLayout>
#include <QPainter>
#include <QPrinter>

namespace mor::vb {

QImage UprightImage(const CBitmap& picture) {
    const afx::BitmapData* data = picture.Data();
    if (!data || data->image.isNull()) {
        return {};
    }
    // A flipped bitmap holds its rows bottom up and is mirrored vertically. Both branches give an
    // image of its own, so later changes to the bitmap do not show in it.
    return data->flipped ? data->image.mirrored(false, true) : data->image.copy();
}

QFont PrintFont(const std::string& name, double points, bool bold) {
    QFont font(afx::ToQt(name));
    // Qt does not accept a point size of zero or less, so 1 stands in for it.
    font.setPointSizeF(points > 0 ? points : 1);
    font.setBold(bold);
    return font;
}

namespace {

// Font measures at a printer's resolution, so they do not depend on the screen.
constexpr int kMeasuringDpi = 1200;

QFontMetricsF PrinterMetrics(const QFont& font) {
    // Built once and shared by later calls; only its resolution matters, as nothing is drawn on
    // it.
    static const QImage device = [] {
        QImage image(1, 1, QImage::Format_RGB32);
        // Adding 0.5 before the cast rounds to nearest: 1200 / 0.0254 is about 47244.09, stored as
        // 47244.
        const int dotsPerMeter = static_cast<int>(kMeasuringDpi / 0.0254 + 0.5);
        image.setDotsPerMeterX(dotsPerMeter);
        image.setDotsPerMeterY(dotsPerMeter);
        return image;
    }();
    return QFontMetricsF(font, &device);
}

} // namespace

void PrintedPage::Add(PrintedText text) {
    // The index is the list's size before the push, which is where the new text lands. Pushing the
    // text first would make the entry point one too far.
    order.push_back({false, texts.size()});
    texts.push_back(std::move(text));
}

void PrintedPage::Add(PrintedPicture picture) {
    order.push_back({true, pictures.size()});
    pictures.push_back(std::move(picture));
}

std::shared_ptr<const CBitmap> CopyPicture(const CBitmap& picture) {
    auto copy = std::make_shared<CBitmap>();
    QImage image = UprightImage(picture);
    // The result is not null even on failure: the caller then gets a bitmap without the picture,
    // and DrawPage skips one that yields no image.
    if (image.isNull() || !copy->CreateBitmap(image.width(), image.height())) {
        return copy;
    }
    copy->Data()->image = std::move(image);
    return copy;
}

PrinterPage DefaultPrinterPage() {
    PrinterPage page;
    std::unique_ptr<QPrinter> printer = afx::MakeDefaultPrinter();
    if (!printer) {
        return page;
    }
    const QPageLayout layout = printer->pageLayout();
    const QRectF paper = layout.fullRect(QPageLayout::Inch);
    const QRectF printable = layout.paintRect(QPageLayout::Inch);
    // Checked before the first field is written, so the sizes are either all the printer's or all
    // the defaults. The resolution alone falls back by itself.
    if (paper.width() <= 0 || paper.height() <= 0) {
        return page;
    }
    page.paperWidth = paper.width();
    page.paperHeight = paper.height();
    page.printableLeft = printable.left();
    page.printableTop = printable.top();
    page.printableWidth = printable.width();
    page.printableHeight = printable.height();
    page.dotsPerInch = printer->resolution() > 0 ? printer->resolution() : page.dotsPerInch;
    return page;
}

bool DefaultPrinterExists() {
    return afx::MakeDefaultPrinter() != nullptr;
}

void DrawPage(QPainter& painter, const PrintedPage& page, double dpiX, double dpiY) {
    // Items are drawn in the order they were added, so a later one covers an earlier one where
    // they overlap.
    for (const PrintedPage::Item& item : page.order) {
        if (item.isPicture) {
            const PrintedPicture& p = page.pictures[item.index];
            QImage image = p.image ? UprightImage(*p.image) : QImage();
            if (!image.isNull()) {
                // The image is stretched to the recorded size, whatever its own pixel count or
                // proportions.
                painter.drawImage(QRectF(p.x * dpiX, p.y * dpiY, p.width * dpiX, p.height * dpiY),
                                  image);
            }
            continue;
        }
        const PrintedText& t = page.texts[item.index];
        painter.setFont(PrintFont(t.fontName, t.fontSize, t.bold));
        painter.setPen(Qt::black);
        const QFontMetricsF metrics(painter.font(), painter.device());
        // The recorded y is the text's top, while drawText takes the baseline, so the ascent on
        // this device is added. At 600 dpi, y = 1 with an ascent of 80 dots gives a baseline at
        // 680.
        painter.drawText(QPointF(t.x * dpiX, t.y * dpiY + metrics.ascent()), afx::ToQt(t.text));
    }
}

bool DrawPages(QPrinter& printer, const PrintPages& pages, bool fromPaperCorner) {
    // Set before painting begins, since it decides whether the origin is the paper's corner or the
    // printable area's.
    printer.setFullPage(fromPaperCorner);
    QPainter painter;
    if (!painter.begin(&printer)) {
        return false;
    }
    bool first = true;
    for (const PrintedPage& page : pages) {
        // Beginning the painter already opens the first sheet, so three pages ask for only two new
        // ones.
        if (!first && !printer.newPage()) {
            painter.end();
            return false;
        }
        first = false;
        DrawPage(painter, page, printer.logicalDpiX(), printer.logicalDpiY());
    }
    return painter.end();
}

int PrintOnDefaultPrinter(const PrintPages& pages, bool fromPaperCorner) {
    std::unique_ptr<QPrinter> printer = afx::MakeDefaultPrinter();
    if (!printer || !DrawPages(*printer, pages, fromPaperCorner)) {
        return vbErrPrinterError;
    }
    return vbErrNone;
}

double PrintTextWidth(const std::string& text, const std::string& fontName, double points,
                      bool bold) {
    const QFontMetricsF metrics = PrinterMetrics(PrintFont(fontName, points, bold));
    // The advance is in dots of the measuring device: 2400 dots at 1200 dpi are 2 inches.
    return metrics.horizontalAdvance(afx::ToQt(text)) / kMeasuringDpi;
}

// The text is not used: the height is that of one line in the font, so empty text measures the
// same as any other.
double PrintTextHeight(const std::string&, const std::string& fontName, double points, bool bold) {
    const QFontMetricsF metrics = PrinterMetrics(PrintFont(fontName, points, bold));
    return metrics.height() / kMeasuringDpi;
}

} // namespace mor::vb
