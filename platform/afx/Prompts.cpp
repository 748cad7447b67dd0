#include "platform/afx/Prompts.h"

#include "platform/afx/BoxTurn.h"
#include "platform/afx/Dialog.h"
#include "platform/afx/FileDialog.h"
#include "platform/afx/Menu.h"
#include "platform/afx/PaintScope.h"
#include "platform/afx/PrintDialog.h"
#include "platform/afx/Resources.h"
#include "platform/afx/WinApp.h"
#include "platform/afx/qt/AfxQt.h"
#include "platform/base/Cp1252.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QEventLoop>
#include <QGuiApplication>
#include <QLabel>
#include <QLayout>
#include <QMenu>
#include <QMessageBox>
#include <QPrintDialog>
#include <QPrinter>
#include <QPushButton>
#include <QScrollArea>
#include <QStyle>
#include <QTimer>
#include <QWindow>

#include <algorithm>
#include <memory>

namespace mor::afx {
namespace {

constexpr int kFrameWatchTickMs = 50;
constexpr int kFrameWatchTicks = 100;
constexpr const char* kScrolledTextName = "mor-scrolled-text";
// A scrolled text shows at least this many pixels of itself.
constexpr int kLeastScrolledTextHeight = 60;

// A box too tall for the screen (a long list in its text) shows its text in a scrolling area,
// so that the box and its buttons stay wholly on the screen whatever the text's length.
void ScrollTextThatDoesNotFit(QMessageBox& box, const QWidget* owner) {
    const int overflow = box.height() - LargestAreaOnScreen(&box, owner).height();
    if (overflow <= 0) {
        return;
    }
    auto* area = box.findChild<QScrollArea*>(QLatin1String(kScrolledTextName));
    if (!area) {
        auto* label = box.findChild<QLabel*>(QStringLiteral("qt_msgbox_label"));
        if (!label || !box.layout()) {
            return;
        }
        area = new QScrollArea(&box);
        area->setObjectName(QLatin1String(kScrolledTextName));
        area->setFrameShape(QFrame::NoFrame);
        area->setWidgetResizable(true);
        area->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        const QSize shown = label->size();
        delete box.layout()->replaceWidget(label, area);
        area->setWidget(label);
        const int bar = area->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, area);
        // A gap between the text's longest line and the scroll bar, as between two widgets.
        const int gap = std::max(
            0, area->style()->pixelMetric(QStyle::PM_LayoutHorizontalSpacing, nullptr, area));
        area->setMinimumSize(shown.width() + gap + bar, shown.height());
    }
    area->setMinimumHeight(std::max(kLeastScrolledTextHeight, area->minimumHeight() - overflow));
    // The box takes its size from its layout now.
    QCoreApplication::sendPostedEvents(&box, QEvent::LayoutRequest);
}

// Shows the real thing.
class QtPrompts : public PromptHandler {
public:
    int MessageBox(const std::string& text, const std::string& caption, UINT type) override {
        return Show(ToQt(text), caption, type, nullptr);
    }
    int MessageBoxUtf8(const std::string& text, const std::string& caption, UINT type,
                       CWnd* owner) override {
        return Show(QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())), caption,
                    type, OwnerWidget(owner));
    }

