#include "qt/MenuEnterFilter.h"

#include <QApplication>
#include <QEvent>
#include <QWindow>
#include <utility>

#include "qt/FormFrame.h"

namespace vclqt {

namespace {

// On Wayland a window's place on the screen is the compositor's secret, and
// so is the pointer's: Qt knows where the pointer is only from the events on
// its own client areas, not from those its window decorations take. When one
// of its menus closes, Qt tells the window under the menu that the pointer
// entered it at that last known place, mapped through window places it only
// guesses: a place the pointer may have left long ago, in another window
// (over a circle, whose entering opens its popup). Such an entering is
// dropped; the pointer's next real move over the window tells where it is.
class MenuClosedEnterFilter : public QObject {
 public:
  static void Install() {
    static MenuClosedEnterFilter* filter = nullptr;
    if (filter || !qApp) return;
    filter = new MenuClosedEnterFilter(qApp);
    qApp->installEventFilter(filter);
  }

 protected:
  bool eventFilter(QObject* Watched, QEvent* E) override {
    auto* window = qobject_cast<QWindow*>(Watched);
    if (!window) return false;
    switch (E->type()) {
      case QEvent::Leave:
        // Qt's menus are popup windows; the entering it makes up follows the leaving.
        FMenuLeft = window->type() == Qt::Popup;
        return false;
      case QEvent::Enter: {
        const bool madeUp = std::exchange(FMenuLeft, false);
        return madeUp && window->type() != Qt::Popup && IsFormWindow(window);
      }
      case QEvent::MouseMove:
      case QEvent::MouseButtonPress:
      case QEvent::MouseButtonRelease: FMenuLeft = false; return false;
      default: return false;
    }
  }

 private:
  using QObject::QObject;
  static bool IsFormWindow(const QWindow* Window) {
    for (QWidget* w : QApplication::topLevelWidgets())
      if (w->windowHandle() == Window) return dynamic_cast<FormFrame*>(w) != nullptr;
    return false;
  }
  bool FMenuLeft = false;
};

}  // namespace

void InstallMenuClosedEnterFilter() { MenuClosedEnterFilter::Install(); }

}  // namespace vclqt
