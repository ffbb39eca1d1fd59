#include "WindowPlacement.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <sstream>

namespace {

using TKind = TPlacementEvent::TKind;
using TWhy = TPlacementEvent::TWhy;

const char* const kKindNames[] = {"show", "hide", "frame", "state", "bounds", "tick"};
const char* const kWhyNames[] = {"changed", "showing", "insist"};

// A rectangle as left,top,width,height; margins as left,top,right,bottom.
std::string Geometry(const TRect& R) {
  return std::to_string(R.Left) + "," + std::to_string(R.Top) + "," + std::to_string(R.Width()) + "," +
         std::to_string(R.Height());
}
std::string Margins(const TRect& R) {
  return std::to_string(R.Left) + "," + std::to_string(R.Top) + "," + std::to_string(R.Right) + "," +
         std::to_string(R.Bottom);
}
bool ReadFour(const std::string& S, int (&V)[4]) {
  char tail = 0;
  return std::sscanf(S.c_str(), "%d,%d,%d,%d%c", &V[0], &V[1], &V[2], &V[3], &tail) == 4;
}
bool ReadFlag(const std::string& S, bool& Flag) {
  if (S != "0" && S != "1") return false;
  Flag = S == "1";
  return true;
}

}  // namespace

std::string FormatPlacementEvent(const TPlacementEvent& E) {
  const TFrameReport& R = E.Report;
  std::ostringstream out;
  out << E.Now << ' ' << kKindNames[static_cast<int>(E.Kind)];
  if (E.Kind == TKind::Show) {
    out << " form=" << Geometry(E.Form) << " max=" << E.Maximised << " wm=" << E.Manager << " area=" << Geometry(E.Area)
        << " main=" << Geometry(E.MainBounds) << " menu=" << Geometry(E.MainMenu);
  } else if (E.Kind == TKind::Bounds) {
    out << " why=" << kWhyNames[static_cast<int>(E.Why)] << " form=" << Geometry(E.Form);
  } else if (E.Kind == TKind::State) {
    out << " restored=" << E.Restored;
  }
  out << " sys=" << E.Report.PlacedBySystem << " tool=" << E.Report.Tool << " created=" << R.Created
      << " visible=" << R.Visible << " exposed=" << R.Exposed << " normal=" << R.Normal << " agrees=" << R.ServerAgrees
      << " margins=" << Margins(R.Margins) << " client=" << Geometry(R.Client);
  if (!R.Server.IsEmpty()) out << " server=" << Geometry(R.Server);
  return out.str();
}

std::optional<TPlacementEvent> ParsePlacementEvent(const std::string& Line) {
  std::istringstream in(Line);
  TPlacementEvent E;
  std::string kind;
  if (!(in >> E.Now >> kind)) return std::nullopt;
  const auto k =
      std::find_if(std::begin(kKindNames), std::end(kKindNames), [&](const char* Name) { return kind == Name; });
  if (k == std::end(kKindNames)) return std::nullopt;
  E.Kind = static_cast<TKind>(k - std::begin(kKindNames));
  std::string token;
  while (in >> token) {
    const size_t eq = token.find('=');
    if (eq == std::string::npos) return std::nullopt;
    const std::string key = token.substr(0, eq), value = token.substr(eq + 1);
    int v[4];
    bool ok = true;
    auto rect = [&](TRect& R) {
      if ((ok = ReadFour(value, v))) R = Bounds(v[0], v[1], v[2], v[3]);
    };
    if (key == "form")
      rect(E.Form);
    else if (key == "area")
      rect(E.Area);
    else if (key == "main")
      rect(E.MainBounds);
    else if (key == "menu")
      rect(E.MainMenu);
    else if (key == "client")
      rect(E.Report.Client);
    else if (key == "server")
      rect(E.Report.Server);
    else if (key == "margins") {
      if ((ok = ReadFour(value, v))) E.Report.Margins = Rect(v[0], v[1], v[2], v[3]);
    } else if (key == "why") {
      const auto w =
          std::find_if(std::begin(kWhyNames), std::end(kWhyNames), [&](const char* Name) { return value == Name; });
      ok = w != std::end(kWhyNames);
      if (ok) E.Why = static_cast<TWhy>(w - std::begin(kWhyNames));
    } else if (key == "max")
      ok = ReadFlag(value, E.Maximised);
    else if (key == "sys")
      ok = ReadFlag(value, E.Report.PlacedBySystem);
    else if (key == "wm")
      ok = ReadFlag(value, E.Manager);
    else if (key == "tool")
      ok = ReadFlag(value, E.Report.Tool);
    else if (key == "restored")
      ok = ReadFlag(value, E.Restored);
    else if (key == "created")
      ok = ReadFlag(value, E.Report.Created);
    else if (key == "visible")
      ok = ReadFlag(value, E.Report.Visible);
    else if (key == "exposed")
      ok = ReadFlag(value, E.Report.Exposed);
    else if (key == "normal")
      ok = ReadFlag(value, E.Report.Normal);
    else if (key == "agrees")
      ok = ReadFlag(value, E.Report.ServerAgrees);
    else
      ok = false;
    if (!ok) return std::nullopt;
  }
  return E;
}

