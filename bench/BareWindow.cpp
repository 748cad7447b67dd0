// The start-up benchmark's yardstick: the least a Qt program does to put a window on the
// screen. It makes its application, shows one small window without a frame, and ends once the
// window has been painted.

#include <QApplication>
#include <QTimer>
#include <QWidget>

namespace {

class Window final : public QWidget {
protected:
    void paintEvent(QPaintEvent*) override { QTimer::singleShot(0, qApp, &QCoreApplication::quit); }
};

} // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    Window window;
    window.setWindowFlags(Qt::FramelessWindowHint);
    // The size of the console's login box.
    window.resize(67, 40);
    window.show();
    return app.exec();
}
