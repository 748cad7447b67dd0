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
inline constexpr int kColumnWidths[4] = {120, 220, 80, 800};

class CSortavoView : public CListView {
public:
    CSortavoView();
    CSortavoDoc* GetDocument() const;

    void OnInitialUpdate() override;
    // The virtual list's row count; the whole view repaints.
    void SetLineCount(std::size_t count);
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

    LineFields m_strField;
    // The row m_strField holds; -1 for none.
    long long m_nFieldRow = -1;
    // First row of each printed page.
    std::vector<std::size_t> m_pageStarts;
};

} // namespace mor::logsorter
