// The yardstick for start-up: a bare Qt program that shows one 831x645 window
// (the main window's designed size) and ends after its first paint.
#include <unistd.h>
#include <QApplication>
#include <QPainter>
#include <QWidget>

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
  QApplication app(argc, argv);
  Window window;
  window.setWindowTitle("Setup");
  window.resize(831, 645);
  window.show();
  return app.exec();
}
