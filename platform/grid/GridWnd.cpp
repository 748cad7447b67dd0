/*
 * Implements the CGridWnd interface on a Qt table widget. Callers count rows from 1 and use row 0
 * for the header, while Qt counts from 0; column 0 is the grey number column on both sides.
 * SubclassDlgItem joins a CGridWnd to its widget, and before that the calls have no effect. Keys
 * pass through Key to ProcessKeys, and edits through CommitEdit, which asks OnValidateCell, stores
 * the text and then tells the registered combo control. Cell styles live in a map beside the items
 * and are applied to them by ApplyStyle.
 */
#include "platform/grid/GridWnd.h"

#include "platform/afx/qt/Controls.h"
#include "platform/grid/GridComboBox.h"

#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPointer>
#include <QScrollBar>
#include <QStyledItemDelegate>
#include <QTableWidget>

using namespace mor::afx;

namespace {

const QColor kGreyColumn(192, 192, 192);

class GridWidget;

// The styles of the cells, kept beside the widget: the items hold only texts and colours.
using StyleMap = std::map<std::pair<ROWCOL, ROWCOL>, GridCellStyle>;

// Makes the cell editors: a combo box where the style names a registered control, Qt's default
// editor elsewhere. It fills editors but leaves storing to the view.
class GridDelegate : public QStyledItemDelegate {
public:
    explicit GridDelegate(GridWidget* view);
    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                          const QModelIndex& index) const override;
    void setEditorData(QWidget* editor, const QModelIndex& index) const override;
    // Storing is the view's (CommitEdit): the cell's check comes first.
    void setModelData(QWidget*, QAbstractItemModel*, const QModelIndex&) const override {}

private:
    GridWidget* m_view;
};

