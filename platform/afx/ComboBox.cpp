/*
 * Builds combo boxes on QComboBox and gives CComboBox the platform's list operations. MakeComboBox
 * turns the user's choices and typing into notifications to the parent, while the methods that
 * change the entries or the selection from code block the box's signals. The wish for sorting is
 * kept as a property of the widget, which AddString obeys and InsertString does not read. Indexes
 * count from 0, and CB_ERR stands for a missing widget, an index out of range or a search without
 * a match.
 */
#include "platform/afx/ComboBox.h"

#include "platform/afx/qt/Controls.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QCoreApplication>
#include <QLineEdit>
#include <QPointer>
#include <QProxyStyle>

#include <algorithm>

using namespace mor::afx;

namespace {

// Every drop-down list drops a list of at most its rows below the box, as on the platform;
// some styles would open a menu of all the entries over the box instead.
class DroppedListStyle : public QProxyStyle {
public:
    int styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                  QStyleHintReturn* returnData) const override {
        if (hint == SH_ComboBox_Popup) {
            return 0;
        }
        return QProxyStyle::styleHint(hint, option, widget, returnData);
    }
};

QStyle* DroppedList() {
    // Owned by the application, so it goes with the widgets that use it.
    static QPointer<QStyle> style;
    // QWidget::setStyle does not take ownership, so the boxes can share one style. The QPointer
    // turns null when the application deletes it, and the next call then makes a new one.
    if (!style) {
        style = new DroppedListStyle;
        style->setParent(QCoreApplication::instance());
    }
    return style;
}

constexpr int kFewestRows = 5;
constexpr int kMostRows = 12;

QWidget* MakeComboBox(const DialogControl& control, QWidget* parentWidget, CWnd*, CWnd*) {
    auto* c = new QComboBox(parentWidget);
    // The two low bits hold the type as a number (simple 1, drop-down 2, drop-down list 3).
    // Testing single bits would take a drop-down list for both of the others.
    const DWORD type = control.style & 0x3;
    c->setEditable(type == CBS_DROPDOWN || type == CBS_SIMPLE);
    // Otherwise Qt would add typed text to the list when Enter is pressed.
    c->setInsertPolicy(QComboBox::NoInsert);
    c->setProperty("morAfxSorted", (control.style & CBS_SORT) != 0);
    c->setMaxVisibleItems(kMostRows);
    if (type != CBS_SIMPLE) {
        c->setStyle(DroppedList());
    }
    // Qt sends activated only for a choice by the user, even of the entry already current, so a
    // selection made by code does not notify the parent.
    QObject::connect(c, &QComboBox::activated, c, [c](int) {
        NotifyParent(c, CBN_SELCHANGE);
        NotifyParent(c, CBN_SELENDOK);
    });
    if (QLineEdit* line = c->lineEdit()) {
        // Whichever of the two signals comes first takes back a character beyond the code page.
        QObject::connect(line, &QLineEdit::textChanged, c,
                         [line] { static_cast<void>(KeepWithinCodePage(line)); });
        // Qt sends textEdited for the user's edits but not for text set by code, so only the
        // former reach the parent as CBN_EDITUPDATE and CBN_EDITCHANGE.
        QObject::connect(line, &QLineEdit::textEdited, c, [c, line] {
            if (!KeepWithinCodePage(line)) {
                return;
            }
            NotifyParent(c, CBN_EDITUPDATE);
            NotifyParent(c, CBN_EDITCHANGE);
        });
    }
    return c;
}

} // namespace

// The height given for a drop-down box includes its dropped list. The part above the closed height
// is turned into a number of rows, and the box itself gets the closed height.
QRect mor::afx::ClosedComboBoxPlace(QWidget* widget, const QRect& pixels, DWORD style) {
    auto* c = qobject_cast<QComboBox*>(widget);
    if (!c || (style & 0x3) == CBS_SIMPLE || pixels.height() <= kComboBoxClosedHeight) {
        return pixels;
    }
    const int rowHeight = std::max(1, c->fontMetrics().height() + 2);
    const int rows = (pixels.height() - kComboBoxClosedHeight) / rowHeight;
    // With rows 16 pixels high, 100 pixels beyond the closed height give 6 rows; 32 pixels would
    // give 2 and are raised to 5, and 400 would give 25 and are cut to 12.
    c->setMaxVisibleItems(std::clamp(rows, kFewestRows, kMostRows));
    return QRect(pixels.x(), pixels.y(), pixels.width(), kComboBoxClosedHeight);
}

