/*
 * Implements list boxes on top of QListWidget. MakeListBox turns the style bits into widget
 * settings and connects the user's selection changes and double clicks to the parent's
 * notifications. The CListBox methods fetch the widget with As on each call, and most answer
 * LB_ERR when it is missing or the index is out of range. Those that change rows or selection
 * block the widget's signals meanwhile, so the parent hears of the user's changes and not of the
 * program's. The sort flag lives on the widget as a property, and each row's data under
 * Qt::UserRole.
 */
#include "platform/afx/ListBox.h"

#include "platform/afx/qt/Controls.h"
#include "platform/afx/qt/TabbedText.h"

#include <QListWidget>
#include <QPainter>
#include <QStyledItemDelegate>

#include <algorithm>

using namespace mor::afx;

namespace {

// Tests the widget pointer first, so callers can pass the result of As without checking it
// themselves.
bool Valid(QListWidget* l, int index) {
    return l && index >= 0 && index < l->count();
}

// Rows of a list box with tab stops: each part after a tab starts at the next stop.
class TabStopDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    // A row with tabs is painted in two steps: the style draws everything but the text, then
    // DrawTabbedText puts the parts on top. Rows without a tab, or without a widget to take the
    // style from, go to Qt's normal painting.
    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override {
        QStyleOptionViewItem item = option;
        initStyleOption(&item, index);
        const QWidget* list = item.widget;
        if (!list || !item.text.contains('\t')) {
            QStyledItemDelegate::paint(painter, option, index);
            return;
        }
        const QString text = item.text;
        // The text is copied out before this, since blanking it in the option is what keeps the
        // style from drawing it a second time underneath.
        item.text.clear();
        QStyle* style = list->style();
        style->drawControl(QStyle::CE_ItemViewItem, &item, painter, list);
        const QRect area = style->subElementRect(QStyle::SE_ItemViewItemText, &item, list);
        // The view uses the same painter for other rows, so the font and pen set here must not
        // outlast this one.
        painter->save();
        painter->setFont(item.font);
        const bool selected = (item.state & QStyle::State_Selected) != 0;
        const QPalette::ColorGroup group =
            (item.state & QStyle::State_Enabled) ? QPalette::Normal : QPalette::Disabled;
        painter->setPen(
            item.palette.color(group, selected ? QPalette::HighlightedText : QPalette::Text));
        DrawTabbedText(*painter, area.adjusted(TextMargin(list), 0, 0, 0), text,
                       TabStopPixels(list), Qt::AlignLeft | Qt::AlignVCenter);
        painter->restore();
    }

    // Where a row's text starts inside the area the style gives it, as Qt's own rows.
    static int TextMargin(const QWidget* list) {
        return list->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, list) + 1;
    }
};

QWidget* MakeListBox(const DialogControl& c, QWidget* parentWidget, CWnd*, CWnd*) {
    auto* l = new QListWidget(parentWidget);
    // Scroll bars only where the style asks for them: a one-row list beside a spin button shows
    // no arrows of its own, and rows wider than the box are cut, not scrolled sideways.
    l->setVerticalScrollBarPolicy((c.style & WS_VSCROLL) ? Qt::ScrollBarAsNeeded
                                                         : Qt::ScrollBarAlwaysOff);
    l->setHorizontalScrollBarPolicy((c.style & WS_HSCROLL) ? Qt::ScrollBarAsNeeded
                                                           : Qt::ScrollBarAlwaysOff);
    if (c.style & LBS_USETABSTOPS) {
        // Until the program sets its own, a stop every 32 dialog units.
        SetTabStopPixels(l, {DialogUnitsToPixelsX(32)});
        // A view does not own its delegate; making the list its parent frees the two together.
        l->setItemDelegate(new TabStopDelegate(l));
    }
    // When several of these bits are set, the first one tested wins: no selection, then extended,
    // then multiple. With none of them the box is single-selection, the mode GetCurSel treats
    // separately.
    if (c.style & LBS_NOSEL) {
        l->setSelectionMode(QAbstractItemView::NoSelection);
    } else if (c.style & LBS_EXTENDEDSEL) {
        l->setSelectionMode(QAbstractItemView::ExtendedSelection);
    } else if (c.style & LBS_MULTIPLESEL) {
        l->setSelectionMode(QAbstractItemView::MultiSelection);
    } else {
        l->setSelectionMode(QAbstractItemView::SingleSelection);
    }
    // Qt's own sorting stays off. AddRow and AddStrings read this property and find the place
    // themselves, while InsertString puts a row where it is told even in a sorted box.
    l->setProperty("morAfxSorted", (c.style & LBS_SORT) != 0);
    // Every row is one line in the box's font: the view measures one row, not each of them.
    l->setUniformItemSizes(true);
    // The list is also the context object, so the connection ends with it and the captured pointer
    // cannot outlive the widget.
    QObject::connect(l, &QListWidget::itemSelectionChanged, l,
                     [l] { NotifyParent(l, LBN_SELCHANGE); });
    QObject::connect(l, &QListWidget::itemDoubleClicked, l,
                     [l](QListWidgetItem*) { NotifyParent(l, LBN_DBLCLK); });
    return l;
}

} // namespace

