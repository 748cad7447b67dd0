#include "platform/afx/qt/Controls.h"

#include "platform/afx/BitmapButton.h"
#include "platform/afx/Button.h"
#include "platform/afx/ComboBox.h"
#include "platform/afx/DateTimeCtrl.h"
#include "platform/afx/Edit.h"
#include "platform/afx/ListBox.h"
#include "platform/afx/ListCtrl.h"
#include "platform/afx/ProgressCtrl.h"
#include "platform/afx/Resources.h"
#include "platform/afx/ScrollBar.h"
#include "platform/afx/SpinButtonCtrl.h"
#include "platform/afx/Static.h"
#include "platform/afx/qt/AfxQt.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QGroupBox>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPixmap>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace mor::afx {
namespace {

// Typing past an edit's limit tells the parent (EN_MAXTEXT) instead of changing the text.
class EditFilter : public QObject {
public:
    bool eventFilter(QObject* obj, QEvent* e) override {
        auto* widget = static_cast<QWidget*>(obj);
        if (e->type() == QEvent::FocusIn) {
            NotifyParent(widget, EN_SETFOCUS);
        } else if (e->type() == QEvent::FocusOut) {
            NotifyParent(widget, EN_KILLFOCUS);
        } else if (e->type() == QEvent::KeyPress) {
            auto* ke = static_cast<QKeyEvent*>(e);
            QString text = ke->text();
            if (text.isEmpty() || text.at(0).unicode() < 0x20) {
                return false;
            }
            if (auto* line = qobject_cast<QLineEdit*>(widget)) {
                if (line->isReadOnly()) {
                    return false;
                }
                int limit = line->maxLength();
                if (line->text().size() - line->selectedText().size() >= limit) {
                    NotifyParent(widget, EN_MAXTEXT);
                    return true;
                }
            } else if (auto* multi = qobject_cast<QPlainTextEdit*>(widget)) {
                QVariant limit = multi->property("morAfxLimit");
                if (!multi->isReadOnly() && limit.isValid() && limit.toInt() > 0 &&
                    multi->toPlainText().size() - multi->textCursor().selectedText().size() >=
                        limit.toInt()) {
                    NotifyParent(widget, EN_MAXTEXT);
                    return true;
                }
            }
        }
        return false;
    }
};

EditFilter* TheEditFilter() {
    static EditFilter* filter = new EditFilter;
    return filter;
}

QButtonGroup* GroupOf(CWnd* parent, CWnd* previous, DWORD style) {
    // A group runs from a control with WS_GROUP to the next one; radio buttons in it exclude
    // each other.
    QAbstractButton* before = As<QAbstractButton>(previous);
    if (!(style & WS_GROUP) && before && before->group()) {
        return before->group();
    }
    auto* group = new QButtonGroup(ClientWidget(parent));
    group->setExclusive(true);
    return group;
}

QWidget* MakeWidget(ControlKind kind, const std::string& text, DWORD style,
                    const std::vector<std::string>& items, UINT image, QWidget* parentWidget,
                    CWnd* parent, CWnd* previous, int id) {
    const QString qtext = ToQt(text);
    switch (kind) {
    case ControlKind::PushButton:
    case ControlKind::BitmapButton: {
        auto* b = new QPushButton(qtext, parentWidget);
        b->setAutoDefault(false);
        b->setDefault((style & BS_TYPEMASK) == BS_DEFPUSHBUTTON);
        if (image) {
            if (const AfxImage* picture = FindImage(ResourceKind::Bitmap, image)) {
                b->setIcon(QPixmap::fromImage(picture->image));
                b->setIconSize(picture->image.size());
            }
        }
        QObject::connect(b, &QAbstractButton::clicked, b, [b] { NotifyParent(b, BN_CLICKED); });
        return b;
    }
    case ControlKind::CheckBox: {
        QAbstractButton* b = nullptr;
        if (style & BS_PUSHLIKE) {
            b = new QPushButton(qtext, parentWidget);
            b->setCheckable(true);
        } else {
            auto* c = new QCheckBox(qtext, parentWidget);
            c->setTristate((style & BS_TYPEMASK) == BS_3STATE ||
                           (style & BS_TYPEMASK) == BS_AUTO3STATE);
            b = c;
        }
        QObject::connect(b, &QAbstractButton::clicked, b, [b] { NotifyParent(b, BN_CLICKED); });
        return b;
    }
    case ControlKind::RadioButton: {
        auto* r = new QRadioButton(qtext, parentWidget);
        r->setAutoExclusive(false);
        GroupOf(parent, previous, style)->addButton(r);
        QObject::connect(r, &QAbstractButton::clicked, r, [r] { NotifyParent(r, BN_CLICKED); });
        return r;
    }
    case ControlKind::GroupBox: {
        auto* g = new QGroupBox(qtext, parentWidget);
        g->setFocusPolicy(Qt::NoFocus);
        return g;
    }
    case ControlKind::Static:
    case ControlKind::Picture: {
        auto* l = new QLabel(qtext, parentWidget);
        switch (style & SS_TYPEMASK) {
        case SS_CENTER:
            l->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
            break;
        case SS_RIGHT:
            l->setAlignment(Qt::AlignRight | Qt::AlignTop);
            break;
        case SS_BLACKFRAME:
            l->setFrameStyle(QFrame::Box | QFrame::Plain);
            break;
        default:
            l->setAlignment(Qt::AlignLeft | Qt::AlignTop);
            break;
        }
        if (style & SS_SUNKEN) {
            l->setFrameStyle(QFrame::Panel | QFrame::Sunken);
        }
        if (image) {
            const AfxImage* picture = FindImage(ResourceKind::Bitmap, image);
            if (!picture) {
                picture = FindImage(ResourceKind::Icon, image);
            }
            if (picture) {
                l->setPixmap(QPixmap::fromImage(picture->image));
            }
        }
        l->setWordWrap(kind == ControlKind::Static && !(style & SS_TYPEMASK));
        return l;
    }
    case ControlKind::Edit: {
        QWidget* w = nullptr;
        if (style & ES_MULTILINE) {
            auto* e = new QPlainTextEdit(parentWidget);
            e->setPlainText(qtext);
            e->setReadOnly(style & ES_READONLY);
            e->setTabChangesFocus(true);
            QObject::connect(e, &QPlainTextEdit::textChanged, e, [e] {
                NotifyParent(e, EN_UPDATE);
                NotifyParent(e, EN_CHANGE);
            });
            w = e;
        } else {
            auto* e = new QLineEdit(qtext, parentWidget);
            e->setReadOnly(style & ES_READONLY);
            if (style & ES_PASSWORD) {
                e->setEchoMode(QLineEdit::Password);
            }
            if (style & ES_CENTER) {
                e->setAlignment(Qt::AlignHCenter);
            } else if (style & ES_RIGHT) {
                e->setAlignment(Qt::AlignRight);
            }
            // The original's limit when none is set.
            e->setMaxLength(30000);
            QObject::connect(e, &QLineEdit::textChanged, e, [e] {
                NotifyParent(e, EN_UPDATE);
                NotifyParent(e, EN_CHANGE);
            });
            w = e;
        }
        w->installEventFilter(TheEditFilter());
        return w;
    }
    case ControlKind::ComboBox: {
        auto* c = new QComboBox(parentWidget);
        const DWORD type = style & 0x3;
        c->setEditable(type == CBS_DROPDOWN || type == CBS_SIMPLE);
        c->setInsertPolicy(QComboBox::NoInsert);
        c->setProperty("morAfxSorted", (style & CBS_SORT) != 0);
        c->setMaxVisibleItems(12);
        QObject::connect(c, &QComboBox::activated, c, [c](int) {
            NotifyParent(c, CBN_SELCHANGE);
            NotifyParent(c, CBN_SELENDOK);
        });
        if (c->lineEdit()) {
            QObject::connect(c->lineEdit(), &QLineEdit::textEdited, c, [c] {
                NotifyParent(c, CBN_EDITUPDATE);
                NotifyParent(c, CBN_EDITCHANGE);
            });
        }
        return c;
    }
    case ControlKind::ListBox: {
        auto* l = new QListWidget(parentWidget);
        if (style & LBS_NOSEL) {
            l->setSelectionMode(QAbstractItemView::NoSelection);
        } else if (style & LBS_EXTENDEDSEL) {
            l->setSelectionMode(QAbstractItemView::ExtendedSelection);
        } else if (style & LBS_MULTIPLESEL) {
            l->setSelectionMode(QAbstractItemView::MultiSelection);
        } else {
            l->setSelectionMode(QAbstractItemView::SingleSelection);
        }
        l->setProperty("morAfxSorted", (style & LBS_SORT) != 0);
        QObject::connect(l, &QListWidget::itemSelectionChanged, l,
                         [l] { NotifyParent(l, LBN_SELCHANGE); });
        QObject::connect(l, &QListWidget::itemDoubleClicked, l,
                         [l](QListWidgetItem*) { NotifyParent(l, LBN_DBLCLK); });
        return l;
    }
    case ControlKind::ScrollBar: {
        auto* s = new QScrollBar((style & SBS_VERT) ? Qt::Vertical : Qt::Horizontal, parentWidget);
        s->setRange(0, 100);
        QObject::connect(s, &QAbstractSlider::actionTriggered, s, [s](int action) {
            UINT code = SB_ENDSCROLL;
            switch (action) {
            case QAbstractSlider::SliderSingleStepSub:
                code = SB_LINEUP;
                break;
            case QAbstractSlider::SliderSingleStepAdd:
                code = SB_LINEDOWN;
                break;
            case QAbstractSlider::SliderPageStepSub:
                code = SB_PAGEUP;
                break;
            case QAbstractSlider::SliderPageStepAdd:
                code = SB_PAGEDOWN;
                break;
            case QAbstractSlider::SliderMove:
                code = SB_THUMBTRACK;
                break;
            default:
                return;
            }
            CWnd* self = WndFromWidget(s);
            CWnd* owner = self ? self->GetParent() : nullptr;
            if (owner) {
                UINT msg = s->orientation() == Qt::Vertical ? WM_VSCROLL : WM_HSCROLL;
                owner->SendMessage(msg,
                                   MAKEWPARAM(code, static_cast<unsigned>(s->sliderPosition())),
                                   reinterpret_cast<LPARAM>(self->m_hWnd));
            }
        });
        return s;
    }
    case ControlKind::Spin: {
        auto* s = new SpinWidget(parentWidget, style);
        if ((style & UDS_AUTOBUDDY) && previous) {
            s->m_buddy = WindowWidget(previous);
        }
        return s;
    }
    case ControlKind::Progress: {
        auto* p = new QProgressBar(parentWidget);
        p->setRange(0, 100);
        p->setValue(0);
        p->setTextVisible(false);
        if (style & PBS_VERTICAL) {
            p->setOrientation(Qt::Vertical);
        }
        return p;
    }
    case ControlKind::ListView: {
        auto* t = new QTreeWidget(parentWidget);
        t->setRootIsDecorated(false);
        t->setColumnCount(1);
        t->setHeaderHidden(false);
        t->setSelectionMode((style & LVS_SINGLESEL) ? QAbstractItemView::SingleSelection
                                                    : QAbstractItemView::ExtendedSelection);
        t->setProperty("morAfxEditLabels", (style & LVS_EDITLABELS) != 0);
        t->setEditTriggers((style & LVS_EDITLABELS) ? QAbstractItemView::SelectedClicked |
                                                          QAbstractItemView::EditKeyPressed
                                                    : QAbstractItemView::NoEditTriggers);
        QObject::connect(t, &QTreeWidget::itemSelectionChanged, t, [t] {
            NMLISTVIEW nm;
            nm.hdr.code = LVN_ITEMCHANGED;
            nm.iItem = t->currentItem() ? t->indexOfTopLevelItem(t->currentItem()) : -1;
            nm.uNewState = LVIS_SELECTED;
            nm.uChanged = 0x8; // LVIF_STATE
            NotifyParent(t, &nm.hdr);
        });
        QObject::connect(t, &QTreeWidget::itemClicked, t, [t](QTreeWidgetItem* item, int col) {
            NMLISTVIEW nm;
            nm.hdr.code = NM_CLICK;
            nm.iItem = t->indexOfTopLevelItem(item);
            nm.iSubItem = col;
            NotifyParent(t, &nm.hdr);
        });
        QObject::connect(t, &QTreeWidget::itemDoubleClicked, t,
                         [t](QTreeWidgetItem* item, int col) {
                             NMLISTVIEW nm;
                             nm.hdr.code = NM_DBLCLK;
                             nm.iItem = t->indexOfTopLevelItem(item);
                             nm.iSubItem = col;
                             NotifyParent(t, &nm.hdr);
                         });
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
    case ControlKind::DateTime: {
        auto* d = new QDateTimeEdit(QDateTime::currentDateTime(), parentWidget);
        if ((style & DTS_TIMEFORMAT) == DTS_TIMEFORMAT) {
            d->setDisplayFormat("HH:mm:ss");
        } else {
            d->setDisplayFormat("dd/MM/yyyy");
            d->setCalendarPopup(!(style & DTS_UPDOWN));
        }
        QObject::connect(d, &QDateTimeEdit::dateTimeChanged, d, [d] {
            NMHDR hdr;
            hdr.code = DTN_DATETIMECHANGE;
            NotifyParent(d, &hdr);
        });
        return d;
    }
    default:
        return nullptr;
    }
    (void)items;
    (void)id;
}

std::unique_ptr<CWnd> MakeWrapperFor(ControlKind kind) {
    switch (kind) {
    case ControlKind::PushButton:
    case ControlKind::CheckBox:
    case ControlKind::RadioButton:
    case ControlKind::GroupBox:
        return std::make_unique<CButton>();
    case ControlKind::BitmapButton:
        return std::make_unique<CBitmapButton>();
    case ControlKind::Static:
    case ControlKind::Picture:
        return std::make_unique<CStatic>();
    case ControlKind::Edit:
        return std::make_unique<CEdit>();
    case ControlKind::ComboBox:
        return std::make_unique<CComboBox>();
    case ControlKind::ListBox:
        return std::make_unique<CListBox>();
    case ControlKind::ScrollBar:
        return std::make_unique<CScrollBar>();
    case ControlKind::Spin:
        return std::make_unique<CSpinButtonCtrl>();
    case ControlKind::Progress:
        return std::make_unique<CProgressCtrl>();
    case ControlKind::ListView:
        return std::make_unique<CListCtrl>();
    case ControlKind::DateTime:
        return std::make_unique<CDateTimeCtrl>();
    default:
        return std::make_unique<CWnd>();
    }
}

void Finish(QWidget* widget, const QRect& pixels, DWORD style, UINT id, bool hidden) {
    widget->setGeometry(pixels);
    widget->setProperty("morAfxId", static_cast<int>(id));
    widget->setProperty("morAfxStyle", QVariant::fromValue(static_cast<quint32>(style)));
    if (style & WS_DISABLED) {
        widget->setEnabled(false);
    }
    // A hidden control is hidden explicitly, so showing its parent does not show it.
    if (hidden) {
        widget->hide();
    } else {
        widget->show();
    }
}

} // namespace

CWnd* CreateControl(CWnd* parent, const DialogControl& control, const QRect& pixels,
                    CWnd* previous) {
    QWidget* parentWidget = ClientWidget(parent);
    if (!parentWidget) {
        return nullptr;
    }
    QWidget* widget =
        MakeWidget(control.kind, control.text, control.style, control.items, control.image,
                   parentWidget, parent, previous, static_cast<int>(control.id));
    if (!widget) {
        return nullptr;
    }
    std::unique_ptr<CWnd> wrapper = MakeWrapperFor(control.kind);
    CWnd* raw = wrapper.get();
    AttachWidget(raw, widget, widget, false);
    Finish(widget, pixels, control.style, control.id, control.hidden);
    raw->Impl().m_style = control.style;
    parent->Impl().m_controls.push_back(std::move(wrapper));
    if (!control.items.empty()) {
        if (qobject_cast<QComboBox*>(widget)) {
            for (const std::string& item : control.items) {
                static_cast<CComboBox*>(raw)->AddString(item);
            }
        } else if (qobject_cast<QListWidget*>(widget)) {
            for (const std::string& item : control.items) {
                static_cast<CListBox*>(raw)->AddString(item);
            }
        }
    }
    return raw;
}

BOOL CreateOwnedControl(CWnd* wrapper, ControlKind kind, const std::string& text, DWORD style,
                        const CRect& rect, CWnd* parent, UINT id) {
    QWidget* parentWidget = ClientWidget(parent);
    if (!parentWidget || WindowWidget(wrapper)) {
        return FALSE;
    }
    QWidget* widget =
        MakeWidget(kind, text, style, {}, 0, parentWidget, parent, nullptr, static_cast<int>(id));
    if (!widget) {
        return FALSE;
    }
    AttachWidget(wrapper, widget, widget, true);
    Finish(widget, ToQRect(rect), style, id, !(style & WS_VISIBLE));
    wrapper->Impl().m_style = style;
    return TRUE;
}

bool SetControlText(QWidget* widget, const std::string& text) {
    QString q = ToQt(text);
    if (auto* b = qobject_cast<QAbstractButton*>(widget)) {
        b->setText(q);
    } else if (auto* l = qobject_cast<QLabel*>(widget)) {
        l->setText(q);
    } else if (auto* e = qobject_cast<QLineEdit*>(widget)) {
        e->setText(q.left(e->maxLength()));
    } else if (auto* m = qobject_cast<QPlainTextEdit*>(widget)) {
        m->setPlainText(q.replace("\r\n", "\n"));
    } else if (auto* c = qobject_cast<QComboBox*>(widget)) {
        if (c->isEditable()) {
            c->setEditText(q);
        }
    } else if (auto* g = qobject_cast<QGroupBox*>(widget)) {
        g->setTitle(q);
    } else {
        return false;
    }
    return true;
}

std::optional<std::string> ControlText(const QWidget* widget) {
    if (auto* b = qobject_cast<const QAbstractButton*>(widget)) {
        return FromQt(b->text());
    }
    if (auto* l = qobject_cast<const QLabel*>(widget)) {
        return FromQt(l->text());
    }
    if (auto* e = qobject_cast<const QLineEdit*>(widget)) {
        return FromQt(e->text());
    }
    if (auto* m = qobject_cast<const QPlainTextEdit*>(widget)) {
        return FromQt(m->toPlainText().replace("\n", "\r\n"));
    }
    if (auto* c = qobject_cast<const QComboBox*>(widget)) {
        return FromQt(c->currentText());
    }
    if (auto* g = qobject_cast<const QGroupBox*>(widget)) {
        return FromQt(g->title());
    }
    return std::nullopt;
}

void SetButtonChecked(QAbstractButton* button, bool checked) {
    if (!button) {
        return;
    }
    QSignalBlocker block(button);
    QButtonGroup* group = button->group();
    if (group && !checked && button->isChecked()) {
        group->setExclusive(false);
        button->setChecked(false);
        group->setExclusive(true);
        return;
    }
    if (!button->isCheckable()) {
        button->setCheckable(true);
    }
    button->setChecked(checked);
}

bool StartsWithNoCase(const QString& text, const QString& prefix) {
    return text.startsWith(prefix, Qt::CaseInsensitive);
}

SpinWidget::SpinWidget(QWidget* parent, DWORD style) : QWidget(parent), m_style(style) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    auto* up = new QToolButton(this);
    auto* down = new QToolButton(this);
    up->setArrowType(Qt::UpArrow);
    down->setArrowType(Qt::DownArrow);
    up->setObjectName("up");
    down->setObjectName("down");
    layout->addWidget(up);
    layout->addWidget(down);
    QObject::connect(up, &QToolButton::clicked, this, [this] { Step(1); });
    QObject::connect(down, &QToolButton::clicked, this, [this] { Step(-1); });
}

