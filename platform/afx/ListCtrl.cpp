/*
 * Runs report-style lists on Qt widgets of two kinds: a QTreeWidget that holds its rows, and,
 * under LVS_OWNERDATA, a QTreeView over a model that knows only a row count and asks the parent
 * for each cell's text. Qt signals are turned into LVN_ and NM_ notifications to the parent, and
 * CListCtrl methods find out which kind they stand on before they act. Per-list settings live in
 * "morAfx" properties of the tree, and per-row state in user roles of column 0. The tree's signals
 * also fire for changes made by code, so methods that change rows block them to keep such changes
 * from passing for a person's.
 */
#include "platform/afx/ListCtrl.h"

#include "platform/afx/PaintScope.h"
#include "platform/afx/qt/Controls.h"

#include <QAbstractTableModel>
#include <QFontMetricsF>
#include <QHeaderView>
#include <QStyledItemDelegate>
#include <QTreeWidget>

#include <algorithm>
#include <array>
#include <cmath>
#include <utility>
#include <vector>

using namespace mor::afx;

namespace {

// What a row's check box last showed, to tell a check from a label edit.
constexpr int kCheckedRole = Qt::UserRole + 2;

// Stores the state in kCheckedRole beside the box itself, so the itemChanged handler later sees
// the two differ only after a click. Each of these calls can raise itemChanged on an item already
// in a tree: callers block the tree's signals or pass an item not yet inserted.
void MakeCheckable(QTreeWidgetItem* item, bool checked) {
    item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
    item->setData(0, kCheckedRole, checked);
    item->setCheckState(0, checked ? Qt::Checked : Qt::Unchecked);
}

// Takes a null tree and any index, giving null for both a missing tree and a row out of range, so
// callers test one pointer for either.
QTreeWidgetItem* Item(QTreeWidget* t, int index) {
    return t && index >= 0 && index < t->topLevelItemCount() ? t->topLevelItem(index) : nullptr;
}

// The rows of a virtual list: a count, the column titles, and cells asked of the parent.
class VirtualListModel : public QAbstractTableModel {
public:
    explicit VirtualListModel(QWidget* view) : QAbstractTableModel(view), m_view(view) {}
    int rowCount(const QModelIndex& parent = QModelIndex()) const override {
        // A valid parent means a cell, and cells have no children: the model is a flat table.
        return parent.isValid() ? 0 : m_rows;
    }
    int columnCount(const QModelIndex& parent = QModelIndex()) const override {
        return parent.isValid() ? 0 : static_cast<int>(m_titles.size());
    }
    QVariant data(const QModelIndex& index, int role) const override {
        if (role != Qt::DisplayRole || !index.isValid()) {
            return QVariant();
        }
        // Nothing is cached: each request for a cell's text becomes a notification to the parent,
        // so its handler runs often and should be quick.
        return ToQt(CellText(index.row(), index.column()));
    }
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override {
        if (orientation == Qt::Horizontal && role == Qt::DisplayRole && section >= 0 &&
            section < m_titles.size()) {
            return m_titles[section];
        }
        return QVariant();
    }
    // The parent writes its answer into the buffer before NotifyParent returns. The buffer starts
    // zeroed, so a cell the parent doesn't answer for reads as an empty string.
    std::string CellText(int row, int column) const {
        std::array<char, 1024> buffer{};
        NMLVDISPINFO info;
        info.hdr.code = LVN_GETDISPINFO;
        info.iItem = row;
        info.iSubItem = column;
        info.mask = LVIF_TEXT;
        info.pszBuffer = buffer.data();
        info.cchTextMax = static_cast<int>(buffer.size());
        // Asked for what the list shows, mostly while it paints: the answer opens no box.
        const PaintScope painting;
        NotifyParent(m_view, &info.hdr);
        // A parent that fills all 1024 bytes leaves no terminator; this one ends the text at 1023
        // bytes and keeps the read below inside the buffer.
        buffer.back() = '\0';
        return std::string(buffer.data());
    }
    // Growing with keepShown adds rows at the end and leaves selection and scroll position alone:
    // from 100 to 150 rows it inserts 100 to 149. With keepShown and an equal count nothing
    // happens at all. Any other call resets the model.
    void SetRows(int rows, bool keepShown) {
        if (keepShown && rows >= m_rows) {
            if (rows > m_rows) {
                beginInsertRows(QModelIndex(), m_rows, rows - 1);
                m_rows = rows;
                endInsertRows();
            }
            return;
        }
        // A reset makes the view drop its selection and current row and ask for the shown cells
        // again. A negative count ends here as well, since m_rows is never below zero, and becomes
        // an empty list.
        beginResetModel();
        m_rows = std::max(0, rows);
        endResetModel();
    }
    int InsertTitle(int at, const QString& title) {
        // Clamped before the insert is announced, because the view must be told the very position
        // used; the caller gets it back to set the width of the right column.
        at = std::clamp(at, 0, static_cast<int>(m_titles.size()));
        beginInsertColumns(QModelIndex(), at, at);
        m_titles.insert(at, title);
        endInsertColumns();
        return at;
    }
    // Read directly by CListCtrl but changed only in SetRows, which tells the view of the change.
    // A direct write would leave the view with a stale count.
    int m_rows = 0;

private:
    QWidget* m_view;
    QStringList m_titles;
};

// QTreeWidget is itself a QTreeView, so the widget's type can't tell the two kinds apart; the type
// of its model does. Gives null for a list that holds its own rows.
QTreeView* VirtualView(const CWnd* wnd) {
    auto* v = As<QTreeView>(wnd);
    return v && dynamic_cast<VirtualListModel*>(v->model()) ? v : nullptr;
}

VirtualListModel* VirtualModel(const CWnd* wnd) {
    QTreeView* v = VirtualView(wnd);
    return v ? static_cast<VirtualListModel*>(v->model()) : nullptr;
}

bool RowSelected(QTreeView* v, int row) {
    return v->selectionModel()->isRowSelected(row, QModelIndex());
}

QWidget* MakeVirtualListView(const DialogControl& c, QWidget* parentWidget) {
    auto* v = new QTreeView(parentWidget);
    v->setRootIsDecorated(false);
    // Lets the view take one row's height for all of them instead of measuring each, which would
    // ask the parent for the text of every row.
    v->setUniformRowHeights(true);
    v->setItemsExpandable(false);
    v->setSortingEnabled(false);
    v->setEditTriggers(QAbstractItemView::NoEditTriggers);
    v->setSelectionBehavior(QAbstractItemView::SelectRows);
    v->setSelectionMode((c.style & LVS_SINGLESEL) ? QAbstractItemView::SingleSelection
                                                  : QAbstractItemView::ExtendedSelection);
    v->setModel(new VirtualListModel(v));
    v->setHeaderHidden((c.style & LVS_NOCOLUMNHEADER) != 0);
    // A person's click on a row, as the parent hears it from a list that holds its rows.
    QObject::connect(v, &QTreeView::clicked, v, [v](const QModelIndex& index) {
        NMLISTVIEW nm;
        nm.hdr.code = NM_CLICK;
        nm.iItem = index.row();
        nm.iSubItem = index.column();
        NotifyParent(v, &nm.hdr);
    });
    QObject::connect(v->header(), &QHeaderView::sectionClicked, v, [v](int col) {
        NMLISTVIEW nm;
        nm.hdr.code = LVN_COLUMNCLICK;
        nm.iSubItem = col;
        NotifyParent(v, &nm.hdr);
    });
    return v;
}

} // namespace

