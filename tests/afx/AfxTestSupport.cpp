#include "afx/AfxTestSupport.h"

#include <QApplication>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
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

} // namespace mor::afx::test
