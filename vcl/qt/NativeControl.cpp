#include "qt/NativeControl.h"

#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QWidget>
#include <optional>

#include "Input.h"

namespace vclqt {

NativeEvents::NativeEvents(TWinControl* Control, QWidget* Widget) : FControl(Control), FWidget(Widget) {
  Widget->installEventFilter(this);
  for (QWidget* child : Widget->findChildren<QWidget*>()) child->installEventFilter(this);
}

void NativeEvents::Watch(QWidget* W) { W->installEventFilter(this); }

bool NativeEvents::eventFilter(QObject* Watched, QEvent* E) {
  switch (E->type()) {
    case QEvent::Enter: {
      // A part of the control in a window of its own (a drop-down list) gives no point in it.
      auto* w = static_cast<QWidget*>(Watched);
      std::optional<TPoint> at;
      if (w->window() == FWidget->window()) {
        const QPoint p = w->mapTo(FWidget, static_cast<QEnterEvent*>(E)->position().toPoint());
        at = TPoint{p.x(), p.y()};
      }
      DeliverPointerEnter(FControl, at);
      break;
    }
    case QEvent::Leave:
      if (Watched == FWidget) DeliverPointerLeave(FControl);
      break;
    case QEvent::KeyPress: return FilterKeyPress(FControl, static_cast<QWidget*>(Watched), static_cast<QKeyEvent*>(E));
    case QEvent::InputMethod:
      return FilterInputMethod(FControl, static_cast<QWidget*>(Watched), static_cast<QInputMethodEvent*>(E));
    default: break;
  }
  return false;
}

}  // namespace vclqt
