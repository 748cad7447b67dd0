#pragma once
// What the framework's tests share: the Qt application (offscreen), pumping events until a
// condition holds, with a generous deadline that is never the thing under test.

#include <QApplication>
#include <QCoreApplication>
#include <QThreadPool>

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <regex>
#include <string>

namespace mor::afx::test {

inline void EnsureQtApp() {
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

inline bool PumpUntil(const std::function<bool()>& done,
                      std::chrono::milliseconds deadline = std::chrono::seconds(20)) {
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

// Pages of a PDF file (what a print to the PDF printer made): its page objects, not the page
// tree ("/Type /Pages").
inline int PdfPageCount(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    static const std::regex page("/Type\\s*/Page(?![a-zA-Z])");
    return static_cast<int>(
        std::distance(std::sregex_iterator(bytes.begin(), bytes.end(), page), {}));
}

inline void Pump() {
    QCoreApplication::processEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

} // namespace mor::afx::test
