/*
 * Records texts and pictures, placed in inches, into a list of pages and gives that list to the
 * default printer, a preview widget or a bitmap. StartDoc opens page 1, Print and DrawPicture
 * append to the last page, and NewPage and EndDoc finish that page by adding its header and
 * footer. Recording paints nothing, so the same pages can be drawn again at another resolution.
 * The list outlives EndDoc and is emptied by StartDoc or KillDoc, which lets the preview and
 * RenderPage keep reading it.
 */
#include "platform/vb/VbPrintDoc.h"

#include "platform/afx/GdiObjects.h"
#include "platform/afx/Wnd.h"
#include "platform/afx/qt/AfxQt.h"
#include "platform/base/Format.h"
#include "platform/vb/VbError.h"
#include "platform/vb/VbPrintRender.h"

#include <QPainter>
#include <QPrintPreviewWidget>
#include <QPrinter>
#include <QVBoxLayout>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <sstream>

namespace mor::vb {

namespace {

constexpr double kTwipsPerInch = 1440;
// Where the header's first line stands and the footer's last line ends, from the paper's edge.
constexpr double kHeaderTop = 0.2;
constexpr double kFooterBottom = 0.4;

struct Unit {
    std::string_view name;
    double inches;
};
// Inches in one of each unit, so "36pt" becomes 36 / 72 = 0.5. No name ends in another, so the
// order of the entries does not matter.
constexpr Unit kUnits[] = {
    {"in", 1}, {"cm", 1 / 2.54}, {"mm", 1 / 25.4}, {"pt", 1 / 72.0}, {"tw", 1 / kTwipsPerInch},
};

// The result is a view into the caller's characters, not a copy; text of blanks alone comes back
// empty.
std::string_view Trimmed(std::string_view text) {
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) {
        text.remove_prefix(1);
    }
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) {
        text.remove_suffix(1);
    }
    return text;
}

// The header or footer's parts, left, centre and right, each in its lines.
std::vector<std::vector<std::string>> Parts(const std::string& text, int page) {
    std::string filled;
    const std::string number = std::to_string(page);
    // Page numbers go in before the split at the bars. A "%" at the very end is compared as a
    // single character, fails to match and is kept as it is.
    for (size_t at = 0; at < text.size();) {
        if (text.compare(at, 2, "%d") == 0) {
            filled += number;
            at += 2;
        } else {
            filled += text[at++];
        }
    }
    std::vector<std::vector<std::string>> parts;
    size_t start = 0;
    while (parts.size() < 3) {
        // Once two parts are taken the search for bars stops, so "a|b|c|d" gives "a", "b" and
        // "c|d". Text without a bar gives one part, the left one.
        const size_t bar = parts.size() < 2 ? filled.find('|', start) : std::string::npos;
        const std::string part =
            filled.substr(start, bar == std::string::npos ? std::string::npos : bar - start);
        std::vector<std::string> lines;
        size_t lineStart = 0;
        // The index runs one past the last character so that the final line is stored without
        // needing a line end. An empty part therefore still holds one empty line, and "\r\n"
        // counts as a single break.
        for (size_t i = 0; i <= part.size(); ++i) {
            if (i == part.size() || part[i] == '\n' || part[i] == '\r') {
                lines.push_back(part.substr(lineStart, i - lineStart));
                if (i < part.size() && part[i] == '\r' && i + 1 < part.size() &&
                    part[i + 1] == '\n') {
                    ++i;
                }
                lineStart = i + 1;
            }
        }
        parts.push_back(std::move(lines));
        if (bar == std::string::npos) {
            break;
        }
        start = bar + 1;
    }
    return parts;
}

} // namespace

std::optional<double> ParseMeasure(std::string_view text) {
    text = Trimmed(text);
    // A number without a unit keeps this scale: "720" gives 0.5 inch.
    double scale = 1 / kTwipsPerInch;
    for (const Unit& unit : kUnits) {
        // The text must be longer than the unit's name, so a bare "in" keeps its letters and fails
        // as a number below.
        if (text.size() > unit.name.size() &&
            EqualsNoCase(text.substr(text.size() - unit.name.size()), unit.name)) {
            scale = unit.inches;
            text = Trimmed(text.substr(0, text.size() - unit.name.size()));
            break;
        }
    }
    double value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // The number has to use up all that remains, so "12x" is refused. The finite test is needed
    // because from_chars also reads "inf" and "nan". Negative values pass; a caller that cannot
    // use them has to check.
    if (text.empty() || error != std::errc() || end != text.data() + text.size() ||
        !std::isfinite(value)) {
        return std::nullopt;
    }
    return value * scale;
}

std::string InchesText(double inches) {
    std::ostringstream out;
    // The classic locale writes a point as the decimal mark whatever the global locale is, so
    // ParseMeasure can read the text back.
    out.imbue(std::locale::classic());
    out.precision(7);
    out << inches << "in";
    return out.str();
}

// Defined here so that the header needs no Qt types. The widget is a Qt child of the window's
// client widget, which owns it; the pointer here is only for reaching it.
struct VbPrintDoc::PreviewHost {
    CWnd window;
    QPrintPreviewWidget* widget = nullptr;
};