// List and CListBox::Create both pass this record on, so a box described in a dialog and one
// created directly share the same settings.
const ControlKind mor::afx::kListBoxKind{"ListBox", &MakeListBox, &MakeWrapper<CListBox>,
                                         &AddItems<CListBox>};

DialogControl List(UINT id, ControlRect rect, DWORD style) {
    return MakeDialogControl(kListBoxKind, id, "", rect, style);
}

BOOL CListBox::Create(DWORD style, const CRect& rect, CWnd* pParent, UINT nID) {
    return CreateOwnedControl(this, kListBoxKind, "", style, rect, pParent, nID);
}

namespace {

// Adds a row at the end, or in its place in a sorted box; its index.
int AddRow(QListWidget* l, const QString& q) {
    if (!l) {
        return LB_ERR;
    }
    int index = l->count();
    if (l->property("morAfxSorted").toBool()) {
        index = 0;
        // The scan goes past equal texts, so a new row lands after its equals: adding "pear" to
        // "Apple", "Pear", "Plum" gives index 2. It stops at the first greater row, so it relies
        // on the rows before that being in order.
        while (index < l->count() && l->item(index)->text().compare(q, Qt::CaseInsensitive) <= 0) {
            ++index;
        }
    }
    QSignalBlocker block(l);
    l->insertItem(index, q);
    return index;
}

} // namespace

int CListBox::AddString(const std::string& text) {
    return AddRow(As<QListWidget>(this), ToQt(text));
}

int CListBox::AddStringUtf8(const std::string& utf8) {
    return AddRow(As<QListWidget>(this),
                  QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size())));
}

// An empty result can mean an empty row or an index out of range; GetCount tells them apart.
std::string CListBox::GetTextUtf8(int nIndex) const {
    auto* l = As<QListWidget>(this);
    return Valid(l, nIndex) ? l->item(nIndex)->text().toStdString() : std::string();
}

void CListBox::AddStrings(const std::vector<std::string>& texts) {
    auto* l = As<QListWidget>(this);
    if (!l) {
        return;
    }
    // In a sorted box each text needs its own place, so the rows go in one by one. Otherwise they
    // are converted first and appended in a single insertion.
    if (l->property("morAfxSorted").toBool()) {
        for (const std::string& text : texts) {
            AddString(text);
        }
        return;
    }
    QStringList rows;
    rows.reserve(static_cast<qsizetype>(texts.size()));
    for (const std::string& text : texts) {
        rows.append(ToQt(text));
    }
    QSignalBlocker block(l);
    l->addItems(rows);
}

int CListBox::InsertString(int nIndex, const std::string& text) {
    auto* l = As<QListWidget>(this);
    if (!l || nIndex > l->count()) {
        return LB_ERR;
    }
    // A negative index means the end. With 3 rows, -1 and 3 both append, while 4 has already been
    // refused above.
    int index = nIndex < 0 ? l->count() : nIndex;
    QSignalBlocker block(l);
    l->insertItem(index, ToQt(text));
    return index;
}

int CListBox::DeleteString(UINT nIndex) {
    auto* l = As<QListWidget>(this);
    // The cast turns a huge unsigned value such as UINT(-1) into a negative one, which Valid
    // refuses.
    if (!Valid(l, static_cast<int>(nIndex))) {
        return LB_ERR;
    }
    QSignalBlocker block(l);
    // takeItem only detaches the row and passes its ownership to the caller, so it has to be
    // deleted here.
    delete l->takeItem(static_cast<int>(nIndex));
    return l->count();
}