// The table widget behind a CGridWnd. It holds the styles and registered controls, and calls the
// owner's virtual methods for keys, checks and moves.
class GridWidget : public QTableWidget {
public:
    explicit GridWidget(QWidget* parent) : QTableWidget(parent) {
        // The number column exists from the start, so GetColCount is 0 until SetColCount adds data
        // columns.
        setColumnCount(1);
        setRowCount(0);
        verticalHeader()->hide();
        verticalHeader()->setDefaultSectionSize(18);
        horizontalHeader()->setHighlightSections(false);
        setSelectionMode(QAbstractItemView::ExtendedSelection);
        setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::AnyKeyPressed |
                        QAbstractItemView::EditKeyPressed);
        // Scrolling by item makes the scroll bar's value a row index, which ScrollToTop and
        // GetTopRow depend on.
        setVerticalScrollMode(QAbstractItemView::ScrollPerItem);
        // With Qt's own Tab navigation off, moving between cells on Tab is left to ProcessKeys.
        setTabKeyNavigation(false);
        setItemDelegate(new GridDelegate(this));
        connect(this, &QTableWidget::currentCellChanged, this, [this](int row, int col, int, int) {
            // There is no owner before SubclassDlgItem or after the CGridWnd is destroyed, and Qt
            // reports -1 when no cell is current.
            if (m_grid && row >= 0 && col >= 0) {
                m_grid->OnMovedCurrentCell(static_cast<ROWCOL>(row + 1), static_cast<ROWCOL>(col));
            }
        });
        connect(this, &QTableWidget::cellPressed, this, [this](int row, int col) {
            // The grey column selects its whole row, as a row header does.
            if (col == 0) {
                const auto mods = QApplication::keyboardModifiers();
                auto flags = QItemSelectionModel::Select | QItemSelectionModel::Rows;
                // A plain click replaces the selection; with Ctrl or Shift held the row is added
                // to it.
                if (!(mods & (Qt::ControlModifier | Qt::ShiftModifier))) {
                    flags |= QItemSelectionModel::Clear;
                }
                selectionModel()->select(model()->index(row, 0), flags);
            }
        });
    }

    // Not owned. Set by SubclassDlgItem and cleared by the CGridWnd destructor, so every use must
    // allow for null.
    CGridWnd* m_grid = nullptr;
    // Keyed by the callers' row and column, with rows from 1. A cell without an entry has the
    // default style.
    StyleMap m_styles;
    // Controls by edit id, not owned; an entry may hold null.
    std::map<UINT, CGridComboBox*> m_controls;
    // The text of an edit the cell check refused: the editor opens again with it.
    std::optional<QString> m_refusedText;
    // True while OnValidateCell runs. If that check shows a message box, the editor loses the
    // focus and Qt asks again to store and close it; the flag stops that second round.
    bool m_validating = false;

    // Creates the item on first use, so a large grid holds items only for cells that were touched.
    // The table owns it once it is set. Null means the position is outside the grid.
    QTableWidgetItem* Item(int row, int col) {
        if (row < 0 || col < 0 || row >= rowCount() || col >= columnCount()) {
            return nullptr;
        }
        QTableWidgetItem* cell = item(row, col);
        if (!cell) {
            cell = new QTableWidgetItem();
            setItem(row, col, cell);
            ApplyStyle(row, col);
        }
        return cell;
    }

    GridCellStyle StyleOf(ROWCOL row, ROWCOL col) const {
        auto it = m_styles.find({row, col});
        return it != m_styles.end() ? it->second : GridCellStyle{};
    }

    void ApplyStyle(int row, int col) {
        QTableWidgetItem* cell = item(row, col);
        if (!cell) {
            return;
        }
        // Style keys count rows from 1, hence row + 1.
        const GridCellStyle style = StyleOf(static_cast<ROWCOL>(row + 1), static_cast<ROWCOL>(col));
        Qt::ItemFlags flags = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
        // The number column can't be edited, whatever its style says.
        if (col > 0 && !style.readOnly) {
            flags |= Qt::ItemIsEditable;
        }
        cell->setFlags(flags);
        if (col == 0) {
            cell->setBackground(kGreyColumn);
        } else if (style.interior) {
            cell->setBackground(ToQColor(*style.interior));
        } else {
            // An empty brush removes an earlier colour, so a cell whose style lost its interior
            // returns to the default look.
            cell->setBackground(QBrush());
        }
        cell->setForeground(style.textColor ? QBrush(ToQColor(*style.textColor)) : QBrush());
    }

    // Writes row numbers from the 0-based row `from` to the end: index 4 shows 5. Call it after
    // any change that adds or shifts rows.
    void NumberRows(int from) {
        for (int r = from; r < rowCount(); ++r) {
            QTableWidgetItem* cell = Item(r, 0);
            cell->setText(QString::number(r + 1));
            ApplyStyle(r, 0);
        }
    }

    // Looks at the current cell only; Qt's indexWidget returns the editor while one is open there.
    QWidget* OpenEditor() const {
        const QModelIndex at = currentIndex();
        return at.isValid() ? indexWidget(at) : nullptr;
    }

    static QString EditorText(QWidget* editor) {
        if (auto* line = qobject_cast<QLineEdit*>(editor)) {
            return line->text();
        }
        if (auto* box = qobject_cast<QComboBox*>(editor)) {
            return box->currentText();
        }
        return QString();
    }

    // Stores the open editor's text when the grid's check accepts it; a refused text keeps
    // the editor open. True when nothing was refused.
    bool CommitEdit(QWidget* editor) {
        // With no editor or no owner there is nothing to refuse. During a running check the answer
        // is false, so a nested call can't pass for a successful store.
        if (!editor || !m_grid || m_validating) {
            return !m_validating;
        }
        const QModelIndex at = currentIndex();
        // An editor that is not the current cell's is neither stored nor closed here.
        if (!at.isValid() || indexWidget(at) != editor) {
            return true;
        }
        m_validating = true;
        // The check is the owner's code and may destroy this widget, for example by closing the
        // dialog. The guard then turns null and no member may be touched any more.
        QPointer<GridWidget> alive(this);
        const BOOL accepted = m_grid->OnValidateCell(static_cast<ROWCOL>(at.row() + 1),
                                                     static_cast<ROWCOL>(at.column()));
        if (!alive) {
            return false;
        }
        m_validating = false;
        if (!accepted) {
            if (editor) {
                editor->setFocus();
            }
            return false;
        }
        const QString text = EditorText(editor);
        // The item is written before OnCellChanged runs, so a control that calls GetValue there
        // already sees the new text.
        Item(at.row(), at.column())->setText(text);
        const GridCellStyle style =
            StyleOf(static_cast<ROWCOL>(at.row() + 1), static_cast<ROWCOL>(at.column()));
        if (auto it = m_controls.find(style.control); it != m_controls.end() && it->second) {
            it->second->OnCellChanged(static_cast<unsigned>(at.row() + 1),
                                      static_cast<unsigned>(at.column()), FromQt(text));
        }
        // The base method is called by name: the override below would commit the same editor
        // again.
        QAbstractItemView::closeEditor(editor, QAbstractItemDelegate::NoHint);
        return true;
    }

    // A key of the grid or of its open editor; true when it was taken.
    bool Key(QKeyEvent* ke, bool inEditor) {
        if (!m_grid) {
            return false;
        }
        // Stays 0 for keys that are not translated; those are left to Qt.
        UINT vk = 0;
        UINT flags = 0;
        if (ke->modifiers() & Qt::ShiftModifier) {
            flags |= MK_SHIFT;
        }
        if (ke->modifiers() & Qt::ControlModifier) {
            flags |= MK_CONTROL;
        }
        switch (ke->key()) {
        case Qt::Key_Tab:
            vk = VK_TAB;
            break;
        // Qt reports Shift+Tab as a key of its own; it is passed on as Tab with the shift flag.
        case Qt::Key_Backtab:
            vk = VK_TAB;
            flags |= MK_SHIFT;
            break;
        case Qt::Key_Return:
        case Qt::Key_Enter:
            vk = VK_RETURN;
            break;
        case Qt::Key_Delete:
            vk = VK_DELETE;
            break;
        case Qt::Key_Backspace:
            vk = VK_BACK;
            break;
        default:
            if (ke->key() >= Qt::Key_Space && ke->key() <= Qt::Key_AsciiTilde) {
                vk = static_cast<UINT>(QChar(ke->key()).toUpper().unicode());
            }
            break;
        }
        const bool dialogKey = vk == VK_TAB || vk == VK_RETURN;
        // Tab and Enter belong to the dialog unless OnGetDlgCode asks for all keys, which the
        // default one does not.
        if (dialogKey && !(m_grid->OnGetDlgCode() & DLGC_WANTALLKEYS)) {
            return false;
        }
        if (inEditor) {
            // Only the moving keys leave an edit, and only once it is stored.
            // (The key that opened the edit went through the grid's keys already.)
            if (!dialogKey) {
                return false;
            }
            // A refused edit swallows the key, so the current cell can't move away from the text
            // still to be corrected.
            if (!CommitEdit(OpenEditor())) {
                return true;
            }
        }
        if (vk == 0) {
            return false;
        }
        // The owner sees a moving key only after the edit is stored, so its ProcessKeys can read
        // the new value and change the cell.
        if (m_grid->ProcessKeys(WM_KEYDOWN, vk, 1, flags)) {
            return true;
        }
        // Keys the owner left: Enter and Tab stay in the grid all the same.
        return dialogKey;
    }

    // The top row asked for before the grid was shown is applied once it has its size.
    void ScrollToTop(int row) {
        // Before the grid has its size the scroll bar's range may be too short and would cut the
        // value off. The row is therefore remembered, and showEvent and resizeEvent apply it
        // again.
        m_pendingTop = row;
        // Brings the scroll bar's range up to date with the row count before the value is set.
        updateGeometries();
        verticalScrollBar()->setValue(row);
    }

    void showEvent(QShowEvent* e) override {
        QTableWidget::showEvent(e);
        if (m_pendingTop >= 0) {
            updateGeometries();
            verticalScrollBar()->setValue(m_pendingTop);
        }
    }
    void resizeEvent(QResizeEvent* e) override {
        QTableWidget::resizeEvent(e);
        if (m_pendingTop >= 0) {
            updateGeometries();
            verticalScrollBar()->setValue(m_pendingTop);
        }
    }
    void scrollContentsBy(int dx, int dy) override {
        QTableWidget::scrollContentsBy(dx, dy);
        // A scroll of the operator's own ends what was asked for.
        if (isVisible() && verticalScrollBar()->value() != m_pendingTop) {
            m_pendingTop = -1;
        }
    }
    // The 0-based row still to be brought to the top, or -1 for none.
    int m_pendingTop = -1;

    bool event(QEvent* e) override {
        // Keys are offered to Key here and not in keyPressEvent, because QWidget::event may use
        // Tab to move the focus before keyPressEvent sees it.
        if (e->type() == QEvent::KeyPress && Key(static_cast<QKeyEvent*>(e), false)) {
            e->accept();
            return true;
        }
        if (e->type() == QEvent::ShortcutOverride) {
            auto* ke = static_cast<QKeyEvent*>(e);
            if (ke->key() == Qt::Key_Paste ||
                (ke->key() == Qt::Key_V && (ke->modifiers() & Qt::ControlModifier))) {
                // Accepting the override makes Qt deliver Ctrl+V as a normal key press, which
                // reaches keyPressEvent, instead of firing a shortcut of the window.
                e->accept();
                return true;
            }
        }
        return QTableWidget::event(e);
    }

    void keyPressEvent(QKeyEvent* e) override {
        if (e->matches(QKeySequence::Paste) && m_grid) {
            m_grid->Paste();
            return;
        }
        QTableWidget::keyPressEvent(e);
    }

    // createEditor installs the view as a filter on each editor it makes. Only key presses of the
    // current cell's open editor are examined; all other events pass through.
    bool eventFilter(QObject* obj, QEvent* e) override {
        if (e->type() == QEvent::KeyPress && obj->isWidgetType() &&
            static_cast<QWidget*>(obj) == OpenEditor()) {
            if (Key(static_cast<QKeyEvent*>(e), true)) {
                return true;
            }
        }
        return QTableWidget::eventFilter(obj, e);
    }

