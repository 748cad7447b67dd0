/*
 * Builds text labels and pictures with one QLabel factory and adds painting for texts with tab
 * stops. A label's mnemonic starts with the dialog as its buddy, and MakeMnemonicBuddy later hands
 * it to the next control. SetTabStops hangs a painter on the label as an event filter and stores
 * the stops in pixels, which the filter reads back at each paint.
 */
#include "platform/afx/Static.h"

#include "platform/afx/Resources.h"
#include "platform/afx/qt/Controls.h"
#include "platform/afx/qt/TabbedText.h"

#include <QEvent>
#include <QLabel>
#include <QPainter>
#include <QPixmap>

using namespace mor::afx;

namespace {

// A text with tab stops: the label's one line is painted with them, from the inset of a list
// box's rows; its mnemonic marks are not shown.
class TabbedLabelPainter : public QObject {
public:
    using QObject::QObject;

    // Takes over the paint event only while the text holds a tab; returning true keeps QLabel from
    // painting as well. With false, other events and plain texts go their usual way.
    bool eventFilter(QObject* watched, QEvent* event) override {
        auto* label = qobject_cast<QLabel*>(watched);
        if (event->type() != QEvent::Paint || !label || !label->text().contains('\t')) {
            return false;
        }
        QString text;
        const QString raw = label->text();
        for (qsizetype at = 0; at < raw.size(); ++at) {
            // QLabel reads & as a mnemonic mark only when it has a buddy, and so does this:
            // "&Name" becomes "Name", "a&&b" becomes "a&b", and a lone & at the end stays.
            if (raw[at] == '&' && label->buddy() && at + 1 < raw.size()) {
                ++at;
            }
            text.append(raw[at]);
        }
        QPainter painter(label);
        painter.setFont(label->font());
        painter.setPen(label->palette().color(
            label->isEnabled() ? QPalette::Normal : QPalette::Disabled, label->foregroundRole()));
        DrawTabbedText(painter, label->contentsRect().adjusted(ListRowTextInset(label), 0, 0, 0),
                       text, TabStopPixels(label), Qt::AlignLeft | Qt::AlignTop);
        return true;
    }
};

// Static texts and pictures share CStatic.
QWidget* MakeStatic(const DialogControl& c, QWidget* parentWidget, CWnd*, CWnd*) {
    auto* l = new QLabel(ToQt(c.text), parentWidget);
    switch (c.style & SS_TYPEMASK) {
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
    if (c.style & SS_SUNKEN) {
        l->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    }
    if (c.image) {
        const AfxImage* picture = FindImage(ResourceKind::Bitmap, c.image);
        if (!picture) {
            picture = FindImage(ResourceKind::Icon, c.image);
        }
        if (picture) {
            l->setPixmap(QPixmap::fromImage(picture->image));
        }
    }
    // Only a text entry with no type bits set wraps; pictures and centred or right-aligned texts
    // do not.
    l->setWordWrap(c.kind == &kStaticKind && !(c.style & SS_TYPEMASK));
    if (c.kind == &kStaticKind && !(c.style & SS_NOPREFIX)) {
        // Until a control follows it, its mnemonic leads to the dialog itself.
        l->setBuddy(parentWidget);
    }
    return l;
}

} // namespace

void mor::afx::MakeMnemonicBuddy(QWidget* previous, QWidget* next) {
    auto* label = qobject_cast<QLabel*>(previous);
    // A buddy that is still the parent marks a mnemonic nobody has claimed. A label made with
    // SS_NOPREFIX has no buddy and is passed over, and one already claimed keeps its control.
    if (label && next && label->buddy() == label->parentWidget()) {
        label->setBuddy(next);
    }
}

const ControlKind mor::afx::kStaticKind{"Static", &MakeStatic, &MakeWrapper<CStatic>};
const ControlKind mor::afx::kPictureKind{"Picture", &MakeStatic, &MakeWrapper<CStatic>};

DialogControl Static(UINT id, const std::string& text, ControlRect rect, DWORD style) {
    return MakeDialogControl(kStaticKind, id, text, rect, style);
}

DialogControl Picture(UINT id, UINT image, ControlRect rect, DWORD style) {
    DialogControl control = MakeDialogControl(kPictureKind, id, "", rect, style);
    control.image = image;
    return control;
}

BOOL CStatic::Create(const char* text, DWORD style, const CRect& rect, CWnd* pParent, UINT nID) {
    return CreateOwnedControl(this, kStaticKind, text ? text : "", style, rect, pParent, nID);
}

BOOL CStatic::SetTabStops(int nTabStops, const int* rgTabStops) {
    auto* l = As<QLabel>(this);
    const std::optional<QList<int>> stops = TabStopsFromDialogUnits(nTabStops, rgTabStops);
    if (!l || !stops) {
        return FALSE;
    }
    // Stops already stored mean the painter is in place, so a later call only replaces the stops.
    // The label is the painter's parent and deletes it.
    if (TabStopPixels(l).isEmpty()) {
        l->installEventFilter(new TabbedLabelPainter(l));
    }
    SetTabStopPixels(l, *stops);
    return TRUE;
}

// The answer is null whatever the label showed before, and a null handle leaves the picture alone.
HBITMAP CStatic::SetBitmap(HBITMAP hBitmap) {
    if (auto* l = As<QLabel>(this); l && hBitmap) {
        l->setPixmap(QPixmap::fromImage(hBitmap->image));
    }
    return nullptr;
}

HICON CStatic::SetIcon(HICON hIcon) {
    return SetBitmap(hIcon);
}
