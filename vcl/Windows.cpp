#include "Windows.h"

#include <QCoreApplication>
#include <QCursor>
#include <QHash>
#include <QObject>
#include <QPointer>
#include <QTimerEvent>

#include "Forms.h"

bool BitBlt(HDC Dest, int X, int Y, int W, int H, HDC Src, int SX, int SY, uint32_t Rop) {
  if (!Dest || !Src || Rop != SRCCOPY) return false;
  BitBltCanvas(*Dest, X, Y, W, H, *Src, SX, SY);
  return true;
}

bool PtInRect(const TRect& R, const TPoint& P) { return R.Contains(P); }

bool GetCursorPos(TPoint& P) {
  const QPoint p = QCursor::pos();
  P = {p.x(), p.y()};
  return true;
}

// A hidden utility window: a plain object that receives timer events and
// posted messages and hands them to its callback.
struct TUtilWindow : public QObject {
  explicit TUtilWindow(TWndMethod M) : Method(std::move(M)) {}
  TWndMethod Method;
  QHash<uintptr_t, int> Timers;  // our timer id -> Qt's

  void Deliver(TMessage& Message) {
    if (Method)
      Method(Message);
    else
      Message.Result = DefWindowProc(this, Message.Msg, Message.WParam, Message.LParam);
  }

 protected:
  void timerEvent(QTimerEvent* E) override {
    for (auto it = Timers.begin(); it != Timers.end(); ++it)
      if (it.value() == E->timerId()) {
        TMessage m{WM_TIMER, it.key(), 0, 0};
        // The callback guards itself; this guard keeps Qt safe if it does not.
        GuardedCall([&] { Deliver(m); });
        return;
      }
  }
};

HWND AllocateHWnd(TWndMethod Method) { return new TUtilWindow(std::move(Method)); }

void DeallocateHWnd(HWND Wnd) { delete Wnd; }

uintptr_t SetTimer(HWND Wnd, uintptr_t Id, uint32_t Milliseconds) {
  if (!Wnd || !QCoreApplication::instance()) return 0;
  KillTimer(Wnd, Id);
  const int qtId = Wnd->startTimer(static_cast<int>(Milliseconds), Qt::PreciseTimer);
  if (qtId == 0) return 0;
  Wnd->Timers.insert(Id, qtId);
  return Id;
}

bool KillTimer(HWND Wnd, uintptr_t Id) {
  if (!Wnd) return false;
  auto it = Wnd->Timers.find(Id);
  if (it == Wnd->Timers.end()) return false;
  Wnd->killTimer(it.value());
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
  if (!Wnd) return false;
  QPointer<QObject> guard(Wnd);
  QMetaObject::invokeMethod(
      Wnd,
      [Wnd, guard, Msg, WParam, LParam] {
        if (!guard) return;
        TMessage m{Msg, WParam, LParam, 0};
        GuardedCall([&] { Wnd->Deliver(m); });
      },
      Qt::QueuedConnection);
  return true;
}