// Constructor and destructor are defined after PreviewHost because the unique_ptr member needs the
// complete type to delete it.
VbPrintDoc::VbPrintDoc() = default;

VbPrintDoc::~VbPrintDoc() {
    // The preview's paint handler reads m_pages through this object, so the window goes while the
    // pages still exist.
    if (m_previewHost && m_previewHost->window.GetSafeHwnd()) {
        m_previewHost->window.DestroyWindow();
    }
}

void VbPrintDoc::SetTextSize(double points) {
    if (points > 0) {
        m_textSize = points;
    }
}

// Negative margins become 0. The print position does not move at once: the new left margin shows
// after the next Print, and the top one when a page is next opened.
void VbPrintDoc::SetMargins(double left, double top, double right, double bottom) {
    m_marginLeft = std::max(0.0, left);
    m_marginTop = std::max(0.0, top);
    m_marginRight = std::max(0.0, right);
    m_marginBottom = std::max(0.0, bottom);
}

double VbPrintDoc::PageWidth() const {
    // The printer is asked on each call and nothing is cached here, so the result follows a change
    // of default printer.
    return DefaultPrinterPage().paperWidth;
}

double VbPrintDoc::PageHeight() const {
    return DefaultPrinterPage().paperHeight;
}

int VbPrintDoc::SetCurrentX(std::string_view measure) {
    // Parsing comes before the store, so a refused measure leaves the old position in place.
    const std::optional<double> inches = ParseMeasure(measure);
    if (!inches) {
        return vbErrInvalidPropertyValue;
    }
    m_currentX = *inches;
    return vbErrNone;
}

int VbPrintDoc::SetCurrentY(std::string_view measure) {
    const std::optional<double> inches = ParseMeasure(measure);
    if (!inches) {
        return vbErrInvalidPropertyValue;
    }
    m_currentY = *inches;
    return vbErrNone;
}

void VbPrintDoc::OpenPage() {
    m_pages.emplace_back();
    m_currentX = m_marginLeft;
    m_currentY = m_marginTop;
}

int VbPrintDoc::StartDoc() {
    // An open document is started over: its pages go without being finished or printed. Page
    // numbers are the size of this list, so clearing it brings the count back to 1.
    m_pages.clear();
    m_open = true;
    OpenPage();
    return vbErrNone;
}

void VbPrintDoc::DrawDecoration(const std::string& text, bool header) {
    if (text.empty()) {
        return;
    }
    const double paperWidth = PageWidth();
    const double paperHeight = PageHeight();
    const double left = m_marginLeft;
    const double right = paperWidth - m_marginRight;
    const std::vector<std::vector<std::string>> parts = Parts(text, CurrentPage());
    // Size and weight are read now, after the host's "before" notice has run, so a change made
    // there reaches both the line height and the text.
    const double lineHeight = PrintTextHeight("M", m_fontName, m_textSize, m_textBold);
    PrintedPage& page = m_pages.back();
    for (size_t part = 0; part < parts.size(); ++part) {
        const std::vector<std::string>& lines = parts[part];
        // Each footer part is set from its own line count so that its last line ends at the same
        // height. On 11 inch paper, two lines of 0.2 start at 11 - 0.4 - 0.4 = 10.2 and end at
        // 10.6.
        double y =
            header ? kHeaderTop
                   : paperHeight - kFooterBottom - lineHeight * static_cast<double>(lines.size());
        for (const std::string& line : lines) {
            // An empty line adds nothing to the page but still moves y down, which keeps blank
            // lines as spacing.
            if (!line.empty()) {
                const double width = PrintTextWidth(line, m_fontName, m_textSize, m_textBold);
                // On 8.5 inch paper with 1 inch margins, a centred text 2.5 wide starts at 1 +
                // (6.5 - 2.5) / 2 = 3, and a right one at 7.5 - 2.5 = 5.
                const double x = part == 0   ? left
                                 : part == 1 ? left + (right - left - width) / 2
                                             : right - width;
                page.Add(PrintedText{line, x, y, m_textSize, m_textBold, m_fontName});
            }
            y += lineHeight;
        }
    }
}

// The notices fire even when the header or footer text is empty. A text size or weight set in one
// stays in force for what follows, including the next page, until it is set again.
void VbPrintDoc::FinishPage() {
    if (m_pages.empty()) {
        return;
    }
    if (onBeforeHeader) {
        onBeforeHeader();
    }
    DrawDecoration(m_header, true);
    if (onAfterHeader) {
        onAfterHeader();
    }
    if (onBeforeFooter) {
        onBeforeFooter();
    }
    DrawDecoration(m_footer, false);
    if (onAfterFooter) {
        onAfterFooter();
    }
}

int VbPrintDoc::NewPage() {
    if (!m_open) {
        return vbErrInvalidCall;
    }
    // The page must be finished before the next is opened, because the header and footer go on the
    // last page and take their number from the page count.
    FinishPage();
    OpenPage();
    return vbErrNone;
}

