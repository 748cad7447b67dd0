#include "afx/AfxTestSupport.h"

#include "platform/afx/PaintScope.h"
#include "platform/afx/qt/AfxQt.h"
#include "platform/afx/qt/TabbedText.h"
#include "platform/base/Format.h"

#include <QApplication>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QListWidget>
#include <QMenu>
#include <QMouseEvent>
#include <QScrollBar>
#include <QThreadPool>
#include <QTimer>

#include <fstream>
#include <iterator>
#include <regex>
#include <string>

namespace mor::afx::test {

void EnsureQtApp() {
    static int argc = 1;
    static char name[] = "afx_tests";
    static char* argv[] = {name, nullptr};
    if (!QCoreApplication::instance()) {
        // Kept for the whole run; widgets never outlive it.
        new QApplication(argc, argv);
        // Qt converts and scales large pictures on pooled threads that linger after the run;
        // they are ended before the leak check stops every thread to look.
        struct DrainPooledThreads : ::testing::Environment {
            void TearDown() override { QThreadPool::globalInstance()->waitForDone(); }
        };
        ::testing::AddGlobalTestEnvironment(new DrainPooledThreads);
        // A box, dialog or menu asked for inside a paint fails the test that asked for it.
        SetModalInPaintHook([](const std::string& what) {
            ADD_FAILURE() << "a modal run was asked for inside a paint: " << what;
        });
    }
}

bool PumpUntil(const std::function<bool()>& done, std::chrono::milliseconds deadline) {
    auto end = std::chrono::steady_clock::now() + deadline;
    while (!done()) {
        if (std::chrono::steady_clock::now() > end) {
            return false;
        }
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 50);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    return true;
}

int PdfPageCount(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    static const std::regex page("/Type\\s*/Page(?![a-zA-Z])");
    return static_cast<int>(
        std::distance(std::sregex_iterator(bytes.begin(), bytes.end(), page), {}));
}

void Pump() {
    QCoreApplication::processEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

namespace {

void SendKey(QWidget* to, int key) {
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
    QCoreApplication::sendEvent(to, &press);
    QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier);
    QCoreApplication::sendEvent(to, &release);
}

void Pick(QMenu& menu, const std::string& itemText, MenuPick how, ShownMenu& shown) {
    QAction* wanted = nullptr;
    for (QAction* action : menu.actions()) {
        const std::string text = action->isSeparator() ? "-" : action->text().toStdString();
        shown.items.push_back(text);
        if (!wanted && !action->isSeparator() && text == itemText) {
            wanted = action;
        }
    }
    if (!wanted || how == MenuPick::None) {
        SendKey(&menu, Qt::Key_Escape);
        return;
    }
    if (how == MenuPick::Mouse) {
        const QPointF at = menu.actionGeometry(wanted).center();
        QMouseEvent press(QEvent::MouseButtonPress, at, menu.mapToGlobal(at), Qt::LeftButton,
                          Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(&menu, &press);
        QMouseEvent release(QEvent::MouseButtonRelease, at, menu.mapToGlobal(at), Qt::LeftButton,
                            Qt::NoButton, Qt::NoModifier);
        QCoreApplication::sendEvent(&menu, &release);
        return;
    }
    // Down walks the enabled items from the top; Return takes the one reached.
    for (int guard = 0; guard < menu.actions().size() + 1 && menu.activeAction() != wanted;
         ++guard) {
        SendKey(&menu, Qt::Key_Down);
    }
    SendKey(&menu, menu.activeAction() == wanted ? Qt::Key_Return : Qt::Key_Escape);
}

// Where text placed from `x` continues after a tab: the next of `stops` beyond x, the stops
// going on at the last distance (one stop: every multiple of it).
int NextStop(int x, const QList<int>& stops) {
    for (const int stop : stops) {
        if (stop > x) {
            return stop;
        }
    }
    if (stops.isEmpty()) {
        return x;
    }
    const int last = stops.back();
    const int step = stops.size() == 1 ? last : last - stops[stops.size() - 2];
    return step <= 0 ? x : last + ((x - last) / step + 1) * step;
}

} // namespace

std::shared_ptr<ShownMenu> PickInNextPopup(const std::string& itemText, MenuPick how) {
    auto shown = std::make_shared<ShownMenu>();
    // Owned by the application, so a menu that never shows leaves nothing behind.
    auto* timer = new QTimer(QCoreApplication::instance());
    timer->setInterval(20);
    QObject::connect(timer, &QTimer::timeout, timer, [timer, shown, itemText, how] {
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        if (!menu || !menu->isVisible()) {
            return;
        }
        timer->stop();
        timer->deleteLater();
        Pick(*menu, itemText, how, *shown);
    });
    timer->start();
    return shown;
}

std::string HiddenRowEnds(const CWnd& list) {
    auto* rows = qobject_cast<QListWidget*>(WindowWidget(&list));
    if (!rows) {
        return "not a list box";
    }
    const QFontMetrics metrics(rows->font());
    const QList<int> stops = TabStopPixels(rows);
    // A row's text starts a little inside the rows' area: the item's own margin.
    const int start = rows->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, rows) + 1;
    const int visible = rows->viewport()->width();
    std::string hidden;
    for (int i = 0; i < rows->count(); ++i) {
        const QStringList parts = rows->item(i)->text().split('\t');
        int x = start;
        for (qsizetype p = 0; p < parts.size(); ++p) {
            if (p > 0) {
                x = start + NextStop(x - start, stops);
            }
            x += metrics.horizontalAdvance(parts[p]);
        }
        if (x > visible) {
            hidden += Format("%d: ends at %d of %d; ", i, x, visible);
        }
    }
    if (rows->horizontalScrollBar()->isVisible()) {
        hidden += "a horizontal scroll bar shows";
    }
    return hidden;
}

} // namespace mor::afx::test
