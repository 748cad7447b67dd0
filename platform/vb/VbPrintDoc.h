#pragma once
// A print document built page by page, then printed on the default printer or kept for a
// preview: the page header and footer (left, centre and right parts split at "|", "%d" the page
// number, lines at line feeds), text size and weight, pictures at a place. Positions and sizes
// are measures in text ("1.5in", "2cm", "10mm", "72pt", "1440tw"; a bare number is twips) from
// the paper's top left corner. The host hears before and after each header and footer is drawn
// and may change the text size and weight for it.

#include "platform/vb/VbPrintPages.h"

#include <functional>
#include <optional>
#include <string>
#include <string_view>

class CBitmap;
class CWnd;
struct CRect;

namespace mor::vb {

// A measure in text as inches; nothing when it is not one.
std::optional<double> ParseMeasure(std::string_view text);
// Inches as a measure in text: 1.5 gives "1.5in".
std::string InchesText(double inches);

class VbPrintDoc {
public:
    VbPrintDoc();
    ~VbPrintDoc();
    VbPrintDoc(const VbPrintDoc&) = delete;
    VbPrintDoc& operator=(const VbPrintDoc&) = delete;

    // True: EndDoc keeps the pages for the preview; false: EndDoc prints them.
    bool Preview() const { return m_preview; }
    void SetPreview(bool preview) { m_preview = preview; }

    // Begins a document: the pages of the last one are dropped, page 1 is open, the position at
    // the body's top left.
    int StartDoc();
    // Finishes the page (its header and footer drawn) and opens the next one.
    int NewPage();
    // Finishes the last page; prints the document unless it is a preview. 0, or 482 when it
    // could not be printed (no printer, output not written).
    int EndDoc();
    // Drops the document.
    void KillDoc();
    bool Printing() const { return m_open; }

    // Header and footer texts, drawn when a page is finished with the texts in force then.
    const std::string& Header() const { return m_header; }
    void SetHeader(const std::string& text) { m_header = text; }
    const std::string& Footer() const { return m_footer; }
    void SetFooter(const std::string& text) { m_footer = text; }

    double TextSize() const { return m_textSize; }
    void SetTextSize(double points);
    bool TextBold() const { return m_textBold; }
    void SetTextBold(bool bold) { m_textBold = bold; }
    const std::string& FontName() const { return m_fontName; }
    void SetFontName(const std::string& name) { m_fontName = name; }

    // Margins of the body in inches from the paper's edges (1 inch on every side at first).
    double MarginLeft() const { return m_marginLeft; }
    double MarginTop() const { return m_marginTop; }
    double MarginBottom() const { return m_marginBottom; }
    void SetMargins(double left, double top, double right, double bottom);

    // The print position; measures that are not ones are refused with 380 and change nothing.
    double CurrentX() const { return m_currentX; }
    double CurrentY() const { return m_currentY; }
    std::string CurrentXText() const { return InchesText(m_currentX); }
    std::string CurrentYText() const { return InchesText(m_currentY); }
    int SetCurrentX(std::string_view measure);
    int SetCurrentY(std::string_view measure);

    // The paper in inches (the default printer's, or a letter page without one).
    double PageWidth() const;
    double PageHeight() const;

    // A text at the print position; the position goes down one line, back to the left margin.
    int Print(const std::string& text);
    // The picture at (left, top), `width` by `height`. 0, 380 for a bad measure, 5 outside a
    // document.
    int DrawPicture(const CBitmap& picture, std::string_view left, std::string_view top,
                    std::string_view width, std::string_view height);

    // The current page number, from 1 (0 outside a document).
    int CurrentPage() const { return static_cast<int>(m_pages.size()); }
    int PageCount() const { return static_cast<int>(m_pages.size()); }
    // What each page drew, headers and footers among it.
    const PrintPages& Pages() const { return m_pages; }

    // The host's notices around each header and footer.
    std::function<void()> onBeforeHeader;
    std::function<void()> onAfterHeader;
    std::function<void()> onBeforeFooter;
    std::function<void()> onAfterFooter;

    // A child window of `parent` that shows the pages as a print preview (zoom and scroll of
    // its own); it follows the document as it is rebuilt. FALSE when it could not be made.
    int CreatePreview(CWnd* parent, unsigned id, const CRect& rect);
    CWnd* PreviewWindow() const;
    // The page drawn into a picture at `dpi` dots per inch (for a look at it without a printer);
    // false for a page that does not exist.
    bool RenderPage(int page, int dpi, CBitmap& into) const;

private:
    void FinishPage();
    void DrawDecoration(const std::string& text, bool header);
    void OpenPage();

    bool m_preview = false;
    bool m_open = false;
    std::string m_header;
    std::string m_footer;
    double m_textSize = 10;
    bool m_textBold = false;
    std::string m_fontName = "Arial";
    double m_marginLeft = 1;
    double m_marginTop = 1;
    double m_marginRight = 1;
    double m_marginBottom = 1;
    double m_currentX = 1;
    double m_currentY = 1;
    PrintPages m_pages;
    struct PreviewHost;
    std::unique_ptr<PreviewHost> m_previewHost;
};

} // namespace mor::vb
