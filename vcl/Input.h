// Input as it enters the layer. A window system translates its own events
// into these calls, one entry for each kind, and the core decides the rest:
// the control hit (window-less ones included), capture, double clicks, the
// enabled checks, the dialog keys (Enter, Escape) and where the pointer is.
// Every entry is guarded: no exception leaves it, and a handler may destroy
// the very control it runs on.
#pragma once

#include <cstdint>
#include <optional>

#include "Controls.h"

class TCustomForm;

// ---------------------------------------------------------------- the entries

// The pointer entered a windowed control, at a client point where the
// system gives one (a part of a control in a window of its own gives none).
void DeliverPointerEnter(TWinControl* Window, const std::optional<TPoint>& Client);
// The pointer moved to a client point of a windowed control.
void DeliverPointerMove(TWinControl* Window, const TPoint& Client, TShiftState Shift);
// The pointer left a windowed control: for another window of the program or
// for none. Where the system can say where the pointer is, the control there
// takes it at the next turn of the loop unless an enter or a move told
// first; where it cannot (Wayland), the next enter tells, or a short wait.
void DeliverPointerLeave(TWinControl* Window);
// A button went down (Double: the second press of a double click) or up at a
// client point of a windowed control. The control pressed holds the pointer
// until the release, which it hears in its own coordinates wherever it comes.
void DeliverButtonDown(TWinControl* Window, TMouseButton Button, TShiftState Shift, const TPoint& Client, bool Double);
void DeliverButtonUp(TWinControl* Window, TMouseButton Button, TShiftState Shift, const TPoint& Client);

// What became of a typed character: the window's own widget takes it as it
// came, takes Key in its place, or never sees it.
enum class TKeyFate : uint8_t { Pass, Replace, Swallow };
struct TTypedKey {
  TKeyFate Fate = TKeyFate::Pass;
  char Key = 0;
};
// A character typed into a windowed control (8 Backspace, 9 Tab, 13 Enter,
// 27 Escape, or a character of one byte). Tab, with Shift backwards, moves
// the focus through the form. Enter and Escape without Alt or Ctrl first go
// to the form's default and cancel buttons unless the control takes them
// itself; then the character goes through the control's KeyPress.
TTypedKey DeliverKey(TWinControl* Window, char Key, TShiftState Shift);
// The keyboard focus moved to a windowed control.
void DeliverFocus(TWinControl* Window);
// The window system activated or deactivated a form's window.
void DeliverActivation(TCustomForm* Form, bool Active);

// The pointer on the frame the layer draws around a form shown as a panel
// (FloatingPanel.h: its caption and edges), at a point of its host's client
// area. A press on the caption moves the panel, on an edge resizes it, and
// a press and release on the close box close it; every press activates it.
void DeliverPanelFrameMove(TCustomForm* Panel, const TPoint& HostClient);
void DeliverPanelFrameDown(TCustomForm* Panel, TMouseButton Button, const TPoint& HostClient);
void DeliverPanelFrameUp(TCustomForm* Panel, TMouseButton Button, const TPoint& HostClient);

// ---------------------------------------------------------------- the tracker

// Told which control the pointer is over, window-less ones included, or null
// when it left every window of the program. The old control hears
// CM_MOUSELEAVE, the new one CM_MOUSEENTER.
void PointerMovedTo(TControl* Control);
// For a window system that cannot say where the pointer is (Wayland, where a
// window does not know its place on the screen): the pointer is over Window
// at a point of its client area...
void PointerOver(TWinControl* Window, const TPoint& Client);
// ... or it left a window for a place the system does not name. Until the
// next enter its place is unknown; the control it was over hears its leave
// at that enter, or after a short while without one (it left every window).
void PointerLeftWindow();
// The form under the pointer and the pointer's screen point as that form's
// own bounds place it, from the calls above; false when unknown.
bool TrackedPointer(TCustomForm*& Form, TPoint& Screen);
// The control a screen point lies on: the windowed control the window system
// shows there, then the topmost window-less child at that point; or null.
TControl* ControlAtScreen(const TPoint& Screen);
// The pointer's control forgets one that is being destroyed.
void ForgetPointer(TControl* Control);