protected:
    // Qt's request to store goes to CommitEdit, because the delegate's setModelData does nothing.
    void commitData(QWidget* editor) override { CommitEdit(editor); }
    void closeEditor(QWidget* editor, QAbstractItemDelegate::EndEditHint hint) override {
        // While the check runs, CommitEdit alone decides whether the editor closes.
        if (m_validating) {
            return;
        }
        // Leaving an edit (the focus elsewhere) stores it first; a refusal keeps it open.
        if (hint != QAbstractItemDelegate::RevertModelCache && OpenEditor() == editor) {
            // A successful CommitEdit has closed the editor itself, so both outcomes end here
            // without a second close.
            if (!CommitEdit(editor)) {
                return;
            }
            return;
        }
        // Reached when the edit is abandoned, as with Escape, whose hint is RevertModelCache, or
        // when the editor is no longer the current cell's. Nothing is stored.
        QAbstractItemView::closeEditor(editor, hint);
    }
};

GridDelegate::GridDelegate(GridWidget* view) : QStyledItemDelegate(view), m_view(view) {}

QWidget* GridDelegate::createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                                    const QModelIndex& index) const {
    const GridCellStyle style =
        m_view->StyleOf(static_cast<ROWCOL>(index.row() + 1), static_cast<ROWCOL>(index.column()));
    QWidget* editor = nullptr;
    // Both conditions are needed: a style may name a control that was not registered, and such a
    // cell gets the default editor.
    if (style.control != 0 && m_view->m_controls.count(style.control)) {
        auto* box = new QComboBox(parent);
        for (const std::string& choice : style.choices) {
            box->addItem(ToQt(choice));
        }
        editor = box;
    } else {
        editor = QStyledItemDelegate::createEditor(parent, option, index);
    }
    if (editor) {
        // Without the filter, Tab and Enter typed in the editor would not reach the view's Key.
        editor->installEventFilter(m_view);
    }
    KeepEditorWithinCodePage(editor);
    return editor;
}

