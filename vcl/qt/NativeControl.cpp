#include "qt/NativeControl.h"

#include <QKeyEvent>
#include <QWidget>

namespace vclqt {

NativeEvents::NativeEvents(TWinControl* Control, QWidget* Widget) : FControl(Control), FWidget(Widget) {
  Widget->installEventFilter(this);
  for (QWidget* child : Widget->findChildren<QWidget*>()) child->installEventFilter(this);
}

void NativeEvents::Watch(QWidget* W) { W->installEventFilter(this); }

bool NativeEvents::eventFilter(QObject* Watched, QEvent* E) {
  switch (E->type()) {
    case QEvent::Enter: PointerMovedTo(FControl); break;
    case QEvent::Leave:
      if (Watched == FWidget) PointerMovedTo(nullptr);
      break;
    case QEvent::KeyPress: return FilterKeyPress(FControl, static_cast<QWidget*>(Watched), static_cast<QKeyEvent*>(E));
    default: break;
  }
  return false;
}

}  // namespace vclqt
