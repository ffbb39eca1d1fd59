#include "Windows.h"

#include <map>
#include <memory>

#include "Forms.h"
#include "Input.h"
#include "WindowSystem.h"

bool BitBlt(HDC Dest, int X, int Y, int W, int H, HDC Src, int SX, int SY, uint32_t Rop) {
  if (!Dest || !Src || Rop != SRCCOPY) return false;
  BitBltCanvas(*Dest, X, Y, W, H, *Src, SX, SY);
  return true;
}

bool PtInRect(const TRect& R, const TPoint& P) { return R.Contains(P); }

bool GetCursorPos(TPoint& P) {
  TWindowSystem* system = CurrentWindowSystem();
  if (!system || !system->Started()) return false;
  if (system->PointerPos(P)) return true;
  TCustomForm* form = nullptr;
  return TrackedPointer(form, P);
}

bool PointerOverForm(const TCustomForm* Form) {
  TWindowSystem* system = CurrentWindowSystem();
  if (!Form || !system || !system->Started()) return false;
  TPoint p{};
  if (system->PointerPos(p)) return PtInRect(Form->ScreenBoundsRect(), p);
  // The forms' own bounds need not be where the compositor put the windows,
  // so a point mapped through one form's bounds says nothing about another's.
  TCustomForm* under = nullptr;
  return TrackedPointer(under, p) && under == Form;
}

// A hidden utility window: its timers and posted messages go to one callback.
struct TUtilWindow {
  explicit TUtilWindow(TWndMethod M) : Method(std::move(M)) {}
  ~TUtilWindow() {
    if (TWindowSystem* system = CurrentWindowSystem())
      for (const auto& [id, timer] : Timers) system->StopTimer(timer);
  }
  TUtilWindow(const TUtilWindow&) = delete;
  TUtilWindow& operator=(const TUtilWindow&) = delete;

  TWndMethod Method;
  std::map<uintptr_t, uintptr_t> Timers;  // our timer id -> the window system's
  // Calls queued for this window check it still exists.
  std::shared_ptr<int> Alive = std::make_shared<int>(0);

  void Deliver(TMessage& Message) {
    if (Method)
      Method(Message);
    else
      Message.Result = DefWindowProc(this, Message.Msg, Message.WParam, Message.LParam);
  }
};

HWND AllocateHWnd(TWndMethod Method) { return new TUtilWindow(std::move(Method)); }

void DeallocateHWnd(HWND Wnd) { delete Wnd; }

uintptr_t SetTimer(HWND Wnd, uintptr_t Id, uint32_t Milliseconds) {
  TWindowSystem* system = CurrentWindowSystem();
  if (!Wnd || !system || !system->Started()) return 0;
  KillTimer(Wnd, Id);
  std::weak_ptr<int> alive = Wnd->Alive;
  const uintptr_t timer = system->StartTimer(Milliseconds, [Wnd, Id, alive] {
    if (alive.expired()) return;
    TMessage m{WM_TIMER, Id, 0, 0};
    // The callback guards itself; this guard keeps the window system safe if it does not.
    GuardedCall([&] { Wnd->Deliver(m); });
  });
  if (timer == 0) return 0;
  Wnd->Timers[Id] = timer;
  return Id;
}

bool KillTimer(HWND Wnd, uintptr_t Id) {
  if (!Wnd) return false;
  auto it = Wnd->Timers.find(Id);
  if (it == Wnd->Timers.end()) return false;
  if (TWindowSystem* system = CurrentWindowSystem()) system->StopTimer(it->second);
  Wnd->Timers.erase(it);
  return true;
}

intptr_t DefWindowProc(HWND, uint32_t, uintptr_t, intptr_t) { return 0; }

intptr_t SendMessage(HWND Wnd, uint32_t Msg, uintptr_t WParam, intptr_t LParam) {
  if (!Wnd) return 0;
  TMessage m{Msg, WParam, LParam, 0};
  Wnd->Deliver(m);
  return m.Result;
}

bool PostMessage(HWND Wnd, uint32_t Msg, uintptr_t WParam, intptr_t LParam) {
  TWindowSystem* system = CurrentWindowSystem();
  if (!Wnd || !system || !system->Started()) return false;
  std::weak_ptr<int> alive = Wnd->Alive;
  system->PostCall([Wnd, alive, Msg, WParam, LParam] {
    if (alive.expired()) return;
    TMessage m{Msg, WParam, LParam, 0};
    GuardedCall([&] { Wnd->Deliver(m); });
  });
  return true;
}