private:
    static int Show(const QString& text, const std::string& caption, UINT type, QWidget* owner) {
        QMessageBox box;
        box.setText(text);
        std::string title = caption;
        if (title.empty() && AfxGetApp()) {
            title = AfxGetApp()->m_pszAppName;
        }
        box.setWindowTitle(ToQt(title));
        switch (type & MB_ICONMASK) {
        case MB_ICONHAND:
            box.setIcon(QMessageBox::Critical);
            break;
        case MB_ICONQUESTION:
            box.setIcon(QMessageBox::Question);
            break;
        case MB_ICONEXCLAMATION:
            box.setIcon(QMessageBox::Warning);
            break;
        case MB_ICONASTERISK:
            box.setIcon(QMessageBox::Information);
            break;
        default:
            break;
        }
        struct Button {
            QMessageBox::StandardButton qt;
            int id;
        };
        std::vector<Button> buttons;
        switch (type & MB_TYPEMASK) {
        case MB_OKCANCEL:
            buttons = {{QMessageBox::Ok, IDOK}, {QMessageBox::Cancel, IDCANCEL}};
            break;
        case MB_ABORTRETRYIGNORE:
            buttons = {{QMessageBox::Abort, IDABORT},
                       {QMessageBox::Retry, IDRETRY},
                       {QMessageBox::Ignore, IDIGNORE}};
            break;
        case MB_YESNOCANCEL:
            buttons = {{QMessageBox::Yes, IDYES},
                       {QMessageBox::No, IDNO},
                       {QMessageBox::Cancel, IDCANCEL}};
            break;
        case MB_YESNO:
            buttons = {{QMessageBox::Yes, IDYES}, {QMessageBox::No, IDNO}};
            break;
        case MB_RETRYCANCEL:
            buttons = {{QMessageBox::Retry, IDRETRY}, {QMessageBox::Cancel, IDCANCEL}};
            break;
        default:
            buttons = {{QMessageBox::Ok, IDOK}};
            break;
        }
        for (const Button& b : buttons) {
            box.addButton(b.qt);
        }
        size_t def = (type & MB_DEFBUTTON2) && buttons.size() > 1 ? 1 : 0;
        box.setDefaultButton(buttons[def].qt);
        // Closed without a button: the Cancel answer where there is one.
        const int closedAnswer = buttons.size() == 1 ? IDOK : IDCANCEL;
        if (!ModalRun::MayStart()) {
            return closedAnswer;
        }
        if (type & MB_SYSTEMMODAL) {
            // Above every window, without holding the program's own windows: they keep
            // working and can be closed while it shows, as when a worker thread showed it.
            box.setWindowFlag(Qt::WindowStaysOnTopHint);
            box.setWindowModality(Qt::NonModal);
        } else {
            box.setWindowModality(Qt::ApplicationModal);
        }
        // Centred over its owner (the given one, else the dialog in front, else the main
        // window), placed before it shows so that a window manager keeps it there too.
        if (!owner || !owner->isVisible()) {
            owner = QApplication::activeModalWidget();
        }
        if (!owner && AfxGetMainWnd()) {
            owner = WindowWidget(AfxGetMainWnd());
        }
        if (owner) {
            owner = owner->window();
        }
        // The box's own area over its owner's, placed as an area (not by its frame's corner) so
        // that a window manager's title bar does not push it off centre; wholly on the screen
        // even over a small owner near its edge.
        auto centre = [&box, owner] { box.setGeometry(CentredAreaOver(&box, owner)); };
        box.adjustSize();
        centre();
        box.winId();
        if (owner && owner->windowHandle() && box.windowHandle()) {
            box.windowHandle()->setTransientParent(owner->windowHandle());
        }
        QEventLoop loop;
        StandingBox standing(&box);
        QObject::connect(&box, &QMessageBox::finished, &loop, [&loop, &standing] {
            standing.End();
            loop.exit(0);
        });
        const QSize planned = box.size();
        box.show();
        ScrollTextThatDoesNotFit(box, owner);
        if (box.size() != planned) {
            // The box sizes itself to its text as it shows.
            centre();
        }
        // Placed again once a window manager has framed it (the same frame seen twice): the
        // frame guessed from a frameless owner (the login box) would leave its edge off the
        // screen.
        QTimer framed;
        QMargins lastFrame;
        int framedTicks = 0;
        QObject::connect(&framed, &QTimer::timeout, &box, [&] {
            const QMargins frame = FrameMargins(&box);
            if ((!frame.isNull() && frame == lastFrame) || ++framedTicks > kFrameWatchTicks) {
                framed.stop();
                ScrollTextThatDoesNotFit(box, owner);
                centre();
            }
            lastFrame = frame;
        });
        framed.start(kFrameWatchTickMs);
        {
            ModalRun run(nullptr, [&box] { box.done(QDialog::Rejected); });
            loop.exec(QEventLoop::DialogExec);
        }
        QAbstractButton* clicked = box.clickedButton();
        const QMessageBox::StandardButton pressed =
            clicked ? box.standardButton(clicked) : QMessageBox::NoButton;
        for (const Button& b : buttons) {
            if (b.qt == pressed) {
                return b.id;
            }
        }
        return closedAnswer;
    }

