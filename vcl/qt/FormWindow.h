// A form's top-level window: the frame, the menu bar and the client surface.
#pragma once

#include <QMainWindow>
#include <memory>
#include <optional>

#include "Forms.h"
#include "qt/WidgetWindow.h"

class QTimer;

namespace vclqt {

class MenuBar;
class SurfaceWidget;
class FormFrame;
class XFirstFrame;

class FormWindow : public WidgetWindow<TFormWindow> {
 public:
  explicit FormWindow(TCustomForm* Form);
  ~FormWindow() override;
  QWidget* Client() const override;
  QWidget* Outer() const override;

  void ParentChanged() override {}
  void VisibleChanged() override {}
  void BoundsChanged() override;
  void TextChanged() override;
  void FontChanged() override;
  void Invalidate(const TRect& R) override;
  void Flush() override;
  void SetFocus() override;
  bool HasFocus() const override;

  void Show() override;
  void Hide() override;
  void Activate() override;
  bool IsActive() const override;
  void StyleChanged() override;
  void WindowStateChanged() override;
  void ConstraintsChanged() override;
  void MenuChanged() override;
  TRect FrameMargins() const override;

  MenuBar* Menu() const { return FMenuBar.get(); }

 private:
  friend class FormFrame;
  // The window system's frame alone, without the menu bar: the one it
  // reports, or until it has framed this window the last one it gave a window
  // of this kind.
  TRect Frame() const;
  // The frame the window system reports for this window; empty while it has
  // reported none, none at all while the report cannot be believed.
  std::optional<TRect> ReportedFrame() const;
  // Frame() for a report already read.
  TRect FrameFrom(const std::optional<TRect>& Reported) const;
  // The form leaves its place to the system (a window manager, or the cascade).
  bool PlacedBySystem() const;
  int MenuHeight() const;
  bool IsTool() const;
  // A tool window on Wayland draws its own thin caption with a close box only,
  // and its resizing edges: the decorations Qt draws there offer minimise and
  // maximise to every window. The caption and edges lie inside the window.
  bool OwnCaption() const { return FCaption != nullptr; }
  // The window's own caption and edges, as margins around the client.
  TRect OwnFrame() const;
  // Why the bounds are put to the window: the form's bounds or the frame
  // changed; the window is being shown; or the window must be put there
  // even where Qt believes it is already (after a restore).
  enum class Apply { Changed, Showing, Insist };
  // Puts the frame where the form's outer bounds say, whatever the frame's size.
  void ApplyBounds(Apply Why = Apply::Changed);
  // Told by the frame widget that it moved, changed size or changed state.
  void Sync();
  void StateChanged(Qt::WindowStates Old);
  // Draws every surface before the window is mapped, so that the first frame is final.
  void RenderBeforeShow();
  // Shows the form's colour wherever the window has not painted yet.
  void SetBackground();
  // Before the window is mapped: pictures of what it will show, which the X
  // server shows from the mapping on / taken away once the window has painted.
  void PrepareFirstFrame();
  void ReleaseFirstFrame();
  void ActivateIfNoneCame();
  void PlaceByDefault();
  static constexpr int kActivationWait = 750;  // ms
  static constexpr int kCascadeStep = 32;      // px

  TCustomForm* FForm;
  QPointer<FormFrame> FWindow;
  SurfaceWidget* FClient;
  std::unique_ptr<MenuBar> FMenuBar;
  QPointer<QWidget> FCaption;  // the own caption, while the window draws one
  std::unique_ptr<XFirstFrame> FFirstFrame;
  bool FSyncing = false;
  bool FDefaultPlaced = false;  // a form placed by the system got its first place
  bool FManagerPlaces = false;  // ... from a window manager (or compositor), not from us
  bool FFramed = false;         // the window system has framed the window at least once
  TRect FKnownFrame;
  // The outer bounds of the window when it is neither maximised nor minimised.
  TRect FNormal;
  // After a restore, the window manager's first word on the geometry may come
  // late and put back the maximised window's pre-maximise geometry: for a
  // moment the normal bounds win over it. The geometries that come meanwhile,
  // the ones our own requests cause among them, are taken for passing ones;
  // once they have stopped for a moment, a window not at its normal bounds
  // is put there again (a few times at most, against a manager that insists).
  qint64 FRestoredAt = -1;
  int FRefits = 0;
  QTimer* FSettle = nullptr;
  void Settle();
  // The outer frame's place and size, from the window's current frame.
  QRect OuterGeometry() const;
  void RefitWhenSettled();
};

}  // namespace vclqt
