#include "qt/WidgetWindow.h"

#include <QApplication>
#include <QHash>
#include <QInputMethodEvent>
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

QString KeyText(const QKeyEvent* E) {
  switch (E->key()) {
    case Qt::Key_Backspace: return QString(QChar(8));
    case Qt::Key_Return:
    case Qt::Key_Enter: return QString(QChar(13));
    case Qt::Key_Escape: return QString(QChar(27));
    case Qt::Key_Tab:
    case Qt::Key_Backtab: return {};  // focus navigation, not a character
    case Qt::Key_Delete: return {};   // an editing key, although X11 gives it the text DEL
    default: return E->text();
  }
}

namespace {

bool gResending = false;  // characters that handlers changed are on their way to the widget

// A character the core's one byte cannot hold goes through the handlers as
// '?', as an 8-bit system would give it; left alone, the widget takes the
// character itself.
constexpr char kUnrepresentable = '?';

}  // namespace

bool FilterText(TWinControl* Control, const QString& Text, TShiftState Shift, QString& Out) {
  Out.clear();
  bool changed = false;
  auto alive = Control->WeakRef();
  for (const char32_t c : Text.toUcs4()) {
    if (alive.expired()) return true;
    const char key = c <= 0xFF ? static_cast<char>(c) : kUnrepresentable;
    const TTypedKey typed = DeliverKey(Control, key, Shift);
    switch (typed.Fate) {
      case TKeyFate::Pass: Out += QString::fromUcs4(&c, 1); break;
      case TKeyFate::Replace:
        Out += QChar(static_cast<unsigned char>(typed.Key));
        changed = true;
        break;
      case TKeyFate::Swallow: changed = true; break;
    }
  }
  return changed || alive.expired();
}

bool FilterKeyPress(TWinControl* Control, QWidget* W, QKeyEvent* E) {
  if (gResending) return false;
  const QString text = KeyText(E);
  if (text.isEmpty()) return false;
  QString out;
  if (!FilterText(Control, text, ShiftOf(E->modifiers(), Qt::NoButton), out)) return false;
  if (!out.isEmpty()) {
    // Handlers dropped or replaced characters: the widget takes what is left.
    QKeyEvent replaced(QEvent::KeyPress, 0, E->modifiers() & ~Qt::ControlModifier, out);
    gResending = true;
    QApplication::sendEvent(W, &replaced);
    gResending = false;
  }
  return true;
}

bool FilterInputMethod(TWinControl* Control, QWidget* W, QInputMethodEvent* E) {
  if (gResending || E->commitString().isEmpty()) return false;
  QString out;
  if (!FilterText(Control, E->commitString(), 0, out)) return false;
  QInputMethodEvent replaced(E->preeditString(), E->attributes());
  replaced.setCommitString(out, E->replacementStart(), E->replacementLength());
  gResending = true;
  QApplication::sendEvent(W, &replaced);
  gResending = false;
  return true;
}

// ---------------------------------------------------------------- WidgetHost

void WidgetHost::Attach(QWidget* W) {
  WidgetMap().insert(W, FControl);
  // W serves only as a map key here, since the widget is already being destroyed when the signal
  // comes.
  QObject::connect(W, &QObject::destroyed, [W] { WidgetMap().remove(W); });
  WatchFocus();
}

QWidget* WidgetHost::ParentClient(TWinControl* Control) {
  TWinControl* parent = Control->Parent();
  if (!parent) return nullptr;
  // HostOf finds nothing until the parent has its window, so that must come first.
  parent->HandleNeeded();
  WidgetHost* host = HostOf(parent);
  return host ? host->Client() : nullptr;
}

void WidgetHost::MoveToParent() {
  QWidget* outer = Outer();
  QWidget* parent = ParentClient(FControl);
  if (outer->parentWidget() == parent) return;
  // Qt hides a widget when its parent changes, so bounds and visibility are applied again
  // afterwards, in that order.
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
  // Queued so that the update comes after a paint in progress; the guard covers a widget deleted
  // before then.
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
  // Each call puts one widget right after its predecessor, so pairs must run front to back: A, B,
  // C gives (A, B), then (B, C).
  for (size_t i = 1; i < siblings.size(); ++i)
    QWidget::setTabOrder(HostOf(siblings[i - 1])->Outer(), HostOf(siblings[i])->Outer());
}

}  // namespace vclqt
