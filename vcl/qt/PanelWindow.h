// The window of a form shown as a panel inside its host's client area (where
// the window system cannot place top-level windows): a widget on the host's
// client surface that draws the layer's frame around the form's own surface
// and hands the pointer on that frame to the core, which decides what it does.
#pragma once

#include <QPointer>
#include <QWidget>

#include "Forms.h"
#include "qt/WidgetWindow.h"

namespace vclqt {

class SurfaceWidget;

// The frame: caption, close box and edges, drawn around the client surface.
class PanelFrame : public QWidget {
 public:
  PanelFrame(TCustomForm* Form, QWidget* Parent);
  TCustomForm* Form() const { return FForm; }

 protected:
  void paintEvent(QPaintEvent* E) override;
  void mousePressEvent(QMouseEvent* E) override;
  void mouseMoveEvent(QMouseEvent* E) override;
  void mouseReleaseEvent(QMouseEvent* E) override;
  void leaveEvent(QEvent* E) override;
  bool focusNextPrevChild(bool Next) override;

 private:
  // A point of the frame as a point of the host's client area.
  TPoint InHost(const QPointF& Local) const;
  TCustomForm* FForm;
  std::weak_ptr<void> FAlive;
  bool FBoxPressed = false;
};

class PanelWindow : public WidgetWindow<TFormWindow> {
 public:
  PanelWindow(TCustomForm* Form, TCustomForm* Host);
  ~PanelWindow() override;
  QWidget* Client() const override;
  QWidget* Outer() const override { return FFrame; }

  void ParentChanged() override {}
  void VisibleChanged() override {}
  void BoundsChanged() override;
  void TextChanged() override;
  void FontChanged() override;
  void Invalidate(const TRect& R) override;
  void Flush() override;
  void SetFocus() override;
  bool HasFocus() const override { return IsActive(); }
  void Raise() override;
  void Lower() override {}

  void Show() override;
  void Hide() override;
  void Activate() override { SetFocus(); }
  bool IsActive() const override;
  void StyleChanged() override {}
  void WindowStateChanged() override {}
  void ConstraintsChanged() override {}
  void MenuChanged() override {}
  TRect FrameMargins() const override;

 private:
  TCustomForm* FForm;
  QPointer<PanelFrame> FFrame;
  QPointer<SurfaceWidget> FClient;
};

}  // namespace vclqt