namespace {

// Tells the parent of a click on an item.
void NotifyItem(QTreeWidget* t, UINT code, QTreeWidgetItem* item, int col) {
    NMLISTVIEW nm;
    nm.hdr.code = code;
    // The row number is looked up at each click, as inserts and deletions shift the rows and items
    // don't carry their index.
    nm.iItem = t->indexOfTopLevelItem(item);
    nm.iSubItem = col;
    NotifyParent(t, &nm.hdr);
}

// A label's editor keeps within the code page the text is held in, as every edit does.
class LabelDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                          const QModelIndex& index) const override {
        QWidget* editor = QStyledItemDelegate::createEditor(parent, option, index);
        KeepEditorWithinCodePage(editor);
        return editor;
    }
};

// Picks the kind of list for good: LVS_OWNERDATA can't be changed later, as it decides which
// widget is built. The handlers connected here are the only source of this tree's notifications,
// apart from the one EndLabelEdit sends.
QWidget* MakeListView(const DialogControl& c, QWidget* parentWidget, CWnd*, CWnd*) {
    if (c.style & LVS_OWNERDATA) {
        return MakeVirtualListView(c, parentWidget);
    }
    auto* t = new QTreeWidget(parentWidget);
    t->setRootIsDecorated(false);
    // The tree has one column even before the first InsertColumn. The "morAfxColumns" property
    // counts the inserted ones, so at this point it reads 0 while the tree reports 1.
    t->setColumnCount(1);
    t->setHeaderHidden((c.style & LVS_NOCOLUMNHEADER) != 0);
    t->setSelectionMode((c.style & LVS_SINGLESEL) ? QAbstractItemView::SingleSelection
                                                  : QAbstractItemView::ExtendedSelection);
    // The edit triggers alone don't make a row editable: InsertItem reads this property to set
    // each item's flag, and EditLabel reads it to refuse lists without the style.
    t->setProperty("morAfxEditLabels", (c.style & LVS_EDITLABELS) != 0);
    t->setEditTriggers((c.style & LVS_EDITLABELS)
                           ? QAbstractItemView::SelectedClicked | QAbstractItemView::EditKeyPressed
                           : QAbstractItemView::NoEditTriggers);
    if (c.style & LVS_EDITLABELS) {
        t->setItemDelegate(new LabelDelegate(t));
    }
    QObject::connect(t, &QTreeWidget::itemSelectionChanged, t, [t] {
        NMLISTVIEW nm;
        nm.hdr.code = LVN_ITEMCHANGED;
        // One notice covers a whole change of selection, however many rows it touched, and names
        // the current row or -1. A parent that needs the exact rows walks them with GetNextItem.
        nm.iItem = t->currentItem() ? t->indexOfTopLevelItem(t->currentItem()) : -1;
        nm.uNewState = LVIS_SELECTED;
        nm.uChanged = 0x8; // LVIF_STATE
        NotifyParent(t, &nm.hdr);
    });
    QObject::connect(t, &QTreeWidget::itemClicked, t,
                     [t](QTreeWidgetItem* item, int col) { NotifyItem(t, NM_CLICK, item, col); });
    if (!(c.style & LVS_NOSORTHEADER)) {
        t->header()->setSectionsClickable(true);
        QObject::connect(t->header(), &QHeaderView::sectionClicked, t, [t](int col) {
            NMLISTVIEW nm;
            nm.hdr.code = LVN_COLUMNCLICK;
            nm.iSubItem = col;
            NotifyParent(t, &nm.hdr);
        });
    }
    QObject::connect(t, &QTreeWidget::itemDoubleClicked, t,
                     [t](QTreeWidgetItem* item, int col) { NotifyItem(t, NM_DBLCLK, item, col); });
    QObject::connect(t, &QTreeWidget::itemChanged, t, [t](QTreeWidgetItem* item, int col) {
        if (col != 0) {
            return;
        }
        // A check box a person changed, not a label.
        if ((item->flags() & Qt::ItemIsUserCheckable) &&
            item->data(0, kCheckedRole).toBool() != (item->checkState(0) == Qt::Checked)) {
            const bool checked = item->checkState(0) == Qt::Checked;
            // Stored before the parent is told: if the parent answers by calling SetCheck, a later
            // store would overwrite the role with the old state, and box and role would disagree.
            item->setData(0, kCheckedRole, checked);
            NMLISTVIEW nm;
            nm.hdr.code = LVN_ITEMCHANGED;
            nm.iItem = t->indexOfTopLevelItem(item);
            // State image 2 is a checked box and 1 an unchecked one. Checking a row sends 2 as the
            // new state and 1 as the old.
            nm.uNewState = INDEXTOSTATEIMAGEMASK(checked ? 2 : 1);
            nm.uOldState = INDEXTOSTATEIMAGEMASK(checked ? 1 : 2);
            nm.uChanged = 0x8; // LVIF_STATE
            NotifyParent(t, &nm.hdr);
            return;
        }
        if (!(item->flags() & Qt::ItemIsEditable)) {
            return;
        }
        CListCtrl* list = dynamic_cast<CListCtrl*>(WndFromWidget(t));
        if (list) {
            QString typed = item->text(0);
            // The last accepted label is put back first, and the typed one goes through the
            // parent. Renaming "Alpha" to "Beta" shows "Alpha" while the parent is asked; "Beta"
            // returns only if EndLabelEdit gets a nonzero answer.
            QString before = item->data(0, Qt::UserRole + 1).toString();
            // Without this, restoring the text would raise itemChanged and enter this handler
            // again. It holds until EndLabelEdit is done, so its SetItemText doesn't come back
            // here either.
            QSignalBlocker block(t);
            item->setText(0, before);
            list->EndLabelEdit(t->indexOfTopLevelItem(item), FromQt(typed));
        }
    });
    return t;
}

} // namespace