int VbPrintDoc::EndDoc() {
    if (!m_open) {
        return vbErrInvalidCall;
    }
    FinishPage();
    // Closing the document keeps its pages, so the preview refreshed below shows them, also when
    // printing failed.
    m_open = false;
    int result = vbErrNone;
    if (!m_preview) {
        result = PrintOnDefaultPrinter(m_pages, true);
    }
    if (m_previewHost && m_previewHost->widget) {
        m_previewHost->widget->updatePreview();
    }
    return result;
}

void VbPrintDoc::KillDoc() {
    m_pages.clear();
    m_open = false;
    if (m_previewHost && m_previewHost->widget) {
        m_previewHost->widget->updatePreview();
    }
}

int VbPrintDoc::Print(const std::string& text) {
    if (!m_open) {
        return vbErrInvalidCall;
    }
    if (!text.empty()) {
        m_pages.back().Add(
            PrintedText{text, m_currentX, m_currentY, m_textSize, m_textBold, m_fontName});
    }
    // The position moves down even for empty text, which makes a blank line. There is no automatic
    // page break: a caller that reaches the foot of the body has to call NewPage.
    m_currentX = m_marginLeft;
    m_currentY += PrintTextHeight(text, m_fontName, m_textSize, m_textBold);
    return vbErrNone;
}

int VbPrintDoc::DrawPicture(const CBitmap& picture, std::string_view left, std::string_view top,
                            std::string_view width, std::string_view height) {
    const std::optional<double> x = ParseMeasure(left);
    const std::optional<double> y = ParseMeasure(top);
    const std::optional<double> cx = ParseMeasure(width);
    const std::optional<double> cy = ParseMeasure(height);
    // Measures are checked before the document's state, so a bad one gives its own error even when
    // no document is open. Positions may be negative; sizes may not.
    if (!x || !y || !cx || !cy || *cx < 0 || *cy < 0) {
        return vbErrInvalidPropertyValue;
    }
    if (!m_open) {
        return vbErrInvalidCall;
    }
    const CSize size = picture.GetSize();
    if (size.cx <= 0 || size.cy <= 0) {
        return vbErrInvalidCall;
    }
    PrintedPicture placed;
    placed.x = *x;
    placed.y = *y;
    placed.width = *cx;
    placed.height = *cy;
    placed.pixelWidth = size.cx;
    placed.pixelHeight = size.cy;
    placed.image = CopyPicture(picture);
    m_pages.back().Add(std::move(placed));
    return vbErrNone;
}

int VbPrintDoc::CreatePreview(CWnd* parent, unsigned id, const CRect& rect) {
    // A document has at most one preview; a second request fails and leaves the first as it is.
    if (m_previewHost) {
        return FALSE;
    }
    auto host = std::make_unique<PreviewHost>();
    if (!host->window.Create(nullptr, "", WS_CHILD | WS_VISIBLE, rect, parent, id)) {
        return FALSE;
    }
    QWidget* client = afx::ClientWidget(&host->window);
    if (!client) {
        host->window.DestroyWindow();
        return FALSE;
    }
    auto* layout = new QVBoxLayout(client);
    layout->setContentsMargins(0, 0, 0, 0);
    host->widget = new QPrintPreviewWidget(client);
    layout->addWidget(host->widget);
    // With the widget as context the connection ends when the widget does. Passing true places the
    // pages from the paper's corner, as EndDoc does when it prints.
    QObject::connect(host->widget, &QPrintPreviewWidget::paintRequested, host->widget,
                     [this](QPrinter* printer) {
                         // The preview's printer takes the default printer's paper.
                         DrawPages(*printer, m_pages, true);
                     });
    host->widget->fitInView();
    m_previewHost = std::move(host);
    m_previewHost->widget->updatePreview();
    return TRUE;
}

CWnd* VbPrintDoc::PreviewWindow() const {
    return m_previewHost ? &m_previewHost->window : nullptr;
}

bool VbPrintDoc::RenderPage(int page, int dpi, CBitmap& into) const {
    if (page < 1 || page > PageCount() || dpi <= 0) {
        return false;
    }
    // Letter paper at 96 dpi gives 816 by 1056 pixels.
    const int width = static_cast<int>(std::lround(PageWidth() * dpi));
    const int height = static_cast<int>(std::lround(PageHeight() * dpi));
    if (!into.CreateBitmap(width, height)) {
        return false;
    }
    QImage& image = into.Data()->image;
    // Fonts are set in points, so Qt sizes them by the image's resolution. It has to match dpi or
    // the text would not fit its positions; 96 dpi gives 3780 dots per metre.
    const int dotsPerMeter = static_cast<int>(std::lround(dpi / 0.0254));
    image.setDotsPerMeterX(dotsPerMeter);
    image.setDotsPerMeterY(dotsPerMeter);
    // DrawPage paints no background, so the paper's white is laid down first.
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    DrawPage(painter, m_pages[static_cast<size_t>(page - 1)], dpi, dpi);
    return true;
}

} // namespace mor::vb
