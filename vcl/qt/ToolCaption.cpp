/*
 * Draws a thin window caption and turns left-button input on it into closing or moving the window.
 * A press in the close box arms it, moves repaint it as the pointer goes in and out, and a release
 * inside runs the callback; a press elsewhere starts a system move. Painting and hit tests share
 * one box rectangle, so they agree. Two free functions map a position to resize edges, and edges
 * to a cursor.
 */
#include "qt/ToolCaption.h"

#include <QMouseEvent>
#include <QPainter>
#include <QWindow>
#include <utility>

namespace vclqt {

ToolCaption::ToolCaption(QWidget* Frame, std::function<void()> CloseBox) : QWidget(Frame), FClose(std::move(CloseBox)) {
  // Qt then skips erasing the background, which works because PaintCaption first fills the whole
  // rectangle.
  setAttribute(Qt::WA_OpaquePaintEvent);
}

// A square at the right end, inset by 2: a 200 by 18 caption gives a 14 by 14 box at (184, 2).
QRect ToolCaption::CloseBox() const { return QRect(width() - height(), 0, height(), height()).adjusted(2, 2, -2, -2); }

void ToolCaption::paintEvent(QPaintEvent*) {
  QPainter p(this);
  PaintCaption(p, rect(), CloseBox(), window()->windowTitle(), window()->isActiveWindow(),
               FPressedOnClose && CloseBox().contains(FLastPos), palette(), font());
}

void PaintCaption(QPainter& P, const QRect& Caption, const QRect& Box, const QString& Title, bool Active,
                  bool BoxPressed, const QPalette& Palette, const QFont& Font) {
  P.save();
  P.fillRect(Caption, Active ? Palette.color(QPalette::Highlight) : Palette.color(QPalette::Mid));
  const QColor ink = Active ? Palette.color(QPalette::HighlightedText) : Palette.color(QPalette::Window);
  QFont f = Font;
  f.setBold(true);
  f.setPixelSize(Caption.height() - 7);
  P.setFont(f);
  P.setPen(ink);
  // Ends 2 pixels before the close box's square: a 200 by 18 caption leaves 176 pixels from x = 4.
  const QRect text = Caption.adjusted(4, 0, -Caption.height() - 2, 0);
  P.drawText(text, Qt::AlignVCenter | Qt::AlignLeft, QFontMetrics(f).elidedText(Title, Qt::ElideRight, text.width()));
  P.fillRect(Box, BoxPressed ? Palette.color(QPalette::Dark) : Palette.color(QPalette::Button));
  P.setPen(QPen(Palette.color(QPalette::ButtonText), 1.5));
  P.setRenderHint(QPainter::Antialiasing);
  const QRectF cross = QRectF(Box).adjusted(3.5, 3.5, -3.5, -3.5);
  P.drawLine(cross.topLeft(), cross.bottomRight());
  P.drawLine(cross.bottomLeft(), cross.topRight());
  P.restore();
}

void ToolCaption::mousePressEvent(QMouseEvent* E) {
  if (E->button() != Qt::LeftButton) return;
  FLastPos = E->position().toPoint();
  FPressedOnClose = CloseBox().contains(FLastPos);
  if (FPressedOnClose)
    update();
  else if (QWindow* w = window()->windowHandle())
    w->startSystemMove();
}

void ToolCaption::mouseMoveEvent(QMouseEvent* E) {
  FLastPos = E->position().toPoint();
  if (FPressedOnClose) update();
}

void ToolCaption::mouseReleaseEvent(QMouseEvent* E) {
  // Another button's release leaves the box armed, as the exchange runs only for the left one.
  if (E->button() != Qt::LeftButton || !std::exchange(FPressedOnClose, false)) return;
  update();
  if (CloseBox().contains(E->position().toPoint())) FClose();
}

bool ToolCaption::event(QEvent* E) {
  // Its window's activation reaches the caption as these two.
  if (E->type() == QEvent::WindowActivate || E->type() == QEvent::WindowDeactivate) update();
  return QWidget::event(E);
}

Qt::Edges EdgesAt(const QPoint& Pos, const QSize& Size) {
  // At width 100, x from 0 to 3 is left and 96 to 99 right; a corner sets two flags.
  Qt::Edges edges;
  if (Pos.x() < kEdge) edges |= Qt::LeftEdge;
  if (Pos.x() >= Size.width() - kEdge) edges |= Qt::RightEdge;
  if (Pos.y() < kEdge) edges |= Qt::TopEdge;
  if (Pos.y() >= Size.height() - kEdge) edges |= Qt::BottomEdge;
  return edges;
}

Qt::CursorShape CursorFor(Qt::Edges E) {
  // Corners come first because the single-edge tests below would match them too.
  if (E == (Qt::LeftEdge | Qt::TopEdge) || E == (Qt::RightEdge | Qt::BottomEdge)) return Qt::SizeFDiagCursor;
  if (E == (Qt::RightEdge | Qt::TopEdge) || E == (Qt::LeftEdge | Qt::BottomEdge)) return Qt::SizeBDiagCursor;
  if (E & (Qt::LeftEdge | Qt::RightEdge)) return Qt::SizeHorCursor;
  if (E & (Qt::TopEdge | Qt::BottomEdge)) return Qt::SizeVerCursor;
  return Qt::ArrowCursor;
}

}  // namespace vclqt