// Shared by dialog templates, through ListView, and by CListCtrl::Create, so a list made either
// way names the same widget maker and wrapper.
const ControlKind mor::afx::kListViewKind{"ListView", &MakeListView, &MakeWrapper<CListCtrl>};

DialogControl ListView(UINT id, ControlRect rect, DWORD style) {
    return MakeDialogControl(kListViewKind, id, "", rect, style);
}

BOOL CListCtrl::Create(DWORD style, const CRect& rect, CWnd* pParent, UINT nID) {
    return CreateOwnedControl(this, kListViewKind, "", style, rect, pParent, nID);
}

// Returns the position really used, or -1 if there is no list widget. A position past the end
// appends: 99 in a list of two columns gives 2. A negative width leaves the column as wide as the
// view made it.
int CListCtrl::InsertColumn(int nCol, const std::string& heading, int nFormat, int nWidth, int) {
    if (VirtualListModel* model = VirtualModel(this)) {
        int at = model->InsertTitle(nCol, ToQt(heading));
        if (nWidth >= 0) {
            VirtualView(this)->setColumnWidth(at, nWidth);
        }
        return at;
    }
    auto* t = As<QTreeWidget>(this);
    if (!t) {
        return -1;
    }
    QStringList labels;
    // Counted from the property and not from the tree, whose first column exists before anyone
    // inserts it; otherwise the first heading would land beside a column nobody asked for.
    int count = t->headerItem() && t->property("morAfxColumns").toInt() > 0
                    ? t->property("morAfxColumns").toInt()
                    : 0;
    for (int i = 0; i < count; ++i) {
        labels << t->headerItem()->text(i);
    }
    int at = std::clamp(nCol, 0, count);
    labels.insert(at, ToQt(heading));
    t->setColumnCount(static_cast<int>(labels.size()));
    t->setHeaderLabels(labels);
    t->setProperty("morAfxColumns", static_cast<int>(labels.size()));
    Qt::Alignment align = nFormat == LVCFMT_RIGHT    ? Qt::AlignRight
                          : nFormat == LVCFMT_CENTER ? Qt::AlignHCenter
                                                     : Qt::AlignLeft;
    t->headerItem()->setTextAlignment(at, align | Qt::AlignVCenter);
    if (nWidth >= 0) {
        t->setColumnWidth(at, nWidth);
    }
    return at;
}

