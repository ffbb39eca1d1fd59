// A form's top-level window: the frame, the menu bar and the client surface.
#pragma once

#include <QMainWindow>
#include <memory>
#include <optional>

#include "Forms.h"
#include "WindowPlacement.h"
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

  // Panels (PanelWindow) lie on this window's client surface. From the first
  // one on, the window's activation goes to the form among this one and its
  // panels that holds the keyboard; told whenever that may have changed.
  void PanelCreated();
  void KeyboardMoved();
  // A panel's widgets are going (its form, and maybe its host, are being
  // destroyed): the focus they lose says nothing of its activation, which
  // its form can no longer hear. Nullptr when they are gone.
  static void PanelGoing(const TCustomForm* Panel);
  bool HasPanels() const { return FHasPanels; }

 private:
  friend class FormFrame;
  // The window system's frame alone, without the menu bar: the one it
  // reports, or until it has framed this window the last one it gave a window
  // of this kind.
  TRect Frame() const;
  // What the window system shows of the window now; Live measures the frame
  // from the window itself rather than from the last move or resize.
  TFrameReport Report(bool Live) const;
  // The form leaves its place to the system (a window manager, or the cascade).
  bool PlacedBySystem() const;
  int MenuHeight() const;
  bool IsTool() const;
  // A tool window of its own on Wayland (one that is not a panel) draws its
  // own thin caption with a close box only, and its resizing edges: the
  // decorations Qt draws there offer minimise and maximise to every window.
  // The caption and edges lie inside the window.
  bool OwnCaption() const { return FCaption != nullptr; }
  // The window's own caption and edges, as margins around the client.
  TRect OwnFrame() const;
  using Apply = TPlacementEvent::TWhy;
  // Puts the frame where the form's outer bounds say, whatever the frame's size.
  void ApplyBounds(Apply Why = Apply::Changed);
  // Told by the frame widget that it moved, changed size or changed state.
  void Sync();
  void StateChanged(Qt::WindowStates Old);
  // Hands an event to the placement rules (and to the trace) and carries out
  // their answer.
  void Tell(TPlacementEvent E);
  void Carry(const TPlacementAnswer& A);
  // Draws every surface before the window is mapped, so that the first frame is final.
  void RenderBeforeShow();
  // Shows the form's colour wherever the window has not painted yet.
  void SetBackground();
  // Before the window is mapped: pictures of what it will show, which the X
  // server shows from the mapping on / taken away once the window has painted.
  void PrepareFirstFrame();
  void ReleaseFirstFrame();
  void ActivateIfNoneCame();
  static constexpr int kActivationWait = 750;  // ms

  TCustomForm* FForm;
  QPointer<FormFrame> FWindow;
  SurfaceWidget* FClient;
  std::unique_ptr<MenuBar> FMenuBar;
  QPointer<QWidget> FCaption;  // the own caption, while the window draws one
  std::unique_ptr<XFirstFrame> FFirstFrame;
  bool FSyncing = false;
  TWindowPlacement FPlacement;
  // The placement's timer: it looks again when this runs out.
  QTimer* FLook = nullptr;
  int FTraceId = 0;  // this window's number in the placement trace
  bool FHasPanels = false;
  // The form that heard its activation last, this one or a panel on it.
  TCustomForm* FKeyboardIn = nullptr;
  std::weak_ptr<void> FKeyboardAlive;
};

// Gives the keyboard to the form's active control, or to Client (the form's
// own surface) where it has none of its own.
void FocusActiveControl(TCustomForm* Form, QWidget* Client);

}  // namespace vclqt