bool TWindowPlacement::Believable(const TFrameReport& R) const {
  if (!R.Created) return true;
  // A frame smaller than the window it holds is a manager's frame caught
  // while it is being made (openbox makes it 1 x 1 first): taken for a frame,
  // its margins below zero made the popups twice their size.
  const TRect& m = R.Margins;
  if (m.Left < 0 || m.Top < 0 || m.Right < 0 || m.Bottom < 0) return false;
  // A window framed before and hidden, or shown again but not on the screen
  // yet, has no frame that the toolkit knows, and a place it makes up (0,0
  // while the manager frames it anew): its frame is still the one it had.
  return !(m == TRect{} && !R.Exposed && Framed() && FKnownFrame != TRect{});
}

bool TWindowPlacement::Framed() const { return FState != TState::New && FState != TState::Unframed; }

TRect TWindowPlacement::FrameFrom(const TFrameReport& R) const {
  // No report to believe: the frame known last.
  if (!Believable(R)) return Framed() ? FKnownFrame : Learned(R);
  const TRect reported = R.Created ? R.Margins : TRect{};
  return Framed() || reported != TRect{} ? reported : Learned(R);
}

TRect TWindowPlacement::Outer(const TFrameReport& R) const {
  const TRect m = FrameFrom(R);
  return Rect(R.Client.Left - m.Left, R.Client.Top - m.Top, R.Client.Right + m.Right, R.Client.Bottom + m.Bottom);
}

TPlacementAnswer TWindowPlacement::Handle(const TPlacementEvent& E) {
  switch (E.Kind) {
    case TKind::Show: return Show(E);
    case TKind::Hide:
      if (Framed()) FState = TState::Hidden;
      FRestoredAt = -1;
      return {};
    case TKind::Frame: return Sync(E);
    case TKind::State:
      if (E.Restored && E.Report.Normal) return Restored(E);
      if (!E.Report.Normal && Framed()) {
        FState = TState::Held;
        FRestoredAt = -1;
      } else if (E.Report.Normal && FState == TState::Held) {
        FState = TState::Placed;
      }
      return {};
    case TKind::Bounds: return Apply(E);
    case TKind::Tick: return FState == TState::Settling ? Settle(E) : Sync(E);
  }
  return {};
}

TPlacementAnswer TWindowPlacement::Show(const TPlacementEvent& E) {
  const bool first = FState == TState::New;
  if (first) FState = TState::Unframed;
  if (FState == TState::Hidden) FState = TState::Placed;
  TPlacementAnswer a;
  if (E.Maximised) {
    // Without a window manager nothing would maximise the window: it fills
    // the work area itself, and a manager that is present maximises it too.
    // Restoring brings back the form's own bounds.
    FNormal = E.Form;
    const TRect m = FrameFrom(E.Report);
    a.Move = true;
    a.At = {E.Area.Left, E.Area.Top};
    a.Resize = true;
    a.Width = std::max(1, E.Area.Width() - m.Left - m.Right);
    a.Height = std::max(1, E.Area.Height() - m.Top - m.Bottom);
    FShown = Bounds(E.Area.Left, E.Area.Top, a.Width, a.Height);
    a.Form = TPlacementAnswer::TFormUpdate::System;
    a.Bounds = E.Area;
    return a;
  }
  // A form whose place is left to the system is placed here, where the
  // system has no say (a compositor that places every window): a manager's
  // own place for it (0,0 beside a maximised main window) and a bare X
  // server's alike lay over the main window's menu bar.
  if (first && E.Report.PlacedBySystem) {
    FManagerPlaces = E.Manager;
    if (!FManagerPlaces) {
      a.Form = TPlacementAnswer::TFormUpdate::Program;
      a.Bounds = Cascade(E);
    }
  }
  return a;
}