BOOL CListCtrl::DeleteColumn(int nCol) {
    auto* t = As<QTreeWidget>(this);
    int count = t ? t->property("morAfxColumns").toInt() : 0;
    if (!t || nCol < 0 || nCol >= count) {
        return FALSE;
    }
    QStringList labels;
    for (int i = 0; i < count; ++i) {
        if (i != nCol) {
            labels << t->headerItem()->text(i);
        }
    }
    for (int r = 0; r < t->topLevelItemCount(); ++r) {
        QTreeWidgetItem* item = t->topLevelItem(r);
        // Moves the texts after the deleted column one place left, in rising order so that each is
        // read before it is overwritten. Deleting column 1 of four copies 2 to 1, then 3 to 2.
        for (int c = nCol; c + 1 < count; ++c) {
            item->setText(c, item->text(c + 1));
        }
    }
    // The tree keeps at least one column, while the property below may fall to 0; the next
    // InsertColumn then starts afresh from position 0.
    t->setColumnCount(std::max(1, static_cast<int>(labels.size())));
    t->setHeaderLabels(labels);
    t->setProperty("morAfxColumns", static_cast<int>(labels.size()));
    return TRUE;
}

// Serves both kinds of list, since QTreeWidget derives from QTreeView. The header's own section
// count sets the range of valid columns.
BOOL CListCtrl::SetColumnWidth(int nCol, int cx) {
    auto* t = As<QTreeView>(this);
    if (!t || nCol < 0 || nCol >= t->header()->count()) {
        return FALSE;
    }
    if (cx == LVSCW_AUTOSIZE_USEHEADER) {
        cx = t->header()->sectionSizeHint(nCol);
        if (nCol == t->header()->count() - 1) {
            int others = 0;
            for (int i = 0; i < nCol; ++i) {
                others += t->header()->sectionSize(i);
            }
            // The last column takes the room the others leave, but no less than its title needs.
            // With a viewport of 500 and other columns of 120 and 80, it becomes 300 wide.
            cx = std::max(cx, t->viewport()->width() - others);
        }
    }
    t->setColumnWidth(nCol, std::max(cx, 0));
    return TRUE;
}

