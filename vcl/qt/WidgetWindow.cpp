#include "qt/WidgetWindow.h"

#include <QApplication>
#include <QHash>
#include <QKeyEvent>
#include <algorithm>
#include <vector>

#include "Forms.h"
#include "Input.h"
#include "qt/QtParts.h"
#include "qt/Text.h"

namespace vclqt {

namespace {

QHash<const QWidget*, TWinControl*>& WidgetMap() {
  static QHash<const QWidget*, TWinControl*> map;
  return map;
}

// Tells the form where the keyboard focus went; the core raises OnExit and OnEnter.
void WatchFocus() {
  static bool watching = false;
  if (watching) return;
  watching = true;
  QObject::connect(qApp, &QApplication::focusChanged, qApp,
                   [](QWidget*, QWidget* Now) { DeliverFocus(OwningControl(Now)); });
  QObject::connect(qApp, &QObject::destroyed, [] { watching = false; });
}

}  // namespace

TWinControl* ControlOf(const QWidget* W) { return WidgetMap().value(W, nullptr); }

TWinControl* OwningControl(QWidget* W) {
  while (W && !ControlOf(W)) W = W->parentWidget();
  return W ? ControlOf(W) : nullptr;
}

WidgetHost* HostOf(const TWinControl* Control) {
  return Control && Control->HandleAllocated() ? dynamic_cast<WidgetHost*>(Control->Window()) : nullptr;
}

TShiftState ShiftOf(Qt::KeyboardModifiers M, Qt::MouseButtons B) {
  TShiftState s = 0;
  if (M & Qt::ShiftModifier) s |= ssShift;
  if (M & Qt::AltModifier) s |= ssAlt;
  if (M & Qt::ControlModifier) s |= ssCtrl;
  if (B & Qt::LeftButton) s |= ssLeft;
  if (B & Qt::RightButton) s |= ssRight;
  if (B & Qt::MiddleButton) s |= ssMiddle;
  return s;
}

bool KeyToChar(const QKeyEvent* E, char& Key) {
  switch (E->key()) {
    case Qt::Key_Backspace: Key = 8; return true;
    case Qt::Key_Return:
    case Qt::Key_Enter: Key = 13; return true;
    case Qt::Key_Escape: Key = 27; return true;
    case Qt::Key_Tab:
    case Qt::Key_Backtab: return false;  // focus navigation, not a character
    case Qt::Key_Delete: return false;   // an editing key, although X11 gives it the text DEL
    default: break;
  }
  const QString text = E->text();
  if (text.size() != 1) return false;
  const char16_t c = text.at(0).unicode();
  if (c >= 0x100) return false;
  Key = static_cast<char>(c);
  return true;
}

namespace {
bool gResending = false;  // a character that a handler replaced is on its way to the widget
}  // namespace

bool FilterKeyPress(TWinControl* Control, QWidget* W, QKeyEvent* E) {
  char key = 0;
  if (gResending || !KeyToChar(E, key)) return false;
  const TTypedKey typed = DeliverKey(Control, key, ShiftOf(E->modifiers(), Qt::NoButton));
  if (typed.Fate == TKeyFate::Pass) return false;
  if (typed.Fate == TKeyFate::Replace) {
    // The handler replaced the character: the widget takes the new one.
    const QString text(QChar(static_cast<unsigned char>(typed.Key)));
    QKeyEvent replaced(QEvent::KeyPress, 0, E->modifiers() & ~Qt::ControlModifier, text);
    gResending = true;
    QApplication::sendEvent(W, &replaced);
    gResending = false;
  }
  return true;
}

// ---------------------------------------------------------------- WidgetHost

void WidgetHost::Attach(QWidget* W) {
  WidgetMap().insert(W, FControl);
  QObject::connect(W, &QObject::destroyed, [W] { WidgetMap().remove(W); });
  WatchFocus();
}

QWidget* WidgetHost::ParentClient(TWinControl* Control) {
  TWinControl* parent = Control->Parent();
  if (!parent) return nullptr;
  parent->HandleNeeded();
  WidgetHost* host = HostOf(parent);
  return host ? host->Client() : nullptr;
}

void WidgetHost::MoveToParent() {
  QWidget* outer = Outer();
  QWidget* parent = ParentClient(FControl);
  if (outer->parentWidget() == parent) return;
  outer->setParent(parent);
  PlaceWidget();
  ShowOrHide();
}

void WidgetHost::PlaceWidget() {
  QWidget* outer = Outer();
  outer->setGeometry(FControl->Left(), FControl->Top(), FControl->Width(), FControl->Height());
  // A move may come from the control's own paint (a panel that centres
  // itself); the pixels Qt carries along are not finished, so paint afresh.
  QPointer<QWidget> guard(outer);
  QMetaObject::invokeMethod(
      outer,
      [guard] {
        if (guard) guard->update();
      },
      Qt::QueuedConnection);
}

void WidgetHost::ShowOrHide() {
  // A child shows with its parent; a hidden parent hides it anyway.
  if (Outer()->parentWidget()) Outer()->setVisible(FControl->Visible());
}

void WidgetHost::ApplyEnabled() { Outer()->setEnabled(FControl->Enabled()); }

void WidgetHost::ApplyFont() { Client()->setFont(ToQFont(*FControl->Font())); }

void WidgetHost::UpdateRect(const TRect& R) { Client()->update(R.Left, R.Top, R.Width(), R.Height()); }

void WidgetHost::PaintNow() { Client()->repaint(); }

bool WidgetHost::Focused() const { return Client()->hasFocus(); }

void WidgetHost::Focus() {
  Client()->activateWindow();
  Client()->setFocus(Qt::OtherFocusReason);
}

void WidgetHost::OrderTabs() {
  // Qt's chain follows creation; order the siblings by their stored tab order.
  TWinControl* parent = FControl->Parent();
  if (!parent) return;
  std::vector<TWinControl*> siblings;
  for (TWinControl* w : parent->TabOrderedChildren())
    if (HostOf(w)) siblings.push_back(w);
  for (size_t i = 1; i < siblings.size(); ++i)
    QWidget::setTabOrder(HostOf(siblings[i - 1])->Outer(), HostOf(siblings[i])->Outer());
}

}  // namespace vclqt