// All indexes refer to the rows as they stand before the call, so their order does not matter.
// Duplicates and indexes out of range are skipped: with rows A, B, C, D, the list {1, 1, 9}
// removes B and returns 3. LB_ERR comes back only when there is no widget.
int CListBox::DeleteStrings(const std::vector<int>& indexes) {
    auto* l = As<QListWidget>(this);
    if (!l) {
        return LB_ERR;
    }
    std::vector<bool> going(static_cast<size_t>(l->count()), false);
    bool any = false;
    for (const int index : indexes) {
        if (Valid(l, index)) {
            going[static_cast<size_t>(index)] = true;
            any = true;
        }
    }
    if (!any) {
        return l->count();
    }
    // The rows that stay are put back in one insertion, with their data, their selection, the
    // current row and the scroll position as one deletion at a time would leave them.
    struct Kept {
        // Besides the text, only these two values survive the rebuild. Anything else stored on a
        // row, such as an icon or a colour, would have to be added here.
        QVariant data;
        bool selected;
    };
    QStringList texts;
    std::vector<Kept> kept;
    int current = -1;
    for (int row = 0; row < l->count(); ++row) {
        if (going[static_cast<size_t>(row)]) {
            continue;
        }
        const QListWidgetItem* item = l->item(row);
        if (row == l->currentRow()) {
            // The number of rows kept so far is this row's new index. With B removed from A, B, C,
            // D and D current, A and C are already in the list, so D becomes 2. If the current row
            // is itself removed, this stays -1.
            current = static_cast<int>(texts.size());
        }
        texts.append(item->text());
        kept.push_back({item->data(Qt::UserRole), item->isSelected()});
    }
    // Has to be read before the rows are cleared, as an empty list reports 0.
    const int top = GetTopIndex();
    QSignalBlocker block(l);
    l->clear();
    l->addItems(texts);
    for (int row = 0; row < l->count(); ++row) {
        const Kept& each = kept[static_cast<size_t>(row)];
        QListWidgetItem* item = l->item(row);
        if (each.data.isValid()) {
            item->setData(Qt::UserRole, each.data);
        }
        if (each.selected) {
            item->setSelected(true);
        }
    }
    if (current >= 0) {
        // NoUpdate moves the current row without touching the selection restored just above; a
        // plain setCurrentRow would change it.
        l->setCurrentRow(current, QItemSelectionModel::NoUpdate);
    }
    // The old top index is kept as a number and limited to the last row: a top of 8 with 4 rows
    // left becomes 3.
    if (top > 0 && l->count() > 0) {
        SetTopIndex(std::min(top, l->count() - 1));
    }
    return l->count();
}

void CListBox::ResetContent() {
    if (auto* l = As<QListWidget>(this)) {
        QSignalBlocker block(l);
        l->clear();
    }
}

int CListBox::GetCount() const {
    auto* l = As<QListWidget>(this);
    return l ? l->count() : LB_ERR;
}

int CListBox::GetCurSel() const {
    auto* l = As<QListWidget>(this);
    if (!l) {
        return LB_ERR;
    }
    if (l->selectionMode() != QAbstractItemView::SingleSelection) {
        // Multiple-selection boxes answer with the caret item.
        return l->currentRow();
    }
    // A single-selection box can have a current row that is not selected, so the selection is
    // asked and not currentRow.
    QList<QListWidgetItem*> selected = l->selectedItems();
    return selected.isEmpty() ? LB_ERR : l->row(selected.front());
}

int CListBox::SetCurSel(int nSelect) {
    auto* l = As<QListWidget>(this);
    if (!l) {
        return LB_ERR;
    }
    QSignalBlocker block(l);
    // An index out of range, by custom -1, removes the selection and the current row. It returns
    // LB_ERR although the clearing was done, so that result alone does not mean failure.
    if (!Valid(l, nSelect)) {
        l->clearSelection();
        l->setCurrentRow(-1, QItemSelectionModel::Clear);
        return LB_ERR;
    }
    l->setCurrentRow(nSelect, QItemSelectionModel::ClearAndSelect);
    return nSelect;
}

int CListBox::GetSel(int nIndex) const {
    auto* l = As<QListWidget>(this);
    if (!Valid(l, nIndex)) {
        return LB_ERR;
    }
    return l->item(nIndex)->isSelected() ? 1 : 0;
}

int CListBox::SetSel(int nIndex, BOOL bSelect) {
    auto* l = As<QListWidget>(this);
    if (!l) {
        return LB_ERR;
    }
    QSignalBlocker block(l);
    // -1 applies the change to every row; any other index out of range is an error.
    if (nIndex == -1) {
        for (int i = 0; i < l->count(); ++i) {
            l->item(i)->setSelected(bSelect);
        }
        return LB_OKAY;
    }
    if (!Valid(l, nIndex)) {
        return LB_ERR;
    }
    l->item(nIndex)->setSelected(bSelect);
    return LB_OKAY;
}

int CListBox::GetSelCount() const {
    auto* l = As<QListWidget>(this);
    return l ? static_cast<int>(l->selectedItems().size()) : LB_ERR;
}

// Walks the rows in order, so the indexes come out ascending. It writes at most nMaxItems of them,
// and a limit of 0 or less writes nothing and returns 0.
int CListBox::GetSelItems(int nMaxItems, int* rgIndex) const {
    auto* l = As<QListWidget>(this);
    if (!l || !rgIndex) {
        return LB_ERR;
    }
    int n = 0;
    for (int i = 0; i < l->count() && n < nMaxItems; ++i) {
        if (l->item(i)->isSelected()) {
            rgIndex[n++] = i;
        }
    }
    return n;
}