int CListCtrl::GetStringWidth(const std::string& text) const {
    const QWidget* w = WindowWidget(this);
    return w ? w->fontMetrics().horizontalAdvance(ToQt(text)) : 0;
}

int CListCtrl::GetWidestStringWidth(const std::vector<std::string>& texts) const {
    const QWidget* w = WindowWidget(this);
    if (!w) {
        return 0;
    }
    // Shaping a text whole costs microseconds; a sum of its characters' advances (each taken
    // once) does not, and differs from it only where a pair is kerned.
    const QFontMetricsF metrics(w->font());
    std::array<qreal, 256> advances;
    // -1 marks a character not measured yet; 0 wouldn't do, as a character may truly have no
    // advance.
    advances.fill(-1);
    qreal widest = 0;
    for (const std::string& text : texts) {
        qreal width = 0;
        for (const char c : text) {
            const auto byte = static_cast<unsigned char>(c);
            // Controls are drawn as the shaping decides: such a text is measured whole.
            if (byte < 0x20 || (byte >= 0x7F && byte < 0xA0)) {
                // Replaces the sum gathered so far, as the whole text is measured here, and so the
                // loop over its characters ends.
                width = metrics.horizontalAdvance(ToQt(text));
                break;
            }
            if (advances[byte] < 0) {
                advances[byte] = metrics.horizontalAdvance(QChar(byte));
            }
            width += advances[byte];
        }
        widest = std::max(widest, width);
    }
    // Advances are fractions of a pixel, so the total is rounded up: 41.2 gives 42, where 41 would
    // be a little too narrow.
    return static_cast<int>(std::ceil(widest));
}

int CListCtrl::GetColumnWidth(int nCol) const {
    auto* t = As<QTreeView>(this);
    return t && nCol >= 0 && nCol < t->header()->count() ? t->columnWidth(nCol) : 0;
}

// A row number past the end appends and a negative one inserts at the top; the return value is the
// row used. A virtual list has no items to insert, so it gets -1.
int CListCtrl::InsertItem(int nItem, const std::string& text) {
    auto* t = As<QTreeWidget>(this);
    if (!t) {
        return -1;
    }
    int at = std::clamp(nItem, 0, t->topLevelItemCount());
    auto* item = new QTreeWidgetItem();
    item->setText(0, ToQt(text));
    // The accepted label is kept beside the shown text, because by the time itemChanged arrives an
    // editor has already replaced the text.
    item->setData(0, Qt::UserRole + 1, ToQt(text));
    if (t->property("morAfxEditLabels").toBool()) {
        item->setFlags(item->flags() | Qt::ItemIsEditable);
    }
    if (t->property("morAfxExStyle").toUInt() & LVS_EX_CHECKBOXES) {
        MakeCheckable(item, false);
    }
    // Blocks only what the tree widget itself emits. The model behind it still tells the view of
    // the new row, so the list repaints as usual.
    QSignalBlocker block(t);
    t->insertTopLevelItem(at, item);
    return at;
}

BOOL CListCtrl::SetItemTextColor(int nItem, int nSubItem, COLORREF color) {
    auto* t = As<QTreeWidget>(this);
    QTreeWidgetItem* item = Item(t, nItem);
    if (!item || nSubItem < 0 || nSubItem >= t->columnCount()) {
        return FALSE;
    }
    // A COLORREF holds red in its lowest byte: 0x00FF8000 is red 0, green 128, blue 255.
    // CLR_DEFAULT stores an empty brush, which GetItemTextColor recognises by its NoBrush style
    // and returns as CLR_DEFAULT again.
    item->setForeground(nSubItem, color == CLR_DEFAULT
                                      ? QBrush()
                                      : QBrush(QColor(int(color & 0xFF), int((color >> 8) & 0xFF),
                                                      int((color >> 16) & 0xFF))));
    return TRUE;
}