const ControlKind mor::afx::kComboBoxKind{"ComboBox", &MakeComboBox, &MakeWrapper<CComboBox>,
                                          &AddItems<CComboBox>};

DialogControl Combo(UINT id, ControlRect rect, DWORD style) {
    return MakeDialogControl(kComboBoxKind, id, "", rect, style);
}

BOOL CComboBox::Create(DWORD style, const CRect& rect, CWnd* pParent, UINT nID) {
    return CreateOwnedControl(this, kComboBoxKind, "", style, rect, pParent, nID);
}

int CComboBox::AddString(const std::string& text) {
    auto* c = As<QComboBox>(this);
    if (!c) {
        return CB_ERR;
    }
    QString q = ToQt(text);
    int index = c->count();
    if (c->property("morAfxSorted").toBool()) {
        index = 0;
        // The new entry goes before the first greater one, and so after its equals: "Beta" added
        // to "Alpha", "beta", "Gamma" gets index 2. This relies on the entries already being in
        // order.
        while (index < c->count() && c->itemText(index).compare(q, Qt::CaseInsensitive) <= 0) {
            ++index;
        }
    }
    QSignalBlocker block(c);
    c->insertItem(index, q);
    // Adding to an empty drop list must not select the entry, as the platform's does not.
    if (c->count() == 1 && !c->isEditable()) {
        c->setCurrentIndex(-1);
    }
    return index;
}

int CComboBox::InsertString(int nIndex, const std::string& text) {
    auto* c = As<QComboBox>(this);
    if (!c || nIndex > c->count()) {
        return CB_ERR;
    }
    // A negative index appends, and so does one equal to the count; a greater one has been refused
    // above.
    int index = nIndex < 0 ? c->count() : nIndex;
    QSignalBlocker block(c);
    int current = c->currentIndex();
    c->insertItem(index, ToQt(text));
    // Qt selects the first entry put into an empty list, so a box that had no selection is set
    // back to none.
    if (current < 0 && !c->isEditable()) {
        c->setCurrentIndex(-1);
    }
    return index;
}

// On success the result is the number of entries left, not an index.
int CComboBox::DeleteString(UINT nIndex) {
    auto* c = As<QComboBox>(this);
    if (!c || static_cast<int>(nIndex) >= c->count()) {
        return CB_ERR;
    }
    QSignalBlocker block(c);
    c->removeItem(static_cast<int>(nIndex));
    return c->count();
}

void CComboBox::ResetContent() {
    if (auto* c = As<QComboBox>(this)) {
        QSignalBlocker block(c);
        c->clear();
        if (c->isEditable()) {
            c->setEditText(QString());
        }
    }
}

int CComboBox::GetCount() const {
    auto* c = As<QComboBox>(this);
    return c ? c->count() : CB_ERR;
}

int CComboBox::GetCurSel() const {
    auto* c = As<QComboBox>(this);
    if (!c || c->currentIndex() < 0) {
        return CB_ERR;
    }
    // An editable box whose text no longer matches its entry has no selection.
    if (c->isEditable() && c->currentText() != c->itemText(c->currentIndex())) {
        return CB_ERR;
    }
    return c->currentIndex();
}

int CComboBox::SetCurSel(int nSelect) {
    auto* c = As<QComboBox>(this);
    if (!c) {
        return CB_ERR;
    }
    QSignalBlocker block(c);
    // An index out of range, -1 included, clears the selection and the typed text. The result is
    // CB_ERR even when clearing was what the caller wanted.
    if (nSelect < 0 || nSelect >= c->count()) {
        c->setCurrentIndex(-1);
        if (c->isEditable()) {
            c->setEditText(QString());
        }
        return CB_ERR;
    }
    c->setCurrentIndex(nSelect);
    return nSelect;
}