public:
    void MessageBeep(UINT) override { QApplication::beep(); }
    std::optional<int> RunModal(CDialog&) override { return std::nullopt; }
    std::optional<UINT> TrackPopupMenu(CMenu&, CPoint) override { return std::nullopt; }
    // The framework's own file dialog, which shows paths in the system's form.
    std::optional<std::string> RunFileDialog(CFileDialog& dialog) override {
        return dialog.Browse();
    }
    int RunPrintDialog(CPrintDialog& dialog) override {
        QPrinter* printer = PrinterOf(dialog);
        if (!printer) {
            return IDCANCEL;
        }
        QPrintDialog box(printer);
        const PrinterImpl& impl = dialog.Impl();
        box.setMinMax(static_cast<int>(impl.minPage), static_cast<int>(impl.maxPage));
        if (dialog.m_bPrintSetupOnly) {
            box.setOptions(QAbstractPrintDialog::PrintDialogOptions());
        }
        if (!ModalRun::MayStart()) {
            return IDCANCEL;
        }
        const ModalRun run(nullptr, [&box] { box.reject(); });
        return box.exec() == QDialog::Accepted ? IDOK : IDCANCEL;
    }
};

QtPrompts& RealPrompts() {
    static QtPrompts prompts;
    return prompts;
}

PromptHandler*& Current() {
    static PromptHandler* current = nullptr;
    return current;
}

} // namespace

PromptHandler* SetPromptHandler(PromptHandler* handler) {
    PromptHandler* previous = Current();
    Current() = handler;
    return previous;
}

PromptHandler& Prompts() {
    return Current() ? *Current() : RealPrompts();
}

bool PromptsReachSomeone() {
    return Current() != nullptr || ShownPromptsReachSomeone();
}

bool ShownPromptsReachSomeone() {
    return QGuiApplication::platformName() != QLatin1String("offscreen");
}

namespace {

enum class BoxText { None = 0, CodePage, Utf8 };

struct BoxRequest {
    std::string text;
    std::string caption;
    UINT type;
    BoxText encoding;
    // By its handle: the owner may be gone when the box's turn comes.
    HWND owner;
};

int ShowNow(const BoxRequest& r) {
    if (r.encoding == BoxText::Utf8) {
        return Prompts().MessageBoxUtf8(r.text, r.caption, r.type, CWnd::FromHandle(r.owner));
    }
    return Prompts().MessageBox(r.text, r.caption, r.type);
}

// Every box comes here: none runs inside a paint, and one box stands at a time.
int ShowBox(const BoxRequest& r) {
    const bool informs = (r.type & MB_TYPEMASK) == MB_OK;
    if (PaintScope::Active()) {
        ReportModalInPaint("message box \"" + r.text + "\"", __FILE__, __LINE__);
        // A box that only tells is shown after the paint; one that asks gets the answer of a
        // box closed unanswered, as nobody could have been asked.
        if (!informs) {
            return IDCANCEL;
        }
        CallAfterPaint([r] { ShowBox(r); });
        return IDOK;
    }
    if (informs) {
        // Shown now, or once the box standing is answered and the menu open is closed.
        auto answer = std::make_shared<int>(IDOK);
        WhenBoxMayShow([r, answer] { *answer = ShowNow(r); });
        return *answer;
    }
    WaitForBoxTurn();
    return ShowNow(r);
}

} // namespace

int ShowMessageBox(const std::string& text, const std::string& caption, UINT type) {
    return ShowBox({text, caption, type, BoxText::CodePage, nullptr});
}

int ShowMessageBoxUtf8(const std::string& text, const std::string& caption, UINT type,
                       CWnd* owner) {
    return ShowBox({text, caption, type, BoxText::Utf8, owner ? owner->m_hWnd : nullptr});
}

int PromptHandler::MessageBoxUtf8(const std::string& text, const std::string& caption, UINT type,
                                  CWnd*) {
    return MessageBox(Utf8ToCp1252Lossy(text), caption, type);
}

} // namespace mor::afx

int AfxMessageBox(const std::string& text, UINT nType, UINT) {
    return mor::afx::ShowMessageBox(text, "", nType);
}

int AfxMessageBox(UINT nIDPrompt, UINT nType, UINT nIDHelp) {
    return AfxMessageBox(AfxLoadString(nIDPrompt), nType, nIDHelp);
}

BOOL MessageBeep(UINT uType) {
    mor::afx::Prompts().MessageBeep(uType);
    return TRUE;
}