COLORREF CListCtrl::GetItemTextColor(int nItem, int nSubItem) const {
    auto* t = As<QTreeWidget>(this);
    QTreeWidgetItem* item = Item(t, nItem);
    if (!item || nSubItem < 0 || nSubItem >= t->columnCount() ||
        item->foreground(nSubItem).style() == Qt::NoBrush) {
        return CLR_DEFAULT;
    }
    const QColor c = item->foreground(nSubItem).color();
    return RGB(c.red(), c.green(), c.blue());
}

BOOL CListCtrl::SetItemText(int nItem, int nSubItem, const std::string& text) {
    auto* t = As<QTreeWidget>(this);
    QTreeWidgetItem* item = Item(t, nItem);
    if (!item || nSubItem < 0) {
        return FALSE;
    }
    QSignalBlocker block(t);
    item->setText(nSubItem, ToQt(text));
    // Column 0 is the label, so its accepted copy must follow; otherwise the next edit by a person
    // would first put back an outdated text.
    if (nSubItem == 0) {
        item->setData(0, Qt::UserRole + 1, ToQt(text));
    }
    return TRUE;
}

std::string CListCtrl::GetItemText(int nItem, int nSubItem) const {
    if (VirtualListModel* model = VirtualModel(this)) {
        return nItem >= 0 && nItem < model->m_rows ? model->CellText(nItem, nSubItem)
                                                   : std::string();
    }
    QTreeWidgetItem* item = Item(As<QTreeWidget>(this), nItem);
    return item ? FromQt(item->text(nSubItem)) : std::string();
}

BOOL CListCtrl::DeleteItem(int nItem) {
    auto* t = As<QTreeWidget>(this);
    if (!Item(t, nItem)) {
        return FALSE;
    }
    QSignalBlocker block(t);
    // takeTopLevelItem hands the item over to the caller, who must delete it. Removing a selected
    // row changes the selection, and the blocker keeps that from reaching the parent.
    delete t->takeTopLevelItem(nItem);
    return TRUE;
}

BOOL CListCtrl::DeleteAllItems() {
    if (VirtualListModel* model = VirtualModel(this)) {
        model->SetRows(0, false);
        return TRUE;
    }
    auto* t = As<QTreeWidget>(this);
    if (!t) {
        return FALSE;
    }
    QSignalBlocker block(t);
    t->clear();
    return TRUE;
}

// Always resets a virtual list, even when the count stays the same, so the selection is lost and
// the shown cells are asked for anew.
BOOL CListCtrl::SetItemCount(int nItems) {
    return SetItemCountEx(nItems, 0);
}

BOOL CListCtrl::SetItemCountEx(int nItems, DWORD dwFlags) {
    VirtualListModel* model = VirtualModel(this);
    if (!model) {
        return FALSE;
    }
    model->SetRows(nItems, (dwFlags & LVSICF_NOINVALIDATEALL) != 0);
    return TRUE;
}

int CListCtrl::GetItemCount() const {
    if (VirtualListModel* model = VirtualModel(this)) {
        return model->m_rows;
    }
    auto* t = As<QTreeWidget>(this);
    return t ? t->topLevelItemCount() : 0;
}

// The search starts after nItem, so -1 begins at the first row, and passing each result back in
// walks them all until -1 comes back.
int CListCtrl::GetNextItem(int nItem, int nFlags) const {
    if (QTreeView* v = VirtualView(this)) {
        const int rows = VirtualModel(this)->m_rows;
        const int from = std::max(0, nItem + 1);
        if (!(nFlags & LVNI_SELECTED)) {
            return from < rows ? from : -1;
        }
        // Only the selection's spans are looked at: a virtual list may hold millions of rows.
        std::vector<std::pair<int, int>> spans;
        for (const QItemSelectionRange& range : v->selectionModel()->selection()) {
            if (!range.parent().isValid() && range.bottom() >= from) {
                // Cuts each span to the rows still of interest: with from at 5, a span of 2 to 9
                // becomes 5 to 9.
                spans.emplace_back(std::max(range.top(), from), std::min(range.bottom(), rows - 1));
            }
        }
        // Spans aren't kept in row order: row 8 may have been selected before row 3. Sorting makes
        // the first hit the lowest row.
        std::sort(spans.begin(), spans.end());
        for (const auto& [top, bottom] : spans) {
            for (int i = top; i <= bottom; ++i) {
                if (RowSelected(v, i)) {
                    return i;
                }
            }
        }
        return -1;
    }
    auto* t = As<QTreeWidget>(this);
    if (!t) {
        return -1;
    }
    for (int i = nItem + 1; i < t->topLevelItemCount(); ++i) {
        if (!(nFlags & LVNI_SELECTED) || t->topLevelItem(i)->isSelected()) {
            return i;
        }
    }
    return -1;
}