void GridDelegate::setEditorData(QWidget* editor, const QModelIndex& index) const {
    const QString text = m_view->m_refusedText.value_or(index.data(Qt::DisplayRole).toString());
    m_view->m_refusedText.reset();
    if (auto* box = qobject_cast<QComboBox*>(editor)) {
        // findText gives -1 for a text that is not among the choices, and the box then opens with
        // nothing selected.
        box->setCurrentIndex(box->findText(text));
        return;
    }
    if (auto* line = qobject_cast<QLineEdit*>(editor)) {
        line->setText(text);
        return;
    }
    QStyledItemDelegate::setEditorData(editor, index);
}

// Makes a bare widget owned by its Qt parent. It has no CGridWnd yet; SubclassDlgItem attaches
// one.
QWidget* MakeGrid(const DialogControl&, QWidget* parentWidget, CWnd*, CWnd*) {
    return new GridWidget(parentWidget);
}

const ControlKind kGridKind{"Grid", &MakeGrid, &MakeWrapper<CWnd>};

} // namespace

// The QPointer turns null when Qt deletes the widget, so calls made after the window is gone find
// no widget and do nothing.
struct CGridWnd::Impl {
    QPointer<GridWidget> widget;
};

// The one route from a CGridWnd to its widget. It gives null for a null grid, before
// SubclassDlgItem and after the widget's deletion, so callers must test the result.
struct GridAccess {
    static GridWidget* Of(const CGridWnd* grid) {
        return grid && grid->m_pGrid ? grid->m_pGrid->widget.data() : nullptr;
    }
};

