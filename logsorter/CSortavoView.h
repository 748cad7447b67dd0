#pragma once
// The list of an open log: a virtual report list of four columns whose rows are read from the
// file when shown. Prints the listed lines as they stand in the file, with a page header.

#include "logsorter/CLogReader.h"
#include "logsorter/LogFilter.h"
#include "platform/afx/ListView.h"

#include <array>
#include <optional>
#include <string>
#include <vector>

namespace mor::logsorter {

class CSortavoDoc;

inline constexpr const char* kEmptyFileMessage = "Please close this file.  It is empty.";
// The columns' starting widths; each grows to fit its texts, and the last fills the window.
inline constexpr int kColumnWidths[4] = {120, 220, 80, 800};

class CSortavoView : public CListView {
public:
    CSortavoView();
    CSortavoDoc* GetDocument() const;

    void OnInitialUpdate() override;
    void OnSize(UINT nType, int cx, int cy) override;
    // The virtual list's row count; the whole view repaints and its columns fit the rows.
    void SetLineCount(std::size_t count);
    // Each column as wide as its title and its texts, the first three at least their starting
    // widths, the last filling the rest of the window.
    void FitColumns();
    // Rows measured at each end of the list for the columns' widths.
    static constexpr int kMeasuredRows = 1000;
    // The first and last selected rows, or nothing.
    std::optional<RowSelection> Selection() const;
    // The four shown cells of a row (empty when its line cannot be read).
    LineFields RowCells(std::size_t row);

    // Printing: a header, then the listed lines; a page holds at most 50 printed lines, and a
    // line with its continuation never parts across pages.
    BOOL OnPreparePrinting(CPrintInfo* pInfo) override;
    void OnBeginPrinting(CDC* pDC, CPrintInfo* pInfo) override;
    void OnPrint(CDC* pDC, CPrintInfo* pInfo) override;
    void OnEndPrinting(CDC* pDC, CPrintInfo* pInfo) override;

    static constexpr int kLinesPerPage = 50;
    static constexpr std::size_t kPrintWidth = 80;

    std::array<std::string, 4> m_strColumnTitle;

private:
    void OnGetDispInfo(NMHDR* pNMHDR, LRESULT* pResult);
    void OnFindItem(NMHDR* pNMHDR, LRESULT* pResult);
    void OnColumnClick(NMHDR* pNMHDR, LRESULT* pResult);

    // The widest text of each column among the rows measured.
    void MeasureTexts();

    LineFields m_strField;
    std::array<int, 4> m_nTextWidths{};
    // The row m_strField holds; -1 for none.
    long long m_nFieldRow = -1;
    // First row of each printed page.
    std::vector<std::size_t> m_pageStarts;
};

} // namespace mor::logsorter
