#include "afx/AfxTestSupport.h"

#include <QApplication>
#include <QCoreApplication>
#include <QThreadPool>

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

} // namespace mor::afx::test