TRect TWindowPlacement::Cascade(const TPlacementEvent& E) {
  // Cascaded from the main window's top-left, clear of its title and menu
  // bar and of the help window in its middle, inside the work area; each such
  // window one step further, as a manager would.
  const int step = kCascadeStep * (1 + FMemory.Cascade++ % 6);
  const TPoint from =
      E.MainBounds.IsEmpty() ? TPoint{E.Area.Left, E.Area.Top} : TPoint{E.MainBounds.Left, E.MainBounds.Top};
  const int w = E.Form.Width(), h = E.Form.Height();
  const int x = std::clamp(from.X + step, E.Area.Left, std::max(E.Area.Left, E.Area.Right - w));
  // Below the main window's menu bar where the work area has room for it.
  const int top = std::max(from.Y + 2 * step, E.MainMenu.IsEmpty() ? E.Area.Top : E.MainMenu.Bottom);
  const int y = std::clamp(top, E.Area.Top, std::max(E.Area.Top, E.Area.Bottom - h));
  return Bounds(x, y, w, h);
}

TPlacementAnswer TWindowPlacement::Apply(const TPlacementEvent& E) {
  const TFrameReport& R = E.Report;
  const bool insist = E.Why == TWhy::Insist;
  // A maximised or minimised window is the window manager's; the bounds
  // take effect when it is restored.
  const TRect last = FNormal;
  FNormal = E.Form;
  if (R.Visible && !R.Normal) return {};
  const TRect m = FrameFrom(R);
  const TPoint pos{E.Form.Left, E.Form.Top};
  const int w = std::max(1, E.Form.Width() - m.Left - m.Right), h = std::max(1, E.Form.Height() - m.Top - m.Bottom);
  // A form whose place is left to the system asks for none until it has one:
  // a place asked for is one a window manager keeps, and the form's 0,0
  // would put the title bar above the screen. Placed by a manager, it asks
  // for one only when the program moves it, shows it again or restores it.
  // A new frame alone asks for none: the form may not know yet where the
  // manager put the window, and its old place, given with the margins known
  // then, once left the frame a pixel above the screen.
  const bool asksPlace = E.Why != TWhy::Changed || pos != TPoint{last.Left, last.Top};
  const bool placeLeft = R.PlacedBySystem && (FState == TState::New || (FManagerPlaces && (!Framed() || !asksPlace)));
  // Where the window is already, nothing needs saying (showing it again, say).
  // The toolkit's place is the outer frame's by the margins it measured.
  const TPoint now{R.Client.Left - R.Margins.Left, R.Client.Top - R.Margins.Top};
  if (!insist && R.Created && (placeLeft || now == pos) && R.Client.Width() == w && R.Client.Height() == h) return {};
  TPlacementAnswer a;
  a.StepAside = insist;
  a.Move = !placeLeft;
  a.At = pos;
  a.Resize = true;
  a.Width = w;
  a.Height = h;
  return a;
}

TPlacementAnswer TWindowPlacement::Sync(const TPlacementEvent& E) {
  const TFrameReport& R = E.Report;
  if (!R.Visible) return {};
  // Caught while the manager frames it, the window's place is no more to be
  // believed than its frame (it may be given as 0,0): the manager's next
  // word brings both.
  if (!Believable(R)) return {};
  // Only a frame the window system reports is this window's. The one learned
  // from another window stays a guess until then: taken for this window's,
  // the empty report given between the mapping and the manager's word would
  // count too, and the window would be sized without a frame. Once the
  // window is on the screen a manager has framed it, and an empty report
  // means no frame.
  const TRect real = R.Created ? R.Margins : TRect{};
  if ((real != TRect{} || R.Exposed) && !Framed()) FState = R.Normal ? TState::Placed : TState::Held;
  if (real != TRect{}) Learned(R) = real;
  const TRect frame = FrameFrom(R);
  const bool newFrame = frame != FKnownFrame;
  FKnownFrame = frame;
  TPlacementAnswer a;
  a.NewFrame = newFrame;
  // While a restore settles, a size that neither the restore nor the refits
  // made is the user's: it wins, with a new frame around it too, which must
  // not regrow the form around its old bounds.
  const bool users = R.Normal && FState == TState::Settling && !Passing(R);
  if (users) {
    FState = TState::Placed;
    FRestoredAt = -1;
  }
  if (newFrame && R.Normal && !users) {
    // The window system framed the window or changed its frame: the form's
    // outer bounds stand (or grow around a client size asked for), and the
    // window inside the frame gives way.
    FRefits = 0;
    a.Regrow = true;
    return a;
  }
  if (newFrame) {
    // A maximised window just framed: the manager's word on the window inside
    // the new frame comes in an event of its own, and until then the frame
    // goes around the old size. Taking that in-between size would move the
    // picture away and back. Looked at again once the window has it, or a
    // little later if nothing changes.
    a.LookAgain = kReframeWait;
    return a;
  }
  if (!R.Normal) FHeld = R.Client;
  const TRect g = Outer(R);
  if (R.Normal && FState == TState::Settling && E.Now - FRestoredAt < kRestoreWindow && FRefits < kMaxRefits &&
      g != FNormal) {
    a.LookAgain = kSettleWait;
    return a;
  }
  a.Form = TPlacementAnswer::TFormUpdate::System;
  a.Bounds = g;
  if (R.Normal) FNormal = g;
  return a;
}