namespace {
GridWidget* W(const CGridWnd* grid) {
    return GridAccess::Of(grid);
}
} // namespace

DialogControl GridControl(UINT id, ControlRect rect, DWORD style) {
    return MakeDialogControl(kGridKind, id, "", rect, style | WS_TABSTOP | WS_BORDER);
}

CGridWnd::CGridWnd() : m_pGrid(new Impl) {}

CGridWnd::~CGridWnd() {
    // The widget belongs to Qt and can outlive this object. Clearing its pointer stops later keys
    // and edits from calling a destroyed owner.
    if (GridWidget* w = W(this)) {
        w->m_grid = nullptr;
    }
    delete m_pGrid;
}

BOOL CGridWnd::SubclassDlgItem(UINT nID, CWnd* pParent) {
    CWnd* control = pParent ? pParent->GetDlgItem(static_cast<int>(nID)) : nullptr;
    // Only a widget made by MakeGrid passes the cast. It is tested before the base class is
    // called, so a control of another kind is not subclassed.
    auto* widget = control ? dynamic_cast<GridWidget*>(WindowWidget(control)) : nullptr;
    if (!widget || !CWnd::SubclassDlgItem(nID, pParent)) {
        return FALSE;
    }
    m_pGrid->widget = widget;
    widget->m_grid = this;
    return TRUE;
}

void CGridWnd::SetRowCount(ROWCOL rows) {
    if (GridWidget* w = W(this)) {
        const int before = w->rowCount();
        w->setRowCount(static_cast<int>(rows));
        // Only rows that were added need numbers: going from 5 to 8 fills indexes 5 to 7 with 6, 7
        // and 8. When the grid shrinks, the start equals the new count and nothing is done.
        w->NumberRows(std::min(before, static_cast<int>(rows)));
    }
}

void CGridWnd::SetColCount(ROWCOL cols) {
    if (GridWidget* w = W(this)) {
        // Callers count data columns only, so 3 columns make 4 in the widget, with the number
        // column first.
        w->setColumnCount(static_cast<int>(cols) + 1);
        w->NumberRows(0);
    }
}