BOOL CListCtrl::SetItemState(int nItem, UINT nState, UINT nMask) {
    if (QTreeView* v = VirtualView(this)) {
        // Item -1 clears every row's selection at once, however many rows the list holds.
        if (nItem == -1 && (nMask & LVIS_SELECTED) && !(nState & LVIS_SELECTED)) {
            v->selectionModel()->clearSelection();
            return TRUE;
        }
        if (nItem < 0 || nItem >= VirtualModel(this)->m_rows) {
            return FALSE;
        }
        QModelIndex index = v->model()->index(nItem, 0);
        if (nMask & LVIS_SELECTED) {
            // A single-selection list holds one selected item, whoever selects it.
            const bool single = v->selectionMode() == QAbstractItemView::SingleSelection;
            // The view's selection mode limits only what a person does, so a single-selection list
            // has to clear the old row here. The Rows flag takes in every column, as RowSelected
            // and selectedRows count only rows selected across their full width.
            v->selectionModel()->select(index, ((nState & LVIS_SELECTED)
                                                    ? (single ? QItemSelectionModel::ClearAndSelect
                                                              : QItemSelectionModel::Select)
                                                    : QItemSelectionModel::Deselect) |
                                                   QItemSelectionModel::Rows);
        }
        if ((nMask & LVIS_FOCUSED) && (nState & LVIS_FOCUSED)) {
            // NoUpdate moves the focus alone; the default way of changing the current row would
            // select it too.
            v->selectionModel()->setCurrentIndex(index, QItemSelectionModel::NoUpdate);
        }
        return TRUE;
    }
    auto* t = As<QTreeWidget>(this);
    QTreeWidgetItem* item = Item(t, nItem);
    if (!item) {
        return FALSE;
    }
    QSignalBlocker block(t);
    if (nMask & LVIS_SELECTED) {
        if ((nState & LVIS_SELECTED) && t->selectionMode() == QAbstractItemView::SingleSelection) {
            t->clearSelection();
        }
        item->setSelected((nState & LVIS_SELECTED) != 0);
    }
    if ((nMask & LVIS_FOCUSED) && (nState & LVIS_FOCUSED)) {
        t->setCurrentItem(item, 0, QItemSelectionModel::NoUpdate);
    }
    return TRUE;
}

UINT CListCtrl::GetItemState(int nItem, UINT nMask) const {
    if (QTreeView* v = VirtualView(this)) {
        UINT state = 0;
        if (nItem >= 0 && nItem < VirtualModel(this)->m_rows) {
            state |= RowSelected(v, nItem) ? LVIS_SELECTED : 0;
            // With no current row this reads -1, which can't match, as nItem has been checked to
            // be 0 or more.
            state |= v->currentIndex().row() == nItem ? LVIS_FOCUSED : 0;
        }
        return state & nMask;
    }
    auto* t = As<QTreeWidget>(this);
    QTreeWidgetItem* item = Item(t, nItem);
    if (!item) {
        return 0;
    }
    UINT state = 0;
    if (item->isSelected()) {
        state |= LVIS_SELECTED;
    }
    if (t->currentItem() == item) {
        state |= LVIS_FOCUSED;
    }
    return state & nMask;
}

UINT CListCtrl::GetSelectedCount() const {
    if (QTreeView* v = VirtualView(this)) {
        return static_cast<UINT>(v->selectionModel()->selectedRows().size());
    }
    auto* t = As<QTreeWidget>(this);
    return t ? static_cast<UINT>(t->selectedItems().size()) : 0;
}

void CListCtrl::SetBkColor(COLORREF colour) {
    auto* view = As<QAbstractItemView>(this);
    if (!view) {
        return;
    }
    QPalette palette = view->palette();
    palette.setColor(QPalette::Base, ToQColor(colour));
    view->setPalette(palette);
}

COLORREF CListCtrl::GetBkColor() const {
    auto* view = As<QAbstractItemView>(this);
    if (!view) {
        return RGB(255, 255, 255);
    }
    const QColor colour = view->palette().color(QPalette::Base);
    return RGB(colour.red(), colour.green(), colour.blue());
}