bool TWindowPlacement::Passing(const TFrameReport& R) const {
  // After a restore the manager may give the window its maximised size, the
  // size it had before it was maximised, or a step aside or the normal size
  // the refits ask for, some of them late and under a frame that has changed
  // since; any other size is the user's.
  const int w = R.Client.Width(), h = R.Client.Height();
  const TRect m = FrameFrom(R);
  const int nw = FNormal.Width() - m.Left - m.Right, nh = FNormal.Height() - m.Top - m.Bottom;
  const auto refit = [&](int W, int H) { return (w == W && h == H) || (w == W + 1 && h == H + 1); };
  return (w == FHeld.Width() && h == FHeld.Height()) || (w == FShown.Width() && h == FShown.Height()) ||
         refit(nw, nh) || refit(FRefitWidth, FRefitHeight);
}

TPlacementAnswer TWindowPlacement::Refit(const TPlacementEvent& E) {
  TPlacementEvent insist = E;
  insist.Kind = TKind::Bounds;
  insist.Why = TWhy::Insist;
  insist.Form = FNormal;
  TPlacementAnswer a = Apply(insist);
  if (a.Resize) {
    FRefitWidth = a.Width;
    FRefitHeight = a.Height;
  }
  a.Form = TPlacementAnswer::TFormUpdate::Program;
  a.Bounds = FNormal;
  a.LookAgain = kSettleWait;
  return a;
}

TPlacementAnswer TWindowPlacement::Restored(const TPlacementEvent& E) {
  // Restored: back to the normal bounds, whatever the window manager kept.
  // The manager may still be busy with the restore: looked at again once it
  // has finished.
  FState = TState::Settling;
  FRestoredAt = E.Now;
  FRefits = 0;
  FHeld = E.Report.Client;
  // The restored window has its normal frame from here on (the report of a
  // state change is read from the window itself): taken now, it is no new
  // frame later, when it may come with the user's first size, which a
  // regrow around the form's old bounds would undo.
  const TRect frame = FrameFrom(E.Report);
  const bool newFrame = frame != FKnownFrame;
  FKnownFrame = frame;
  TPlacementAnswer a = Refit(E);
  a.NewFrame = newFrame;
  return a;
}

TPlacementAnswer TWindowPlacement::Settle(const TPlacementEvent& E) {
  // The toolkit takes a size it asked for as the window's own and hears of a
  // later one (the user's) only when its event comes: where the X server says
  // otherwise, the server's geometry is the window's, so that a user's size
  // it has already is not taken for a passing one and undone.
  const bool known = E.Report.ServerAgrees || !E.Report.Server.IsEmpty();
  TPlacementEvent seen = E;
  if (!E.Report.ServerAgrees && known) seen.Report.Client = E.Report.Server;
  const TFrameReport& R = seen.Report;
  if (!R.Normal) {
    FState = TState::Held;
    FRestoredAt = -1;
    return {};
  }
  if (!Passing(R)) {
    // A size that neither the restore nor the refits made is the user's: it wins.
    FState = TState::Placed;
    FRestoredAt = -1;
    return Sync(seen);
  }
  const bool inTime = E.Now - FRestoredAt < kRestoreWindow;
  if (!known && inTime) {
    // The server has another geometry and does not say which: the toolkit
    // has not heard of it yet. Judged when it has.
    TPlacementAnswer a;
    a.LookAgain = kSettleWait;
    return a;
  }
  // A manager busy with the restore may have given another size than the
  // toolkit asked for; the server's word says which.
  const bool there = Outer(R) == FNormal;
  if (there && FRefits < kMaxRefits && inTime) {
    // Where it belongs; a manager may still frame it anew (which the toolkit
    // tells no one): looked at again for a while.
    TPlacementAnswer a;
    a.LookAgain = kSettleWait;
    return a;
  }
  if (there || FRefits >= kMaxRefits) {
    // Settled where it belongs, or where the manager insists: the form takes it.
    FState = TState::Placed;
    FRestoredAt = -1;
    return Sync(seen);
  }
  ++FRefits;
  FRestoredAt = E.Now;
  return Refit(E);
}