int CComboBox::GetLBText(int nIndex, std::string& text) const {
    auto* c = As<QComboBox>(this);
    if (!c || nIndex < 0 || nIndex >= c->count()) {
        return CB_ERR;
    }
    text = FromQt(c->itemText(nIndex));
    // The length is counted in the converted text, not in Qt's characters. On CB_ERR the caller's
    // string is left untouched.
    return static_cast<int>(text.size());
}

std::string CComboBox::GetLBText(int nIndex) const {
    std::string text;
    GetLBText(nIndex, text);
    return text;
}

int CComboBox::GetLBTextLen(int nIndex) const {
    std::string text;
    return GetLBText(nIndex, text);
}

int CComboBox::FindString(int nStartAfter, const std::string& prefix) const {
    auto* c = As<QComboBox>(this);
    if (!c || c->count() == 0) {
        return CB_ERR;
    }
    QString q = ToQt(prefix);
    int n = c->count();
    for (int k = 1; k <= n; ++k) {
        // The search starts after the given entry and wraps round: with 5 entries and a start of 3
        // it looks at 4, 0, 1, 2 and last at 3 itself. Any negative start begins at entry 0.
        int i = ((nStartAfter < 0 ? -1 : nStartAfter) + k) % n;
        if (StartsWithNoCase(c->itemText(i), q)) {
            return i;
        }
    }
    return CB_ERR;
}

int CComboBox::FindStringExact(int nIndexStart, const std::string& text) const {
    auto* c = As<QComboBox>(this);
    if (!c || c->count() == 0) {
        return CB_ERR;
    }
    QString q = ToQt(text);
    int n = c->count();
    for (int k = 1; k <= n; ++k) {
        int i = ((nIndexStart < 0 ? -1 : nIndexStart) + k) % n;
        // Exact means the whole text and not just its beginning; case is still ignored.
        if (c->itemText(i).compare(q, Qt::CaseInsensitive) == 0) {
            return i;
        }
    }
    return CB_ERR;
}

// Without a match the selection stays as it was.
int CComboBox::SelectString(int nStartAfter, const std::string& prefix) {
    int index = FindString(nStartAfter, prefix);
    if (index != CB_ERR) {
        SetCurSel(index);
    }
    return index;
}

int CComboBox::SetItemData(int nIndex, DWORD_PTR data) {
    auto* c = As<QComboBox>(this);
    if (!c || nIndex < 0 || nIndex >= c->count()) {
        return CB_ERR;
    }
    // Stored as a 64-bit number so that a pointer-sized value fits; GetItemData must read it back
    // as the same type.
    c->setItemData(nIndex, QVariant::fromValue(static_cast<quint64>(data)));
    return CB_OKAY;
}

DWORD_PTR CComboBox::GetItemData(int nIndex) const {
    auto* c = As<QComboBox>(this);
    if (!c || nIndex < 0 || nIndex >= c->count()) {
        return static_cast<DWORD_PTR>(CB_ERR);
    }
    // An entry that was never given data yields 0.
    return static_cast<DWORD_PTR>(c->itemData(nIndex).value<quint64>());
}

BOOL CComboBox::LimitText(int nMaxChars) {
    auto* c = As<QComboBox>(this);
    if (!c || !c->lineEdit()) {
        return FALSE;
    }
    // Zero or less stands for a limit of 30000 characters, not for a box that takes no text.
    c->lineEdit()->setMaxLength(nMaxChars > 0 ? nMaxChars : 30000);
    return TRUE;
}

void CComboBox::ShowDropDown(BOOL bShowIt) {
    if (auto* c = As<QComboBox>(this)) {
        bShowIt ? c->showPopup() : c->hidePopup();
    }
}

BOOL CComboBox::GetDroppedState() const {
    auto* c = As<QComboBox>(this);
    return c && c->view() && c->view()->isVisible() ? TRUE : FALSE;
}
