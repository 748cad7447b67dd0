/*
 * Shows the reader's rows in a virtual list and prints them. The control stores no texts: it asks
 * for a cell when it draws, and the answer comes from a one-row cache filled by the reader. A
 * changed row count must pass through SetLineCount, which drops that cache, measures sample rows
 * and refits the columns. Printing first works out a table of page starts and then draws single
 * pages from it, so both steps must agree on how many printed lines a row takes.
 */
#include "logsorter/CSortavoView.h"

#include "logsorter/CSortavoDoc.h"
#include "platform/afx/DC.h"
#include "platform/afx/PrintInfo.h"
#include "platform/afx/Prompts.h"
#include "platform/afx/WinApp.h"
#include "platform/base/Format.h"
#include "platform/win/WinPath.h"

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <system_error>

namespace mor::logsorter {
namespace {

const char* const kDefaultTitles[4] = {"Line Number and Date", "Event", "Description 1",
                                       "Description 2"};

// A cell's margins around its text.
constexpr int kCellMargins = 12;

// The printed lines of a listed line: the first 80 characters, then the rest on a second line.
int PrintedLines(std::size_t length) {
    // OnPrint makes the same strict comparison, and the two must change together. A row of 79
    // characters takes one line; one of exactly 80 takes two, the second holding just the indent.
    return length < CSortavoView::kPrintWidth ? 1 : 2;
}

} // namespace

CSortavoView::CSortavoView() {
    m_dwListStyle = LVS_REPORT | LVS_OWNERDATA;
    CWinApp* app = AfxGetApp();
    for (unsigned i = 0; i < m_strColumnTitle.size(); ++i) {
        // Titles come from the profile under the keys "0" to "3"; a missing entry, or no
        // application object, gives the default.
        m_strColumnTitle[i] =
            app ? app->GetProfileString("Titles", Format("%u", i), kDefaultTitles[i])
                : kDefaultTitles[i];
    }
    MapNotify(kListId, LVN_GETDISPINFO, &CSortavoView::OnGetDispInfo);
    MapNotify(kListId, LVN_ODFINDITEM, &CSortavoView::OnFindItem);
    MapNotify(kListId, LVN_COLUMNCLICK, &CSortavoView::OnColumnClick);
    MapCommand(ID_FILE_PRINT, &CView::OnFilePrint);
    MapCommand(ID_FILE_PRINT_DIRECT, &CView::OnFilePrintDirect);
    MapCommand(ID_FILE_PRINT_PREVIEW, &CView::OnFilePrintPreview);
}

CSortavoDoc* CSortavoView::GetDocument() const {
    return dynamic_cast<CSortavoDoc*>(CListView::GetDocument());
}

void CSortavoView::OnInitialUpdate() {
    CListView::OnInitialUpdate();
    CListCtrl& list = GetListCtrl();
    // The columns must exist before SetLineCount, which sets their widths.
    for (int i = 0; i < 4; ++i) {
        list.InsertColumn(i, m_strColumnTitle[i], LVCFMT_LEFT, kColumnWidths[i]);
    }
    CSortavoDoc* doc = GetDocument();
    if (doc) {
        SetLineCount(doc->Reader().LineCount());
    }
    std::error_code error;
    // Stays 0 when no file is open, so a document without a log gets the empty-file message too.
    std::uintmax_t size = 0;
    if (doc && doc->Reader().IsOpen() && !doc->GetPathName().empty()) {
        size = std::filesystem::file_size(doc->GetPathName(), error);
    }
    if (error || size == 0) {
        AfxMessageBox(kEmptyFileMessage, MB_OK);
    }
}

void CSortavoView::SetLineCount(std::size_t count) {
    // After a load or a filter the same row number can stand for another line, so the cached cells
    // must not be used again.
    m_nFieldRow = -1;
    // The control counts rows in an int, hence the cap. The count is set before MeasureTexts,
    // which asks the list for it, and the widths are measured before FitColumns uses them. The
    // flag holds back the control's own repaint; Invalidate below does it once at the end.
    GetListCtrl().SetItemCountEx(static_cast<int>(std::min<std::size_t>(count, 0x7FFFFFFF)),
                                 LVSICF_NOINVALIDATEALL);
    MeasureTexts();
    FitColumns();
    Invalidate(TRUE);
}

void CSortavoView::OnSize(UINT nType, int cx, int cy) {
    CListView::OnSize(nType, cx, cy);
    // A size message can arrive before the list has its window; there is nothing to fit then.
    if (GetListCtrl().GetSafeHwnd()) {
        FitColumns();
    }
}

void CSortavoView::MeasureTexts() {
    m_nTextWidths.fill(0);
    CListCtrl& list = GetListCtrl();
    const int rows = list.GetItemCount();
    // The rows a person sees first and last: the lines are read again for it, so not all of a
    // long log's are measured.
    std::array<std::vector<std::string>, 4> texts;
    auto gather = [&](int from, int to) {
        for (int row = from; row < to; ++row) {
            LineFields fields = RowCells(static_cast<std::size_t>(row));
            for (std::size_t i = 0; i < fields.size(); ++i) {
                texts[i].push_back(std::move(fields[i]));
            }
        }
    };
    gather(0, std::min(rows, kMeasuredRows));
    // Starts no earlier than the first block ended, so no row is measured twice. With 5000 rows
    // the blocks are 0-999 and 4000-4999; with 1500 they are 0-999 and 1000-1499; with 300 the
    // second is empty.
    gather(std::max(std::min(rows, kMeasuredRows), rows - kMeasuredRows), rows);
    for (std::size_t i = 0; i < texts.size(); ++i) {
        m_nTextWidths[i] = list.GetWidestStringWidth(texts[i]);
    }
    m_nFieldRow = -1;
}

void CSortavoView::FitColumns() {
    CListCtrl& list = GetListCtrl();
    for (int i = 0; i < static_cast<int>(m_nTextWidths.size()); ++i) {
        const bool last = i + 1 == static_cast<int>(m_nTextWidths.size());
        // The title's width (for the last column, the rest of the window's), then the texts'.
        list.SetColumnWidth(i, LVSCW_AUTOSIZE_USEHEADER);
        // A first column whose widest text is 130 needs max(120, 130 + 12) = 142, and is widened
        // if its title gave less. The last column has no starting minimum, since sizing to the
        // header already stretches it to the window's edge.
        const int least = std::max(last ? 0 : kColumnWidths[i],
                                   m_nTextWidths[static_cast<std::size_t>(i)] + kCellMargins);
        if (list.GetColumnWidth(i) < least) {
            list.SetColumnWidth(i, least);
        }
    }
}

std::optional<RowSelection> CSortavoView::Selection() const {
    const CListCtrl& list = GetListCtrl();
    int first = list.GetNextItem(-1, LVNI_SELECTED);
    if (first < 0) {
        return std::nullopt;
    }
    int last = first;
    // Only the two ends are kept, so rows between them count as selected even when the user left
    // gaps.
    for (int next = first; (next = list.GetNextItem(next, LVNI_SELECTED)) >= 0;) {
        last = next;
    }
    return RowSelection{static_cast<std::size_t>(first), static_cast<std::size_t>(last)};
}

LineFields CSortavoView::RowCells(std::size_t row) {
    LineFields fields;
    CSortavoDoc* doc = GetDocument();
    if (doc) {
        doc->Reader().GetLineFields(row, fields);
    }
    return fields;
}

void CSortavoView::OnGetDispInfo(NMHDR* pNMHDR, LRESULT* pResult) {
    auto* info = reinterpret_cast<NMLVDISPINFO*>(pNMHDR);
    *pResult = 0;
    if (info->iItem < 0 || info->iSubItem < 0 || info->iSubItem > 3) {
        return;
    }
    // Column 0 reads the line; the other columns take what that read left, unless the control
    // asks for another row first.
    if (info->iSubItem == 0 || info->iItem != m_nFieldRow) {
        m_strField = RowCells(static_cast<std::size_t>(info->iItem));
        m_nFieldRow = info->iItem;
    }
    if ((info->mask & LVIF_TEXT) && info->pszBuffer && info->cchTextMax > 0) {
        const std::string& text = m_strField[static_cast<std::size_t>(info->iSubItem)];
        // The buffer's size includes the terminating zero, so a longer text is cut to cchTextMax -
        // 1 characters.
        std::size_t n = std::min(text.size(), static_cast<std::size_t>(info->cchTextMax - 1));
        std::memcpy(info->pszBuffer, text.data(), n);
        info->pszBuffer[n] = '\0';
    }
}

void CSortavoView::OnFindItem(NMHDR*, LRESULT* pResult) {
    *pResult = -1;
}

void CSortavoView::OnColumnClick(NMHDR*, LRESULT* pResult) {
    // The list keeps the log's order.
    *pResult = 0;
}

BOOL CSortavoView::OnPreparePrinting(CPrintInfo* pInfo) {
    CSortavoDoc* doc = GetDocument();
    std::size_t rows = doc ? doc->Reader().LineCount() : 0;
    // The dialog's estimate; the pages are counted exactly once the printer is known.
    pInfo->SetMaxPage(static_cast<UINT>(std::max<std::size_t>(1, (rows + 49) / 50)));
    return DoPreparePrinting(pInfo);
}

void CSortavoView::OnBeginPrinting(CDC* pDC, CPrintInfo* pInfo) {
    m_pageStarts.clear();
    CSortavoDoc* doc = GetDocument();
    std::size_t rows = doc ? doc->Reader().LineCount() : 0;
    TEXTMETRIC tm;
    pDC->GetTextMetrics(&tm);
    int h = std::max<int>(1, tm.tmHeight);
    // Below the header's three lines, never more than the page holds.
    int budget = std::clamp(pDC->GetDeviceCaps(VERTRES) / h - 3, 1, kLinesPerPage);
    char line[512];
    // Starting full makes the first row open page 1 by the same test that opens the later pages.
    int used = budget;
    for (std::size_t row = 0; row < rows; ++row) {
        std::size_t length =
            doc->Reader().ReadRow(row, line, sizeof line, true) ? std::strlen(line) : 0;
        int need = PrintedLines(length);
        // A row that needs two lines with one left moves whole to the next page.
        if (used + need > budget) {
            m_pageStarts.push_back(row);
            used = 0;
        }
        used += need;
    }
    if (m_pageStarts.empty()) {
        m_pageStarts.push_back(0);
    }
    // The row count closes the table, so page p covers the rows from entry p - 1 up to entry p.
    // With 120 one-line rows and 50 lines a page it holds 0, 50, 100, 120, which is three pages.
    // An empty list gives 0, 0: one page with just the header.
    m_pageStarts.push_back(rows);
    pInfo->SetMaxPage(static_cast<UINT>(m_pageStarts.size() - 1));
}

void CSortavoView::OnPrint(CDC* pDC, CPrintInfo* pInfo) {
    CSortavoDoc* doc = GetDocument();
    UINT page = pInfo->m_nCurPage;
    if (!doc || page == 0 || page >= m_pageStarts.size()) {
        return;
    }
    TEXTMETRIC tm;
    pDC->GetTextMetrics(&tm);
    int h = tm.tmHeight;
    pDC->SetTextAlign(TA_CENTER | TA_TOP);
    pDC->TextOut(pInfo->m_rectDraw.Width() / 2, h,
                 Format("File %s, Page %u", win::MessageNameOf(doc->GetPathName()).c_str(), page));
    // Back to left alignment, or the rows below would be centred on x = 10.
    pDC->SetTextAlign(TA_LEFT | TA_TOP);
    int y = 3;
    char line[512];
    for (std::size_t row = m_pageStarts[page - 1]; row < m_pageStarts[page]; ++row) {
        if (!doc->Reader().ReadRow(row, line, sizeof line, true)) {
            // An unreadable row leaves a blank line, matching the one line OnBeginPrinting
            // reserved for it.
            ++y;
            continue;
        }
        std::string text(line);
        if (text.size() < kPrintWidth) {
            pDC->TextOut(10, y * h, text);
            ++y;
        } else {
            pDC->TextOut(10, y * h, text.substr(0, kPrintWidth));
            // The rest goes out on a single line, indented by ten spaces; it is not broken again,
            // as the page table allows for two lines at most.
            pDC->TextOut(10, (y + 1) * h, std::string(10, ' ') + text.substr(kPrintWidth));
            y += 2;
        }
    }
}

void CSortavoView::OnEndPrinting(CDC*, CPrintInfo*) {
    m_pageStarts.clear();
}

} // namespace mor::logsorter