ROWCOL CGridWnd::GetRowCount() const {
    GridWidget* w = W(this);
    return w ? static_cast<ROWCOL>(w->rowCount()) : 0;
}

ROWCOL CGridWnd::GetColCount() const {
    GridWidget* w = W(this);
    return w && w->columnCount() > 0 ? static_cast<ROWCOL>(w->columnCount() - 1) : 0;
}

// A width of 0 or less hides the column, and GetColWidth reports a hidden column as 0. Showing it
// again takes a positive width.
void CGridWnd::SetColWidth(ROWCOL col, int width) {
    if (GridWidget* w = W(this); w && static_cast<int>(col) < w->columnCount()) {
        w->setColumnHidden(static_cast<int>(col), width <= 0);
        if (width > 0) {
            w->setColumnWidth(static_cast<int>(col), width);
        }
    }
}

int CGridWnd::GetColWidth(ROWCOL col) const {
    GridWidget* w = W(this);
    if (!w || static_cast<int>(col) >= w->columnCount() ||
        w->isColumnHidden(static_cast<int>(col))) {
        return 0;
    }
    return w->columnWidth(static_cast<int>(col));
}

// Takes both ends of the range as included. An end past the last row is cut back to it; a start
// below 1 or a reversed range does nothing.
void CGridWnd::RemoveRows(ROWCOL from, ROWCOL to) {
    GridWidget* w = W(this);
    if (!w || from < 1 || to < from) {
        return;
    }
    // Runs from the last row to the first so that the numbers of rows still to be removed stay
    // valid. Styles must follow their rows: for rows 2 to 3, a style on row 4 moves to 3 after the
    // first removal and to 2 after the second.
    for (ROWCOL r = std::min<ROWCOL>(to, GetRowCount()); r >= from && r >= 1; --r) {
        w->removeRow(static_cast<int>(r - 1));
        StyleMap moved;
        for (const auto& [key, style] : w->m_styles) {
            if (key.first < r) {
                moved[key] = style;
            } else if (key.first > r) {
                moved[{key.first - 1, key.second}] = style;
            }
        }
        w->m_styles = std::move(moved);
    }
    // Rows above the removed ones keep their numbers, so numbering restarts where the gap closed.
    w->NumberRows(static_cast<int>(from - 1));
}

// Writes the text directly: read-only styles don't stop it, and neither OnValidateCell nor
// OnCellChanged is called. Rows beyond the grid are ignored.
void CGridWnd::SetValue(ROWCOL row, ROWCOL col, const std::string& text) {
    GridWidget* w = W(this);
    if (!w || static_cast<int>(col) >= w->columnCount()) {
        return;
    }
    if (row == 0) {
        auto* header = w->horizontalHeaderItem(static_cast<int>(col));
        if (!header) {
            header = new QTableWidgetItem();
            w->setHorizontalHeaderItem(static_cast<int>(col), header);
        }
        header->setText(ToQt(text));
        return;
    }
    if (QTableWidgetItem* cell = w->Item(static_cast<int>(row - 1), static_cast<int>(col))) {
        cell->setText(ToQt(text));
    }
}

std::string CGridWnd::GetValue(ROWCOL row, ROWCOL col) const {
    GridWidget* w = W(this);
    if (!w || static_cast<int>(col) >= w->columnCount()) {
        return {};
    }
    if (row == 0) {
        auto* header = w->horizontalHeaderItem(static_cast<int>(col));
        return header ? FromQt(header->text()) : std::string();
    }
    // Uses item and not Item, so reading a cell never creates one; an untouched cell reads as
    // empty. During an edit this is still the stored text, and GetEditText gives the typed one.
    const QTableWidgetItem* cell = w->item(static_cast<int>(row - 1), static_cast<int>(col));
    return cell ? FromQt(cell->text()) : std::string();
}

