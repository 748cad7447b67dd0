#include "platform/afx/ListCtrl.h"

#include "platform/afx/qt/Controls.h"

#include <QHeaderView>
#include <QTreeWidget>

using namespace mor::afx;

namespace {

QTreeWidgetItem* Item(QTreeWidget* t, int index) {
    return t && index >= 0 && index < t->topLevelItemCount() ? t->topLevelItem(index) : nullptr;
}

} // namespace

namespace {

// Tells the parent of a click on an item.
void NotifyItem(QTreeWidget* t, UINT code, QTreeWidgetItem* item, int col) {
    NMLISTVIEW nm;
    nm.hdr.code = code;
    nm.iItem = t->indexOfTopLevelItem(item);
    nm.iSubItem = col;
    NotifyParent(t, &nm.hdr);
}

QWidget* MakeListView(const DialogControl& c, QWidget* parentWidget, CWnd*, CWnd*) {
    auto* t = new QTreeWidget(parentWidget);
    t->setRootIsDecorated(false);
    t->setColumnCount(1);
    t->setHeaderHidden(false);
    t->setSelectionMode((c.style & LVS_SINGLESEL) ? QAbstractItemView::SingleSelection
                                                  : QAbstractItemView::ExtendedSelection);
    t->setProperty("morAfxEditLabels", (c.style & LVS_EDITLABELS) != 0);
    t->setEditTriggers((c.style & LVS_EDITLABELS)
                           ? QAbstractItemView::SelectedClicked | QAbstractItemView::EditKeyPressed
                           : QAbstractItemView::NoEditTriggers);
    QObject::connect(t, &QTreeWidget::itemSelectionChanged, t, [t] {
        NMLISTVIEW nm;
        nm.hdr.code = LVN_ITEMCHANGED;
        nm.iItem = t->currentItem() ? t->indexOfTopLevelItem(t->currentItem()) : -1;
        nm.uNewState = LVIS_SELECTED;
        nm.uChanged = 0x8; // LVIF_STATE
        NotifyParent(t, &nm.hdr);
    });
    QObject::connect(t, &QTreeWidget::itemClicked, t,
                     [t](QTreeWidgetItem* item, int col) { NotifyItem(t, NM_CLICK, item, col); });
    QObject::connect(t, &QTreeWidget::itemDoubleClicked, t,
                     [t](QTreeWidgetItem* item, int col) { NotifyItem(t, NM_DBLCLK, item, col); });
    QObject::connect(t, &QTreeWidget::itemChanged, t, [t](QTreeWidgetItem* item, int col) {
        if (col != 0) {
            return;
        }
        CListCtrl* list = dynamic_cast<CListCtrl*>(WndFromWidget(t));
        if (list) {
            QString typed = item->text(0);
            QString before = item->data(0, Qt::UserRole + 1).toString();
            QSignalBlocker block(t);
            item->setText(0, before);
            list->EndLabelEdit(t->indexOfTopLevelItem(item), FromQt(typed));
        }
    });
    return t;
}

} // namespace

const ControlKind mor::afx::kListViewKind{"ListView", &MakeListView, &MakeWrapper<CListCtrl>};

DialogControl ListView(UINT id, ControlRect rect, DWORD style) {
    return MakeDialogControl(kListViewKind, id, "", rect, style);
}

BOOL CListCtrl::Create(DWORD style, const CRect& rect, CWnd* pParent, UINT nID) {
    return CreateOwnedControl(this, kListViewKind, "", style, rect, pParent, nID);
}

int CListCtrl::InsertColumn(int nCol, const std::string& heading, int nFormat, int nWidth, int) {
    auto* t = As<QTreeWidget>(this);
    if (!t) {
        return -1;
    }
    QStringList labels;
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
        for (int c = nCol; c + 1 < count; ++c) {
            item->setText(c, item->text(c + 1));
        }
    }
    t->setColumnCount(std::max(1, static_cast<int>(labels.size())));
    t->setHeaderLabels(labels);
    t->setProperty("morAfxColumns", static_cast<int>(labels.size()));
    return TRUE;
}

