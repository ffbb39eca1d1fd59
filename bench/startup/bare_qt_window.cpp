// The yardstick for start-up: a bare Qt program that shows one 831x645 window
// (the main window's designed size) and ends after its first paint.
// With --maximised it shows the window maximised, as the program shows its
// main window: the work area's size at once (all it gets without a window
// manager), then maximised by a manager that is present.
#include <unistd.h>
#include <QApplication>
#include <QPainter>
#include <QScreen>
#include <QWidget>
#include <cstring>

#include "Descriptors.h"

namespace {

class Window : public QWidget {
 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter(this).fillRect(rect(), Qt::white);
    if (!FPainted) {
      FPainted = true;
      // After the flush to the screen, as the program under test does: tell the
      // timer on descriptor 3, wait for its last look at the screen, then end.
      QMetaObject::invokeMethod(
          qApp,
          [] {
            (void)!write(3, "P", 1);
            char done = 0;
            (void)!read(4, &done, 1);
            QCoreApplication::quit();
          },
          Qt::QueuedConnection);
    }
  }

 private:
  bool FPainted = false;
};

}  // namespace

int main(int argc, char** argv) {
  if (!HasBenchmarkPipes("bare_qt_window")) return 2;
  QApplication app(argc, argv);
  Window window;
  window.setWindowTitle("Setup");
  if (argc > 1 && std::strcmp(argv[1], "--maximised") == 0) {
    window.setGeometry(QGuiApplication::primaryScreen()->availableGeometry());
    window.showMaximized();
  } else {
    window.resize(831, 645);
    window.show();
  }
  return app.exec();
}