BOOL CListCtrl::EnsureVisible(int nItem, BOOL) {
    if (QTreeView* v = VirtualView(this)) {
        if (nItem < 0 || nItem >= VirtualModel(this)->m_rows) {
            return FALSE;
        }
        // Scrolls only as far as needed; a row already in full view leaves the list where it is.
        v->scrollTo(v->model()->index(nItem, 0));
        return TRUE;
    }
    auto* t = As<QTreeWidget>(this);
    QTreeWidgetItem* item = Item(t, nItem);
    if (!item) {
        return FALSE;
    }
    t->scrollToItem(item);
    return TRUE;
}

BOOL CListCtrl::SetItemData(int nItem, DWORD_PTR data) {
    QTreeWidgetItem* item = Item(As<QTreeWidget>(this), nItem);
    if (!item) {
        return FALSE;
    }
    // The program's own data: not a label edited by a person.
    QSignalBlocker block(item->treeWidget());
    item->setData(0, Qt::UserRole, QVariant::fromValue(static_cast<quint64>(data)));
    return TRUE;
}

DWORD_PTR CListCtrl::GetItemData(int nItem) const {
    QTreeWidgetItem* item = Item(As<QTreeWidget>(this), nItem);
    // 0 means either that there is no such row or that no data was set, so a caller who stores 0
    // can't tell these apart.
    return item ? static_cast<DWORD_PTR>(item->data(0, Qt::UserRole).value<quint64>()) : 0;
}

// Replaces the whole set of styles and returns the previous one; to add a style, pass it together
// with the old ones. InsertItem reads the stored value, so rows added later get check boxes as
// well.
DWORD CListCtrl::SetExtendedStyle(DWORD dwNewStyle) {
    auto* t = As<QTreeWidget>(this);
    DWORD old = t ? t->property("morAfxExStyle").toUInt() : 0;
    if (t) {
        t->setProperty("morAfxExStyle", static_cast<uint>(dwNewStyle));
        t->setAllColumnsShowFocus((dwNewStyle & LVS_EX_FULLROWSELECT) != 0);
        if (dwNewStyle & LVS_EX_CHECKBOXES) {
            QSignalBlocker block(t);
            for (int r = 0; r < t->topLevelItemCount(); ++r) {
                // Rows that already have a box are skipped, because MakeCheckable would clear
                // their check mark.
                if (!(t->topLevelItem(r)->flags() & Qt::ItemIsUserCheckable)) {
                    MakeCheckable(t->topLevelItem(r), false);
                }
            }
        }
    }
    return old;
}

BOOL CListCtrl::GetCheck(int nItem) const {
    QTreeWidgetItem* item = Item(As<QTreeWidget>(this), nItem);
    return item && item->checkState(0) == Qt::Checked;
}

BOOL CListCtrl::SetCheck(int nItem, BOOL bCheck) {
    QTreeWidgetItem* item = Item(As<QTreeWidget>(this), nItem);
    // A row without a check box is refused, since MakeCheckable would otherwise give it one.
    if (!item || !(item->flags() & Qt::ItemIsUserCheckable)) {
        return FALSE;
    }
    // The program's own change: no notification.
    QSignalBlocker block(item->treeWidget());
    MakeCheckable(item, bCheck != FALSE);
    return TRUE;
}

// Only opens the editor and returns at once; the outcome arrives later through the itemChanged
// handler. The result is the list itself and not the editor's window, with null meaning that no
// edit was started.
CWnd* CListCtrl::EditLabel(int nItem) {
    auto* t = As<QTreeWidget>(this);
    QTreeWidgetItem* item = Item(t, nItem);
    if (!item || !t->property("morAfxEditLabels").toBool()) {
        return nullptr;
    }
    t->setCurrentItem(item);
    t->editItem(item, 0);
    return this;
}

// Asks the parent whether to keep a typed label, and a zero answer leaves the old one in place.
// The text pointer is good only during the notification, so a parent that wants the text later
// must copy it.
void CListCtrl::EndLabelEdit(int nItem, const std::string& text) {
    auto* t = As<QTreeWidget>(this);
    QTreeWidgetItem* item = Item(t, nItem);
    if (!item) {
        return;
    }
    NMLVDISPINFO info;
    info.hdr.code = LVN_ENDLABELEDIT;
    info.iItem = nItem;
    info.pszText = text.c_str();
    LRESULT keep = NotifyParent(t, &info.hdr);
    if (keep) {
        SetItemText(nItem, 0, text);
    }
}
