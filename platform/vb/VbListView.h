#pragma once
// The list view of the common controls in report view: column headers with widths in twips,
// rows (list items) with an optional unique key, their sub-items, check boxes, sorting by one
// column's text in either order, and the ItemClick, ItemCheck and ColumnClick events. Indexes
// are 0-based here (the kit counts list items from 1).

#include "platform/afx/GdiObjects.h"
#include "platform/afx/ListCtrl.h"
#include "platform/afx/Wnd.h"
#include "platform/vb/VbError.h"
#include "platform/vb/VbPictureBox.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace mor::vb {

enum class VbSortOrder { Ascending = 0, Descending = 1 };
enum class VbColumnAlignment { Left = 0, Right = 1, Center = 2 };

// "Key is not unique in collection".
inline constexpr int vbErrKeyNotUnique = 35602;

class VbListView : public CWnd {
public:
    VbListView() = default;
    ~VbListView() override;

    using CWnd::Create; // the window's own creation stays callable
    BOOL Create(CWnd* parent, UINT id, const CRect& rect, bool visible = true);

    // Before Create.
    bool checkboxes = false;
    bool hideColumnHeaders = false;
    // Several rows may be selected at once.
    bool multiSelect = false;
    VbFont font;

    // Column headers; a width of 0 hides a column (a key kept out of sight).
    void AddColumn(const std::string& text, int widthTwips,
                   VbColumnAlignment alignment = VbColumnAlignment::Left);
    int ColumnCount() const { return int(m_columns.size()); }
    std::string ColumnText(int column) const;
    int ColumnWidthTwips(int column) const;
    void ClearColumns();

    // Adds a row at `index` (-1: at the end) with its text (column 0); vbErrKeyNotUnique when
    // another row has the key (keys compare without regard to case); the row's index.
    VbValue<int> AddItem(const std::string& text, const std::string& key = "", int index = -1);
    bool RemoveItem(int index);
    void ClearItems();
    int ItemCount() const { return int(m_rows.size()); }
    // Column 0 is the row's text, 1 and on its sub-items.
    std::string ItemText(int index, int column = 0) const;
    bool SetItemText(int index, int column, const std::string& text);
    std::string ItemKey(int index) const;
    // The column headers (unless hidden) and then every row, cells tab-separated.
    std::vector<std::string> RowTexts() const;
    // -1 when no row has the key.
    int IndexOfKey(const std::string& key) const;
    bool Checked(int index) const;
    bool SetChecked(int index, bool checked);
    // The selected row, -1 for none (the first of several).
    int SelectedItem() const;
    bool SelectItem(int index);
    // One row's selection, the others left as they are (in a multiSelect list).
    bool SetItemSelected(int index, bool selected);
    bool ItemSelected(int index) const;
    // No row stays selected.
    void ClearSelection();

    // Sorting: setting Sorted orders the rows by column SortKey's texts in SortOrder (without
    // regard to case; rows of equal text keep their order); the selected row stays selected.
    void SetSortKey(int column) { m_sortKey = column; }
    int SortKey() const { return m_sortKey; }
    void SetSortOrder(VbSortOrder order) { m_sortOrder = order; }
    VbSortOrder SortOrder() const { return m_sortOrder; }
    void SetSorted(bool sorted);
    bool Sorted() const { return m_sorted; }
    // What a row sorts by in a column instead of its text (a time's digits for a date text);
    // compared as it stands.
    bool SetItemSortText(int index, int column, const std::string& key);

    // The text colour of one cell (column 0 the row's own text, 1 and on its sub-items), as
    // 0x00BBGGRR like the kit's colours; none: the list's own colour. False for a cell that
    // is not there.
    bool SetItemForeColor(int index, int column, uint32_t bgr);
    std::optional<uint32_t> ItemForeColor(int index, int column) const;

    // As a person's clicks make them.
    void ClickItem(int index);
    void ClickColumn(int column);
    void ClickCheck(int index);
    void ClickRight();

    std::function<void(int index)> onItemClick;
    std::function<void(int index)> onItemCheck;
    std::function<void(int column)> onColumnClick;
    // The right button pressed on the list.
    std::function<void()> onRightButtonDown;

protected:
    BOOL OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* pResult) override;
    void OnSize(UINT nType, int cx, int cy) override;

private:
    struct Column {
        std::string text;
        int widthTwips = 0;
        VbColumnAlignment alignment = VbColumnAlignment::Left;
    };
    struct Row {
        std::string key;
        std::vector<std::string> cells;
        bool checked = false;
        // Per column; empty: the text.
        std::vector<std::string> sortTexts;
        // Per column; none: the list's own colour.
        std::vector<std::optional<uint32_t>> foreColors;
    };
    void Sort();
    // Writes every row into the list again (after a sort).
    void ShowRows();
    void ShowRow(int index);
    CListCtrl m_list;
    CFont m_font;
    std::vector<Column> m_columns;
    std::vector<Row> m_rows;
    int m_sortKey = 0;
    VbSortOrder m_sortOrder = VbSortOrder::Ascending;
    bool m_sorted = false;
};

} // namespace mor::vb
