// Where a form's top-level window goes and what size it asks for: the rules,
// without the window system. The window system's side reports what it sees
// (a show, a hide, a frame with the window inside it, a change of state, the
// program's own bounds, a timer) as events; the answers say what to ask of
// the window system and what the form's outer bounds become.
#pragma once

#include <optional>
#include <string>

#include "Types.h"

// What the window system shows of the window at the moment of an event.
struct TFrameReport {
  bool Created = false;  // the native window exists
  bool Visible = false;
  bool Exposed = false;  // on the screen
  bool Normal = true;    // neither maximised nor minimised
  // The frame as measured, window inside against frame around it; below
  // zero while a manager is still making the frame (openbox's 1 x 1 first).
  TRect Margins;
  TRect Client;  // the window inside the frame, on the screen
  // The X server's geometry of the window is the one the toolkit believes
  // (or cannot be asked for); where it is not, the server's (empty when the
  // report does not say).
  bool ServerAgrees = true;
  TRect Server;
  // The form leaves its place to the system; it is a tool window.
  bool PlacedBySystem = false;
  bool Tool = false;
  bool operator==(const TFrameReport&) const = default;
};

struct TPlacementEvent {
  enum class TKind {
    Show,    // the form is shown (first time or again)
    Hide,    //
    Frame,   // the window moved, changed size or was framed
    State,   // the window state changed (Restored: from maximised or minimised to normal)
    Bounds,  // the program set the form's bounds (Why says for what)
    Tick,    // the timer the answers armed ran out
  };
  // Why the program's bounds are put to the window: they changed; the window
  // is being shown; or it must be put there even where the toolkit believes
  // it is already (after a restore).
  enum class TWhy { Changed, Showing, Insist };
  TKind Kind = TKind::Frame;
  long long Now = 0;  // ms, the caller's clock
  TFrameReport Report;
  // Show, Bounds: the form's outer bounds.
  TRect Form;
  // Show: the form asks to open maximised; the window system places a form
  // left to it and lets the program place none (a compositor); the screen's work area; the main window's outer bounds
  // and menu bar on the screen when it is another form and visible (empty otherwise).
  bool Maximised = false;
  bool Manager = false;
  TRect Area;
  TRect MainBounds;
  TRect MainMenu;
  // Bounds
  TWhy Why = TWhy::Changed;
  // State: the window came back to normal from maximised or minimised.
  bool Restored = false;
};

// One event as one line of text, and back; a line that is not one gives none.
std::string FormatPlacementEvent(const TPlacementEvent& E);
std::optional<TPlacementEvent> ParsePlacementEvent(const std::string& Line);

struct TPlacementAnswer {
  // The form's bounds become these: as the program's own (so that they are
  // put to the window), or as the window system's word (not sent back).
  enum class TFormUpdate { None, Program, System };
  TFormUpdate Form = TFormUpdate::None;
  TRect Bounds;
  // The frame changed: the form's size limits are set again; with Regrow
  // the form grows around a client size it asked for, and its bounds are put
  // to the window (a Bounds event).
  bool NewFrame = false;
  bool Regrow = false;
  // Asks the window system for a place (the outer frame's top-left) and a
  // size (the window inside the frame). A step aside first makes a toolkit
  // that believes the window is there already ask all the same.
  bool StepAside = false;
  bool Move = false;
  TPoint At;
  bool Resize = false;
  int Width = 0, Height = 0;
  // Looks again after this many ms (a Tick event); -1: no timer.
  int LookAgain = -1;
  bool operator==(const TPlacementAnswer&) const = default;
};

// The frames learned from the window system, shared by the windows of one
// program: until a window is framed, the last frame a window of its kind got
// is taken for its own. The cascade places forms left to the system.
struct TPlacementMemory {
  TRect Learned[2];  // plain, tool
  int Cascade = 0;
};

class TWindowPlacement {
 public:
  enum class TState {
    New,       // never shown
    Unframed,  // no frame reported yet that can be believed
    Placed,    // shown, framed, in its normal state
    Held,      // maximised or minimised: the window system's
    Settling,  // just restored: the manager's geometries are passing ones for a while
    Hidden,    // hidden after it was framed
  };
  // After a restore: how long the manager's geometries count as passing ones,
  // how long they must have stopped before the window is looked at, and how
  // often it is put back at its normal bounds. A maximised window just framed
  // is looked at again after kReframeWait.
  static constexpr long long kRestoreWindow = 1500;
  static constexpr int kSettleWait = 150;
  static constexpr int kMaxRefits = 3;
  static constexpr int kReframeWait = 100;
  static constexpr int kCascadeStep = 32;

  explicit TWindowPlacement(TPlacementMemory& Memory) : FMemory(Memory) {}

  TPlacementAnswer Handle(const TPlacementEvent& E);

  TState State() const { return FState; }
  // Measure the frame from the window itself, not from the toolkit's last
  // move or resize: a manager may frame a restored window anew without either.
  bool WantsLiveFrame() const { return FState == TState::Settling; }
  // The window system's frame alone for a report: the one reported, or, while
  // it has reported none that can be believed, the one known last.
  TRect FrameFrom(const TFrameReport& R) const;
  // The outer bounds of the window in its normal state.
  TRect Normal() const { return FNormal; }

 private:
  bool Believable(const TFrameReport& R) const;
  bool Framed() const;
  TRect& Learned(const TFrameReport& R) const { return FMemory.Learned[R.Tool ? 1 : 0]; }
  TPlacementAnswer Show(const TPlacementEvent& E);
  TPlacementAnswer Apply(const TPlacementEvent& E);
  TPlacementAnswer Sync(const TPlacementEvent& E);
  TPlacementAnswer Restored(const TPlacementEvent& E);
  TPlacementAnswer Settle(const TPlacementEvent& E);
  // Asks for the normal bounds again, with the form told the program set
  // them, and looks again after the settle wait: the manager may undo it.
  TPlacementAnswer Refit(const TPlacementEvent& E);
  TRect Outer(const TFrameReport& R) const;
  // While settling: the window's size is one the restore or the refits gave it.
  bool Passing(const TFrameReport& R) const;
  // Where a form left to the system opens when we place it.
  TRect Cascade(const TPlacementEvent& E);

  TPlacementMemory& FMemory;
  TState FState = TState::New;
  bool FManagerPlaces = false;  // a form left to the system is placed by a manager, not by us
  TRect FKnownFrame;
  TRect FNormal;
  // The window inside the frame while maximised, and as first shown maximised.
  TRect FHeld, FShown;
  long long FRestoredAt = -1;
  int FRefits = 0;
  // The window inside the frame that the last refit asked for, under the
  // frame known then: a manager may give it after it has changed the frame.
  int FRefitWidth = -1, FRefitHeight = -1;
};