BOOL CListCtrl::SetColumnWidth(int nCol, int cx) {
    auto* t = As<QTreeWidget>(this);
    if (!t) {
        return FALSE;
    }
    t->setColumnWidth(nCol, cx);
    return TRUE;
}

int CListCtrl::InsertItem(int nItem, const std::string& text) {
    auto* t = As<QTreeWidget>(this);
    if (!t) {
        return -1;
    }
    int at = std::clamp(nItem, 0, t->topLevelItemCount());
    auto* item = new QTreeWidgetItem();
    item->setText(0, ToQt(text));
    item->setData(0, Qt::UserRole + 1, ToQt(text));
    if (t->property("morAfxEditLabels").toBool()) {
        item->setFlags(item->flags() | Qt::ItemIsEditable);
    }
    QSignalBlocker block(t);
    t->insertTopLevelItem(at, item);
    return at;
}

BOOL CListCtrl::SetItemText(int nItem, int nSubItem, const std::string& text) {
    auto* t = As<QTreeWidget>(this);
    QTreeWidgetItem* item = Item(t, nItem);
    if (!item || nSubItem < 0) {
        return FALSE;
    }
    QSignalBlocker block(t);
    item->setText(nSubItem, ToQt(text));
    if (nSubItem == 0) {
        item->setData(0, Qt::UserRole + 1, ToQt(text));
    }
    return TRUE;
}

std::string CListCtrl::GetItemText(int nItem, int nSubItem) const {
    QTreeWidgetItem* item = Item(As<QTreeWidget>(this), nItem);
    return item ? FromQt(item->text(nSubItem)) : std::string();
}

BOOL CListCtrl::DeleteItem(int nItem) {
    auto* t = As<QTreeWidget>(this);
    if (!Item(t, nItem)) {
        return FALSE;
    }
    QSignalBlocker block(t);
    delete t->takeTopLevelItem(nItem);
    return TRUE;
}

BOOL CListCtrl::DeleteAllItems() {
    auto* t = As<QTreeWidget>(this);
    if (!t) {
        return FALSE;
    }
    QSignalBlocker block(t);
    t->clear();
    return TRUE;
}

int CListCtrl::GetItemCount() const {
    auto* t = As<QTreeWidget>(this);
    return t ? t->topLevelItemCount() : 0;
}

int CListCtrl::GetNextItem(int nItem, int nFlags) const {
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
    auto* t = As<QTreeWidget>(this);
    QTreeWidgetItem* item = Item(t, nItem);
    if (!item) {
        return FALSE;
    }
    QSignalBlocker block(t);
    if (nMask & LVIS_SELECTED) {
        item->setSelected((nState & LVIS_SELECTED) != 0);
    }
    if ((nMask & LVIS_FOCUSED) && (nState & LVIS_FOCUSED)) {
        t->setCurrentItem(item, 0, QItemSelectionModel::NoUpdate);
    }
    return TRUE;
}

UINT CListCtrl::GetItemState(int nItem, UINT nMask) const {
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
    auto* t = As<QTreeWidget>(this);
    return t ? static_cast<UINT>(t->selectedItems().size()) : 0;
}

BOOL CListCtrl::EnsureVisible(int nItem, BOOL) {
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
    item->setData(0, Qt::UserRole, QVariant::fromValue(static_cast<quint64>(data)));
    return TRUE;
}

DWORD_PTR CListCtrl::GetItemData(int nItem) const {
    QTreeWidgetItem* item = Item(As<QTreeWidget>(this), nItem);
    return item ? static_cast<DWORD_PTR>(item->data(0, Qt::UserRole).value<quint64>()) : 0;
}

DWORD CListCtrl::SetExtendedStyle(DWORD dwNewStyle) {
    auto* t = As<QTreeWidget>(this);
    DWORD old = t ? t->property("morAfxExStyle").toUInt() : 0;
    if (t) {
        t->setProperty("morAfxExStyle", static_cast<uint>(dwNewStyle));
        t->setAllColumnsShowFocus((dwNewStyle & LVS_EX_FULLROWSELECT) != 0);
    }
    return old;
}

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
