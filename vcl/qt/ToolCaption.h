// The own caption and edges of a tool window on a window system whose
// decorations would offer minimise and maximise to every window: a thin
// caption with the title and a close box only, inside the window.
#pragma once

#include <QWidget>
#include <functional>

class QPainter;

namespace vclqt {

// The caption's height, and the width of the edges that resize the window.
constexpr int kCaptionHeight = 18;
constexpr int kEdge = 4;

// The title, and a close box at the right. A press elsewhere on it moves the
// window, by the compositor's hand.
class ToolCaption : public QWidget {
 public:
  ToolCaption(QWidget* Frame, std::function<void()> CloseBox);
  QRect CloseBox() const;

 protected:
  void paintEvent(QPaintEvent*) override;
  void mousePressEvent(QMouseEvent* E) override;
  void mouseMoveEvent(QMouseEvent* E) override;
  void mouseReleaseEvent(QMouseEvent* E) override;
  bool event(QEvent* E) override;

 private:
  std::function<void()> FClose;
  bool FPressedOnClose = false;
  QPoint FLastPos;
};

// Draws a thin caption: its background in the active or inactive colour,
// the title, and the close box (pressed or not) with its cross.
void PaintCaption(QPainter& P, const QRect& Caption, const QRect& Box, const QString& Title, bool Active,
                  bool BoxPressed, const QPalette& Palette, const QFont& Font);

// The window's edges that a press at Pos resizes, for a window of Size
// whose edges are kEdge wide.
Qt::Edges EdgesAt(const QPoint& Pos, const QSize& Size);
// The pointer's shape over those edges.
Qt::CursorShape CursorFor(Qt::Edges E);

}  // namespace vclqt
