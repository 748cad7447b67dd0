/*
 * Hosts a Qt plain text edit that fills the view, and prints its text in stages. Create makes the
 * edit, hands it to m_edit and keeps it at the view's size. OnBeginPrinting wraps the text to the
 * page's width and works out the lines per page, OnPrint draws one page's slice of m_printLines,
 * and OnEndPrinting drops them. OnBeginPrinting must run before OnPrint, and both pick the font
 * alike, or the widths measured would not be those drawn.
 */
#include "platform/afx/EditView.h"

#include "platform/afx/DC.h"
#include "platform/afx/GdiObjects.h"
#include "platform/afx/PrintInfo.h"
#include "platform/afx/qt/AfxQt.h"
#include "platform/afx/qt/Controls.h"

#include <QPlainTextEdit>

#include <algorithm>

using namespace mor::afx;

namespace {

// The text's lines; a carriage return before a line feed belongs to the line end.
std::vector<std::string> SplitLines(const std::string& text) {
    std::vector<std::string> lines;
    std::string::size_type start = 0;
    // The `<=` lets a text that ends in a line feed yield one more, empty line, which is dropped
    // below: "a\r\nb\r\n" gives "a", "b" and "", then two lines. An empty text keeps its single
    // empty line.
    while (start <= text.size()) {
        std::string::size_type end = text.find('\n', start);
        std::string line = text.substr(start, end == std::string::npos ? end : end - start);
        if (!line.empty() && line.back() == '\r') {
            line.pop_back();
        }
        lines.push_back(std::move(line));
        if (end == std::string::npos) {
            break;
        }
        start = end + 1;
    }
    if (!lines.empty() && lines.back().empty() && !text.empty()) {
        lines.pop_back();
    }
    return lines;
}

// A line cut into pieces no wider than `width`, at a blank where one falls inside the piece.
void WrapLine(const CDC& dc, const std::string& line, int width, std::vector<std::string>& out) {
    std::string rest = line;
    while (dc.GetTextExtent(rest).cx > width && rest.size() > 1) {
        // The longest prefix that fits (at least one character, so every line makes progress).
        size_t lo = 1;
        size_t hi = rest.size();
        while (lo < hi) {
            // Rounding up is what ends the search: with lo 3 and hi 4, mid is 4, so either branch
            // closes the gap. Rounded down, mid would stay 3 and lo would never move.
            size_t mid = (lo + hi + 1) / 2;
            if (dc.GetTextExtent(rest.substr(0, mid)).cx <= width) {
                lo = mid;
            } else {
                hi = mid - 1;
            }
        }
        size_t cut = lo;
        size_t blank = rest.rfind(' ', lo);
        // Cutting after the blank leaves it at the end of this piece. With no blank inside the
        // fitting part, a long word is cut at the last character that fits.
        if (blank != std::string::npos && blank > 0 && blank < lo) {
            cut = blank + 1;
        }
        out.push_back(rest.substr(0, cut));
        rest.erase(0, cut);
    }
    out.push_back(rest);
}

} // namespace

CEditView::CEditView() {
    MapCommand(ID_FILE_PRINT, &CView::OnFilePrint);
    MapCommand(ID_FILE_PRINT_DIRECT, &CView::OnFilePrintDirect);
}

BOOL CEditView::PreCreateWindow(CREATESTRUCT& cs) {
    cs.style |= WS_HSCROLL | WS_VSCROLL | ES_AUTOHSCROLL | ES_AUTOVSCROLL | ES_MULTILINE;
    return CView::PreCreateWindow(cs);
}

BOOL CEditView::Create(const char* className, const char* windowName, DWORD style,
                       const CRect& rect, CWnd* pParent, UINT nID, CCreateContext* pContext) {
    if (!CView::Create(className, windowName, style, rect, pParent, nID, pContext)) {
        return FALSE;
    }
    // The edit fills the view and carries its text.
    auto* edit = new QPlainTextEdit(ClientWidget(this));
    edit->setGeometry(ClientWidget(this)->rect());
    // Read back from the created window, so styles a derived PreCreateWindow took away count.
    // Either style alone keeps the lines unwrapped; both must go for wrapping.
    const bool sideways = (GetStyle() & (WS_HSCROLL | ES_AUTOHSCROLL)) != 0;
    edit->setLineWrapMode(sideways ? QPlainTextEdit::NoWrap : QPlainTextEdit::WidgetWidth);
    edit->setProperty("morAfxId", static_cast<int>(AFX_IDW_PANE_FIRST + 1));
    // What is typed stays within the code page the view's text is saved in.
    QObject::connect(edit, &QPlainTextEdit::textChanged, edit,
                     [edit] { static_cast<void>(KeepWithinCodePage(edit)); });
    AttachWidget(&m_edit, edit, edit, false);
    edit->show();
    MapMessageFn(WM_SIZE, [edit](WPARAM, LPARAM l) {
        edit->resize(LOWORD(static_cast<uintptr_t>(l)), HIWORD(static_cast<uintptr_t>(l)));
        return LRESULT(0);
    });
    return TRUE;
}

void CEditView::OnBeginPrinting(CDC* pDC, CPrintInfo* pInfo) {
    m_printLines.clear();
    CFont* font = m_pPrinterFont ? m_pPrinterFont : m_edit.GetFont();
    CFont* old = font ? pDC->SelectObject(font) : nullptr;
    TEXTMETRIC tm;
    pDC->GetTextMetrics(&tm);
    m_nPrintLineHeight = std::max<int>(1, tm.tmHeight + tm.tmExternalLeading);
    int width = pDC->GetDeviceCaps(HORZRES);
    m_nLinesPerPage = std::max(1, pDC->GetDeviceCaps(VERTRES) / m_nPrintLineHeight);
    for (const std::string& line : SplitLines(m_edit.GetWindowText())) {
        WrapLine(*pDC, line, width, m_printLines);
    }
    if (old) {
        pDC->SelectObject(old);
    }
    // Rounds up: 120 lines at 50 a page make (120 + 49) / 50 = 3 pages.
    size_t pages = (m_printLines.size() + m_nLinesPerPage - 1) / m_nLinesPerPage;
    pInfo->SetMaxPage(static_cast<UINT>(std::max<size_t>(1, pages)));
}

void CEditView::OnPrint(CDC* pDC, CPrintInfo* pInfo) {
    CFont* font = m_pPrinterFont ? m_pPrinterFont : m_edit.GetFont();
    CFont* old = font ? pDC->SelectObject(font) : nullptr;
    pDC->SetBkMode(TRANSPARENT);
    // Pages count from 1, so at 50 lines a page, page 2 starts at index 50.
    size_t first = static_cast<size_t>(pInfo->m_nCurPage - 1) * m_nLinesPerPage;
    for (size_t i = first; i < m_printLines.size() && i < first + m_nLinesPerPage; ++i) {
        pDC->TextOut(pInfo->m_rectDraw.left,
                     pInfo->m_rectDraw.top + static_cast<int>(i - first) * m_nPrintLineHeight,
                     m_printLines[i]);
    }
    if (old) {
        pDC->SelectObject(old);
    }
}

void CEditView::OnEndPrinting(CDC*, CPrintInfo*) {
    m_printLines.clear();
}