void CGridWnd::SetStyle(ROWCOL row, ROWCOL col, const GridCellStyle& style) {
    if (GridWidget* w = W(this); w && row >= 1) {
        // The style is stored first because Item applies it when it has to create the cell. The
        // ApplyStyle call after it serves a cell that already existed.
        w->m_styles[{row, col}] = style;
        w->Item(static_cast<int>(row - 1), static_cast<int>(col));
        w->ApplyStyle(static_cast<int>(row - 1), static_cast<int>(col));
    }
}

GridCellStyle CGridWnd::GetStyle(ROWCOL row, ROWCOL col) const {
    GridWidget* w = W(this);
    return w ? w->StyleOf(row, col) : GridCellStyle{};
}

// On FALSE both arguments are left as they were; Paste relies on this to keep its starting values.
BOOL CGridWnd::GetCurrentCell(ROWCOL& row, ROWCOL& col) const {
    GridWidget* w = W(this);
    const QModelIndex at = w ? w->currentIndex() : QModelIndex();
    if (!at.isValid()) {
        return FALSE;
    }
    row = static_cast<ROWCOL>(at.row() + 1);
    col = static_cast<ROWCOL>(at.column());
    return TRUE;
}

BOOL CGridWnd::SetCurrentCell(ROWCOL row, ROWCOL col) {
    GridWidget* w = W(this);
    if (!w || row < 1 || row > GetRowCount() || static_cast<int>(col) >= w->columnCount()) {
        return FALSE;
    }
    // NoUpdate moves the current cell and leaves the selection alone.
    w->setCurrentCell(static_cast<int>(row - 1), static_cast<int>(col),
                      QItemSelectionModel::NoUpdate);
    return TRUE;
}

BOOL CGridWnd::IsCurrentCellEditing() const {
    GridWidget* w = W(this);
    return w && w->OpenEditor() != nullptr;
}

std::string CGridWnd::GetEditText() const {
    GridWidget* w = W(this);
    QWidget* editor = w ? w->OpenEditor() : nullptr;
    return editor ? FromQt(GridWidget::EditorText(editor)) : std::string();
}

// TRUE also when no edit is open. FALSE means that the check refused the text, or that there is no
// widget.
BOOL CGridWnd::StoreCurrentCell() {
    GridWidget* w = W(this);
    if (!w) {
        return FALSE;
    }
    QWidget* editor = w->OpenEditor();
    return !editor || w->CommitEdit(editor) ? TRUE : FALSE;
}

// Returns rows selected as a whole, in ascending order; a row with only some cells selected is
// left out.
std::vector<ROWCOL> CGridWnd::GetSelectedRows() const {
    std::vector<ROWCOL> rows;
    if (GridWidget* w = W(this)) {
        for (int r = 0; r < w->rowCount(); ++r) {
            if (w->selectionModel()->isRowSelected(r, QModelIndex())) {
                rows.push_back(static_cast<ROWCOL>(r + 1));
            }
        }
    }
    return rows;
}

// Adds to the existing selection, so call ClearSelection first to replace it. A range that reaches
// past the last row is refused as a whole, not shortened.
void CGridWnd::SelectRows(ROWCOL from, ROWCOL to) {
    GridWidget* w = W(this);
    if (!w || from < 1 || to < from || to > GetRowCount()) {
        return;
    }
    const QItemSelection range(w->model()->index(static_cast<int>(from - 1), 0),
                               w->model()->index(static_cast<int>(to - 1), w->columnCount() - 1));
    w->selectionModel()->select(range, QItemSelectionModel::Select | QItemSelectionModel::Rows);
}

void CGridWnd::ClearSelection() {
    if (GridWidget* w = W(this)) {
        w->selectionModel()->clearSelection();
    }
}

ROWCOL CGridWnd::GetTopRow() const {
    GridWidget* w = W(this);
    if (!w || w->rowCount() == 0) {
        return 0;
    }
    // The scroll bar counts rows from 0, so value 9 means that row 10 is on top.
    return static_cast<ROWCOL>(w->verticalScrollBar()->value() + 1);
}

void CGridWnd::SetTopRow(ROWCOL row) {
    if (GridWidget* w = W(this); w && row >= 1) {
        w->ScrollToTop(static_cast<int>(row - 1));
    }
}

