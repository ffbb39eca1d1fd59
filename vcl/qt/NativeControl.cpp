#include "qt/NativeControl.h"

#include <QAbstractScrollArea>
#include <QGraphicsEffect>
#include <QGuiApplication>
#include <QImage>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QPaintEngine>
#include <QPainter>
#include <QScreen>
#include <QWidget>
#include <optional>

#include "Input.h"

namespace vclqt {

namespace {

// Paints its widget into a 32-bit picture, then that onto the 16-bit buffer;
// onto any other target the widget paints as it would without it.
class TrueColourPaint : public QGraphicsEffect {
 public:
  using QGraphicsEffect::QGraphicsEffect;

 protected:
  void draw(QPainter* Painter) override {
    const QPaintEngine* engine = Painter->paintEngine();
    const QPaintDevice* device = engine ? engine->paintDevice() : nullptr;
    if (!device || device->devType() != QInternal::Image ||
        static_cast<const QImage*>(device)->format() != QImage::Format_RGB16) {
      drawSource(Painter);
      return;
    }
    QPoint offset;
    const QPixmap picture = sourcePixmap(Qt::LogicalCoordinates, &offset, QGraphicsEffect::NoPad);
    Painter->drawPixmap(offset, picture);
  }
};

bool SixteenBitScreen() {
  for (const QScreen* s : QGuiApplication::screens())
    if (s->depth() == 16) return true;
  return false;
}

}  // namespace

void DrawTextThroughTrueColour(QWidget* Widget) {
  if (Widget && !Widget->graphicsEffect() && SixteenBitScreen()) Widget->setGraphicsEffect(new TrueColourPaint(Widget));
}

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
    case QEvent::FocusIn:
    case QEvent::FocusOut:
      // Its focus ring (the style draws it) comes and goes with the focus.
      FWidget->update();
      if (auto* area = qobject_cast<QAbstractScrollArea*>(FWidget.data())) area->viewport()->update();
      break;
    case QEvent::Paint: {
      // A text box's frame is one pixel: the ring's inner pixel lies on the
      // edge of the view inside it, drawn over the text box's own painting.
      auto* area = qobject_cast<QAbstractScrollArea*>(FWidget.data());
      if (!area || Watched != area->viewport() || !area->hasFocus()) break;
      auto* view = area->viewport();
      static_cast<QObject*>(view)->event(E);
      QPainter painter(view);
      painter.setPen(view->palette().color(QPalette::Active, QPalette::Highlight));
      painter.drawRect(view->rect().adjusted(0, 0, -1, -1));
      return true;
    }
    case QEvent::InputMethod:
      return FilterInputMethod(FControl, static_cast<QWidget*>(Watched), static_cast<QInputMethodEvent*>(E));
    default: break;
  }
  return false;
}

}  // namespace vclqt
