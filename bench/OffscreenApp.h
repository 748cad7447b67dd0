#pragma once
// The application object of a benchmark that drives windows and sockets of the kit: made once,
// on the offscreen platform, and kept for the whole run.

#include <QApplication>

namespace benchtool {

inline void EnsureOffscreenApp() {
    static int argc = 1;
    static char name[] = "bench";
    static char* argv[] = {name, nullptr};
    if (!QCoreApplication::instance()) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
        new QApplication(argc, argv);
    }
}

} // namespace benchtool