void SpinWidget::Step(int direction) {
    // The up arrow counts towards the upper bound, as the platform's default arrangement does.
    int delta = (m_lower <= m_upper) ? direction : -direction;
    NMUPDOWN nm;
    nm.hdr.code = UDN_DELTAPOS;
    nm.iPos = m_pos;
    nm.iDelta = delta;
    if (NotifyParent(this, &nm.hdr) != 0) {
        return;
    }
    int lo = std::min(m_lower, m_upper);
    int hi = std::max(m_lower, m_upper);
    int next = m_pos + nm.iDelta;
    if (next > hi) {
        next = (m_style & UDS_WRAP) ? lo : hi;
    } else if (next < lo) {
        next = (m_style & UDS_WRAP) ? hi : lo;
    }
    m_pos = next;
    if ((m_style & UDS_SETBUDDYINT) && m_buddy) {
        SetControlText(m_buddy, std::to_string(m_pos));
    }
    CWnd* self = WndFromWidget(this);
    CWnd* owner = self ? self->GetParent() : nullptr;
    if (owner) {
        UINT msg = (m_style & UDS_HORZ) ? WM_HSCROLL : WM_VSCROLL;
        owner->SendMessage(msg, MAKEWPARAM(SB_THUMBPOSITION, static_cast<unsigned>(m_pos)),
                           reinterpret_cast<LPARAM>(self->m_hWnd));
    }
}

} // namespace mor::afx