void CGridWnd::Redraw() {
    if (GridWidget* w = W(this)) {
        w->viewport()->update();
    }
}

// The grid keeps the bare pointer, so the control must live as long as it is registered. Before
// SubclassDlgItem the call has no effect, so register afterwards.
void CGridWnd::RegisterControl(UINT id, CGridComboBox* control) {
    if (GridWidget* w = W(this)) {
        w->m_controls[id] = control;
    }
}

CGridComboBox* CGridWnd::RegisteredControl(UINT id) const {
    GridWidget* w = W(this);
    if (!w) {
        return nullptr;
    }
    auto it = w->m_controls.find(id);
    return it != w->m_controls.end() ? it->second : nullptr;
}

// Leaves Tab and Enter to the dialog. An override that adds DLGC_WANTALLKEYS gets them in
// ProcessKeys.
UINT CGridWnd::OnGetDlgCode() {
    return DLGC_WANTARROWS | DLGC_WANTCHARS;
}

// FALSE means the key was not taken, and Qt then handles it; an override returns TRUE to stop
// that.
BOOL CGridWnd::ProcessKeys(UINT, UINT, UINT, UINT) {
    return FALSE;
}

// Runs while the editor is still open: an override reads the new text with GetEditText and the old
// one with GetValue. FALSE keeps the edit open.
BOOL CGridWnd::OnValidateCell(ROWCOL, ROWCOL) {
    return TRUE;
}

BOOL CGridWnd::Paste() {
    GridWidget* w = W(this);
    if (!w) {
        return FALSE;
    }
    // Taken whole or not at all: a character the cells cannot hold is named, not stored as '?'.
    QString text = QApplication::clipboard()->text();
    if (RefuseBeyondCodePage(text, w)) {
        return FALSE;
    }
    text.replace("\r\n", "\n");
    QStringList lines = text.split('\n');
    // Copied tables often end in a line break, which yields one empty piece too many: "a\nb\n"
    // splits into three, and the last is dropped. An empty clipboard ends up with no lines at all.
    if (!lines.isEmpty() && lines.back().isEmpty()) {
        lines.removeLast();
    }
    if (lines.isEmpty()) {
        return FALSE;
    }
    ROWCOL row = 1;
    ROWCOL col = 1;
    // Without a current cell, row and col keep the value 1 and the paste starts at the first data
    // cell.
    GetCurrentCell(row, col);
    // From the number column the paste starts one column to the right, so row numbers are not
    // overwritten.
    col = std::max<ROWCOL>(col, 1);
    // Three lines pasted at row 4 need 4 + 3 - 1 = 6 rows. The grid grows downwards to hold them
    // but never sideways.
    const ROWCOL needed = row + static_cast<ROWCOL>(lines.size()) - 1;
    if (needed > GetRowCount()) {
        SetRowCount(needed);
    }
    for (int i = 0; i < lines.size(); ++i) {
        const QStringList cells = lines[i].split('\t');
        for (int k = 0; k < cells.size(); ++k) {
            const ROWCOL c = col + static_cast<ROWCOL>(k);
            // Cells beyond the last column are dropped, and the next line goes on as usual.
            if (c > GetColCount()) {
                break;
            }
            // A read-only cell is skipped but still uses up its piece of text, so the cells after
            // it stay in their columns.
            if (!GetStyle(row + static_cast<ROWCOL>(i), c).readOnly) {
                SetValue(row + static_cast<ROWCOL>(i), c, FromQt(cells[k]));
            }
        }
    }
    return TRUE;
}

// Called when the current cell changes, whether by the user or through SetCurrentCell; the default
// does nothing.
void CGridWnd::OnMovedCurrentCell(ROWCOL, ROWCOL) {}

void CGridWnd::SetClipboardText(const std::string& text) {
    QApplication::clipboard()->setText(ToQt(text));
}

std::string CGridWnd::GetClipboardText() {
    return FromQtLossy(QApplication::clipboard()->text());
}