// On failure the caller's string is left as it was. The length returned counts the bytes of the
// converted text, which need not equal the number of characters shown.
int CListBox::GetText(int nIndex, std::string& text) const {
    auto* l = As<QListWidget>(this);
    if (!Valid(l, nIndex)) {
        return LB_ERR;
    }
    text = FromQt(l->item(nIndex)->text());
    return static_cast<int>(text.size());
}

std::string CListBox::GetText(int nIndex) const {
    std::string text;
    GetText(nIndex, text);
    return text;
}

int CListBox::GetTextLen(int nIndex) const {
    std::string text;
    return GetText(nIndex, text);
}

// The search begins at the row after nStartAfter, wraps past the end and looks at the starting row
// last: with 5 rows and a start of 3 the order is 4, 0, 1, 2, 3. Any negative start begins at row
// 0.
int CListBox::FindString(int nStartAfter, const std::string& prefix) const {
    auto* l = As<QListWidget>(this);
    if (!l || l->count() == 0) {
        return LB_ERR;
    }
    QString q = ToQt(prefix);
    int n = l->count();
    for (int k = 1; k <= n; ++k) {
        int i = ((nStartAfter < 0 ? -1 : nStartAfter) + k) % n;
        if (StartsWithNoCase(l->item(i)->text(), q)) {
            return i;
        }
    }
    return LB_ERR;
}

// Takes the rows in the same circular order as FindString, but the whole text must match, ignoring
// case.
int CListBox::FindStringExact(int nIndexStart, const std::string& text) const {
    auto* l = As<QListWidget>(this);
    if (!l || l->count() == 0) {
        return LB_ERR;
    }
    QString q = ToQt(text);
    int n = l->count();
    for (int k = 1; k <= n; ++k) {
        int i = ((nIndexStart < 0 ? -1 : nIndexStart) + k) % n;
        if (l->item(i)->text().compare(q, Qt::CaseInsensitive) == 0) {
            return i;
        }
    }
    return LB_ERR;
}

// When nothing matches, the present selection stays as it is.
int CListBox::SelectString(int nStartAfter, const std::string& prefix) {
    int index = FindString(nStartAfter, prefix);
    if (index != LB_ERR) {
        SetCurSel(index);
    }
    return index;
}

int CListBox::SetItemData(int nIndex, DWORD_PTR data) {
    auto* l = As<QListWidget>(this);
    if (!Valid(l, nIndex)) {
        return LB_ERR;
    }
    // Stored as a 64-bit number so that a pointer-sized value fits whole; GetItemData must read
    // the same type back.
    l->item(nIndex)->setData(Qt::UserRole, QVariant::fromValue(static_cast<quint64>(data)));
    return LB_OKAY;
}

// A row that was never given data reads as 0. The error value is LB_ERR widened to all one bits,
// so a row storing that same value cannot be told from a failure.
DWORD_PTR CListBox::GetItemData(int nIndex) const {
    auto* l = As<QListWidget>(this);
    if (!Valid(l, nIndex)) {
        return static_cast<DWORD_PTR>(LB_ERR);
    }
    return static_cast<DWORD_PTR>(l->item(nIndex)->data(Qt::UserRole).value<quint64>());
}

BOOL CListBox::SetTabStops(int nTabStops, const int* rgTabStops) {
    auto* l = As<QListWidget>(this);
    if (!l) {
        return FALSE;
    }
    // Dialog units of the dialog's font, whatever font the list shows.
    const std::optional<QList<int>> stops = TabStopsFromDialogUnits(nTabStops, rgTabStops);
    // Stops that cannot be converted leave the earlier ones in force.
    if (!stops) {
        return FALSE;
    }
    SetTabStopPixels(l, *stops);
    return TRUE;
}

BOOL CListBox::SetTabStops(int cxEachStop) {
    return SetTabStops(1, &cxEachStop);
}

int CListBox::GetTopIndex() const {
    auto* l = As<QListWidget>(this);
    if (!l || l->count() == 0) {
        return 0;
    }
    // The position is in the viewport's coordinates, so it hits the row now showing at the upper
    // left corner. Where no row lies there, 0 is returned.
    QListWidgetItem* top = l->itemAt(0, 0);
    return top ? l->row(top) : 0;
}

int CListBox::SetTopIndex(int nIndex) {
    auto* l = As<QListWidget>(this);
    if (!Valid(l, nIndex)) {
        return LB_ERR;
    }
    // Near the end of the list the scroll range runs out, so the row becomes visible but may stand
    // below the top, and GetTopIndex then answers with a smaller index.
    l->scrollToItem(l->item(nIndex), QAbstractItemView::PositionAtTop);
    return LB_OKAY;
}
