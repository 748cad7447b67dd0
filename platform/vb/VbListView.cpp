/*
 * Keeps columns and rows in its own vectors and mirrors them into a native report list, so content
 * can be filled in before Create and is shown by it. Changes go to the vectors first and then to
 * the list if it has a window. Selection is the exception: it lives in the native list alone, so
 * Sort has to carry it across a rebuild. Notifications from the list and the simulated clicks both
 * end in OnNotify, which updates the check state and calls the handlers.
 */
#include "platform/vb/VbListView.h"
#include "platform/base/StableSort.h"
#include "platform/vb/VbFormTemplate.h"
#include "platform/vb/VbTextMetrics.h"

#include <algorithm>
#include <cctype>

namespace mor::vb {

namespace {

constexpr UINT kListId = 1;

// The cast matters: std::tolower is undefined for a negative char, which a byte above 127 can be.
std::string Lower(std::string text) {
    for (char& c : text) {
        c = char(std::tolower(static_cast<unsigned char>(c)));
    }
    return text;
}

int FormatOf(VbColumnAlignment alignment) {
    switch (alignment) {
    case VbColumnAlignment::Right:
        return LVCFMT_RIGHT;
    case VbColumnAlignment::Center:
        return LVCFMT_CENTER;
    case VbColumnAlignment::Left:
        break;
    }
    return LVCFMT_LEFT;
}

} // namespace

// The handlers are cleared first, so a notification sent while the window is destroyed cannot
// reach an owner that may be half gone itself.
VbListView::~VbListView() {
    onItemClick = nullptr;
    onItemCheck = nullptr;
    onColumnClick = nullptr;
    if (m_hWnd) {
        DestroyWindow();
    }
}

// Reads multiSelect, hideColumnHeaders, checkboxes and font once, so they must be set before this
// call to shape the native list. Columns are inserted before the rows, since a cell beyond the
// first needs its column to show in.
BOOL VbListView::Create(CWnd* parent, UINT id, const CRect& rect, bool visible) {
    if (!CWnd::Create(nullptr, "", WS_CHILD | (visible ? WS_VISIBLE : 0), rect, parent, id)) {
        return FALSE;
    }
    const DWORD style = WS_CHILD | WS_VISIBLE | WS_BORDER | WS_TABSTOP | LVS_REPORT |
                        (multiSelect ? 0 : LVS_SINGLESEL) | LVS_SHOWSELALWAYS |
                        (hideColumnHeaders ? LVS_NOCOLUMNHEADER : 0);
    if (!m_list.Create(style, CRect(0, 0, rect.Width(), rect.Height()), this, kListId)) {
        return FALSE;
    }
    // The list uses the font without owning it, which is why it is kept in a member and not in a
    // local.
    MakeFont(font, m_font);
    m_list.SetFont(&m_font);
    m_list.SetExtendedStyle(LVS_EX_FULLROWSELECT | (checkboxes ? LVS_EX_CHECKBOXES : 0));
    for (size_t c = 0; c < m_columns.size(); ++c) {
        const Column& column = m_columns[c];
        m_list.InsertColumn(int(c), column.text, FormatOf(column.alignment),
                            TwipsToPixels(column.widthTwips));
    }
    ShowRows();
    return TRUE;
}

// A negative width is stored as 0. Widths are kept in twips and converted only for the native
// list: 1500 twips become 100 pixels.
void VbListView::AddColumn(const std::string& text, int widthTwips, VbColumnAlignment alignment) {
    m_columns.push_back({text, std::max(widthTwips, 0), alignment});
    if (m_list.GetSafeHwnd()) {
        m_list.InsertColumn(int(m_columns.size()) - 1, text, FormatOf(alignment),
                            TwipsToPixels(m_columns.back().widthTwips));
    }
}

std::string VbListView::ColumnText(int column) const {
    return column >= 0 && column < ColumnCount() ? m_columns[size_t(column)].text : "";
}

int VbListView::ColumnWidthTwips(int column) const {
    return column >= 0 && column < ColumnCount() ? m_columns[size_t(column)].widthTwips : 0;
}

void VbListView::ClearColumns() {
    if (m_list.GetSafeHwnd()) {
        // Runs from the last column down, because deleting one shifts the indexes of those after
        // it.
        for (int c = ColumnCount() - 1; c >= 0; --c) {
            m_list.DeleteColumn(c);
        }
    }
    m_columns.clear();
}

// Index -1 and an index equal to ItemCount both append. A key that matches an existing one without
// regard to case is refused before anything changes; rows with an empty key are exempt from that
// test.
VbValue<int> VbListView::AddItem(const std::string& text, const std::string& key, int index) {
    if (index < -1 || index > ItemCount()) {
        return VbValue<int>::Fail(vbErrInvalidCall);
    }
    if (!key.empty() && IndexOfKey(key) >= 0) {
        return VbValue<int>::Fail(vbErrKeyNotUnique);
    }
    const int at = index < 0 ? ItemCount() : index;
    // The row enters m_rows before the native list, because ShowRow reads its cells and check
    // state from there.
    m_rows.insert(m_rows.begin() + at, Row{key, {text}, false, {}, {}});
    if (m_list.GetSafeHwnd()) {
        m_list.InsertItem(at, text);
        ShowRow(at);
    }
    return VbValue<int>::Of(at);
}

bool VbListView::RemoveItem(int index) {
    if (index < 0 || index >= ItemCount()) {
        return false;
    }
    m_rows.erase(m_rows.begin() + index);
    if (m_list.GetSafeHwnd()) {
        m_list.DeleteItem(index);
    }
    return true;
}

void VbListView::ClearItems() {
    m_rows.clear();
    if (m_list.GetSafeHwnd()) {
        m_list.DeleteAllItems();
    }
}

std::string VbListView::ItemText(int index, int column) const {
    if (index < 0 || index >= ItemCount() || column < 0) {
        return "";
    }
    const Row& row = m_rows[size_t(index)];
    return size_t(column) < row.cells.size() ? row.cells[size_t(column)] : "";
}

// The column is not checked against ColumnCount, so text may be stored before its column exists.
// Missing cells in between are filled with empty text: column 3 on a row with one cell makes four
// cells, with 1 and 2 empty.
bool VbListView::SetItemText(int index, int column, const std::string& text) {
    if (index < 0 || index >= ItemCount() || column < 0) {
        return false;
    }
    Row& row = m_rows[size_t(index)];
    if (row.cells.size() <= size_t(column)) {
        row.cells.resize(size_t(column) + 1);
    }
    row.cells[size_t(column)] = text;
    if (m_list.GetSafeHwnd()) {
        m_list.SetItemText(index, column, text);
    }
    return true;
}

// Gives one tab-joined line per row, preceded by a line of titles unless the headers are hidden.
// Rows are padded or cut to the column count; with no columns the first cell is still given.
std::vector<std::string> VbListView::RowTexts() const {
    std::vector<std::string> rows;
    const auto join = [](const std::vector<std::string>& cells) {
        std::string line;
        for (size_t c = 0; c < cells.size(); ++c) {
            line += (c == 0 ? "" : "\t") + cells[c];
        }
        return line;
    };
    if (!hideColumnHeaders) {
        std::vector<std::string> titles;
        for (const Column& column : m_columns) {
            titles.push_back(column.text);
        }
        rows.push_back(join(titles));
    }
    for (int i = 0; i < ItemCount(); ++i) {
        std::vector<std::string> cells;
        for (int c = 0; c < std::max(ColumnCount(), 1); ++c) {
            cells.push_back(ItemText(i, c));
        }
        rows.push_back(join(cells));
    }
    return rows;
}

std::string VbListView::ItemKey(int index) const {
    return index >= 0 && index < ItemCount() ? m_rows[size_t(index)].key : "";
}

// An empty key never matches, so asking for one gives -1 even when rows without keys exist.
int VbListView::IndexOfKey(const std::string& key) const {
    const std::string wanted = Lower(key);
    for (size_t i = 0; i < m_rows.size(); ++i) {
        if (!m_rows[i].key.empty() && Lower(m_rows[i].key) == wanted) {
            return int(i);
        }
    }
    return -1;
}

bool VbListView::Checked(int index) const {
    return index >= 0 && index < ItemCount() && m_rows[size_t(index)].checked;
}

// The state is remembered even when the list shows no check boxes; Checked reads it from the row
// and not from the native list.
bool VbListView::SetChecked(int index, bool checked) {
    if (index < 0 || index >= ItemCount()) {
        return false;
    }
    m_rows[size_t(index)].checked = checked;
    if (m_list.GetSafeHwnd() && checkboxes) {
        m_list.SetCheck(index, checked);
    }
    return true;
}

int VbListView::SelectedItem() const {
    // The search starts before the first row, so with several rows selected the lowest one is
    // returned.
    return m_list.GetSafeHwnd() ? m_list.GetNextItem(-1, LVNI_SELECTED) : -1;
}

// Changes the state of this row alone, so in a multiSelect list the other selected rows stay
// selected; ClearSelection must come first to leave just one. It also takes the focus and scrolls
// the row fully into view.
bool VbListView::SelectItem(int index) {
    if (!m_list.GetSafeHwnd() || index < 0 || index >= ItemCount()) {
        return false;
    }
    m_list.SetItemState(index, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
    m_list.EnsureVisible(index, FALSE);
    return true;
}

bool VbListView::SetItemSelected(int index, bool selected) {
    if (!m_list.GetSafeHwnd() || index < 0 || index >= ItemCount()) {
        return false;
    }
    // The mask holds the selected bit alone, so the focus stays where it is.
    m_list.SetItemState(index, selected ? LVIS_SELECTED : 0, LVIS_SELECTED);
    return true;
}

bool VbListView::ItemSelected(int index) const {
    return m_list.GetSafeHwnd() && index >= 0 && index < ItemCount() &&
           (m_list.GetItemState(index, LVIS_SELECTED) & LVIS_SELECTED) != 0;
}

void VbListView::ClearSelection() {
    for (int i = 0; i < ItemCount(); ++i) {
        SetItemSelected(i, false);
    }
}

void VbListView::SetSorted(bool sorted) {
    m_sorted = sorted;
    if (m_sorted) {
        Sort();
    }
}

// In a sorted list the rows are rearranged at once, so an index the caller holds may name another
// row after this returns. To give keys to many rows by index, set them before turning sorting on.
bool VbListView::SetItemSortText(int index, int column, const std::string& key) {
    if (index < 0 || index >= ItemCount() || column < 0) {
        return false;
    }
    auto& keys = m_rows[size_t(index)].sortTexts;
    if (keys.size() <= size_t(column)) {
        keys.resize(size_t(column) + 1);
    }
    keys[size_t(column)] = key;
    if (m_sorted) {
        Sort();
    }
    return true;
}

void VbListView::ClickRight() {
    if (onRightButtonDown) {
        onRightButtonDown();
    }
}

// Sorts a list of old row numbers, moves the rows into that order, rebuilds the native list and
// puts the selection back. The selection has to be read first, since the rebuild deletes the
// native items that hold it.
void VbListView::Sort() {
    const int selected = SelectedItem();
    // Every selected row of a multiSelect list stays selected where it goes.
    std::vector<bool> wasSelected(m_rows.size(), false);
    for (size_t i = 0; multiSelect && i < m_rows.size(); ++i) {
        wasSelected[i] = ItemSelected(int(i));
    }
    // After sorting, order[i] is the old index of the row that goes to place i: rows C, A, B give
    // 1, 2, 0.
    std::vector<size_t> order(m_rows.size());
    for (size_t i = 0; i < order.size(); ++i) {
        order[i] = i;
    }
    std::vector<std::string> texts(m_rows.size());
    for (size_t i = 0; i < m_rows.size(); ++i) {
        const auto& keys = m_rows[i].sortTexts;
        const size_t column = size_t(std::max(m_sortKey, 0));
        // A row's sort text wins over its cell and is compared as it stands, while cell text is
        // compared in lower case. Both compare as text, so cells "10" and "9" sort with "10"
        // first; sort texts "10" and "09" put the 9 first.
        texts[i] = column < keys.size() && !keys[column].empty()
                       ? keys[column]
                       : Lower(ItemText(int(i), m_sortKey));
    }
    const bool descending = m_sortOrder == VbSortOrder::Descending;
    mor::StableSort(order, [&](size_t a, size_t b) {
        // Descending swaps the operands and does not negate the result: equal texts must compare
        // false both ways, or the order would be invalid and ties would lose their places.
        return descending ? texts[b] < texts[a] : texts[a] < texts[b];
    });
    std::vector<Row> sorted;
    sorted.reserve(m_rows.size());
    int newSelected = -1;
    for (size_t i = 0; i < order.size(); ++i) {
        if (int(order[i]) == selected) {
            newSelected = int(i);
        }
        // Each old index occurs once in order, so no row is moved from twice. The texts were
        // gathered earlier because a moved row no longer holds its cells.
        sorted.push_back(std::move(m_rows[order[i]]));
    }
    m_rows = std::move(sorted);
    ShowRows();
    for (size_t i = 0; multiSelect && i < order.size(); ++i) {
        if (wasSelected[order[i]]) {
            SetItemSelected(int(i), true);
        }
    }
    // Done last, so the row that was the lowest selected one before the sort gets the focus and is
    // scrolled into view.
    if (newSelected >= 0) {
        SelectItem(newSelected);
    }
}

void VbListView::ShowRows() {
    if (!m_list.GetSafeHwnd()) {
        return;
    }
    m_list.DeleteAllItems();
    for (int i = 0; i < ItemCount(); ++i) {
        m_list.InsertItem(i, ItemText(i, 0));
        ShowRow(i);
    }
}

// The native item must already exist at this index, as this fills in cells, check and colours but
// inserts nothing. A cell without a colour of its own gets CLR_DEFAULT, the list's normal text
// colour.
void VbListView::ShowRow(int index) {
    const Row& row = m_rows[size_t(index)];
    for (size_t c = 0; c < row.cells.size(); ++c) {
        m_list.SetItemText(index, int(c), row.cells[c]);
    }
    if (checkboxes) {
        m_list.SetCheck(index, row.checked);
    }
    for (size_t c = 0; c < row.foreColors.size(); ++c) {
        m_list.SetItemTextColor(index, int(c), row.foreColors[c].value_or(CLR_DEFAULT));
    }
}

bool VbListView::SetItemForeColor(int index, int column, uint32_t bgr) {
    if (index < 0 || index >= ItemCount() || column < 0 || column >= std::max(ColumnCount(), 1)) {
        return false;
    }
    Row& row = m_rows[size_t(index)];
    if (row.foreColors.size() <= size_t(column)) {
        row.foreColors.resize(size_t(column) + 1);
    }
    // Dropping the top byte keeps a stored colour from equalling CLR_DEFAULT: 0xFF000000 is stored
    // as 0, plain black.
    row.foreColors[size_t(column)] = bgr & 0xFFFFFF;
    if (m_list.GetSafeHwnd()) {
        ShowRow(index);
    }
    return true;
}

std::optional<uint32_t> VbListView::ItemForeColor(int index, int column) const {
    if (index < 0 || index >= ItemCount() || column < 0) {
        return std::nullopt;
    }
    const Row& row = m_rows[size_t(index)];
    return size_t(column) < row.foreColors.size() ? row.foreColors[size_t(column)] : std::nullopt;
}

// The row is selected before the notification, so a click handler that asks for SelectedItem finds
// it, as after a real click.
void VbListView::ClickItem(int index) {
    if (index < 0 || index >= ItemCount()) {
        return;
    }
    SelectItem(index);
    NMLISTVIEW nm;
    nm.hdr.code = NM_CLICK;
    nm.iItem = index;
    LRESULT result = 0;
    OnNotify(kListId, reinterpret_cast<LPARAM>(&nm.hdr), &result);
}

void VbListView::ClickColumn(int column) {
    NMLISTVIEW nm;
    nm.hdr.code = LVN_COLUMNCLICK;
    nm.iSubItem = column;
    LRESULT result = 0;
    OnNotify(kListId, reinterpret_cast<LPARAM>(&nm.hdr), &result);
}

// Changes the native box and then reports it as the list would; the row's own state is left to
// OnNotify, which takes it from uNewState. State image 1 is the empty box and 2 the ticked one.
void VbListView::ClickCheck(int index) {
    if (index < 0 || index >= ItemCount() || !checkboxes) {
        return;
    }
    const bool checked = !m_rows[size_t(index)].checked;
    m_list.SetCheck(index, checked);
    NMLISTVIEW nm;
    nm.hdr.code = LVN_ITEMCHANGED;
    nm.iItem = index;
    nm.uNewState = INDEXTOSTATEIMAGEMASK(checked ? 2 : 1);
    nm.uOldState = INDEXTOSTATEIMAGEMASK(checked ? 1 : 2);
    nm.uChanged = 0x8;
    LRESULT result = 0;
    OnNotify(kListId, reinterpret_cast<LPARAM>(&nm.hdr), &result);
}

BOOL VbListView::OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* pResult) {
    auto* header = reinterpret_cast<NMHDR*>(lParam);
    if (!header) {
        return CWnd::OnNotify(wParam, lParam, pResult);
    }
    // NMHDR is the first member of NMLISTVIEW, so both pointers share an address. The item fields
    // are read just for the codes below that carry them.
    auto* nm = reinterpret_cast<NMLISTVIEW*>(lParam);
    switch (header->code) {
    case NM_CLICK:
        // A click beside the rows arrives with item -1 and raises nothing.
        if (nm->iItem >= 0 && nm->iItem < ItemCount() && onItemClick) {
            onItemClick(nm->iItem);
        }
        return TRUE;
    case NM_RCLICK:
        if (onRightButtonDown) {
            onRightButtonDown();
        }
        return TRUE;
    case LVN_COLUMNCLICK:
        if (onColumnClick) {
            onColumnClick(nm->iSubItem);
        }
        return TRUE;
    case LVN_ITEMCHANGED:
        // The same code also reports selection and focus changes; those carry no state image bits
        // and are passed over. For a check, 0x2000 in those bits means ticked and 0x1000 empty.
        // The row is updated before the handler runs, so Checked gives the new state there.
        if ((nm->uNewState & LVIS_STATEIMAGEMASK) != 0 && nm->iItem >= 0 &&
            nm->iItem < ItemCount()) {
            m_rows[size_t(nm->iItem)].checked =
                (nm->uNewState & LVIS_STATEIMAGEMASK) == INDEXTOSTATEIMAGEMASK(2);
            if (onItemCheck) {
                onItemCheck(nm->iItem);
            }
        }
        return TRUE;
    default:
        return CWnd::OnNotify(wParam, lParam, pResult);
    }
}

void VbListView::OnSize(UINT nType, int cx, int cy) {
    CWnd::OnSize(nType, cx, cy);
    // A size message can arrive while the outer window is being created, before the inner list
    // exists.
    if (m_list.GetSafeHwnd()) {
        m_list.MoveWindow(0, 0, cx, cy);
    }
}

} // namespace mor::vb
