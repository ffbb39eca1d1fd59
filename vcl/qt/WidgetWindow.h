// What every Qt window of a control shares: the widget it lives in, its
// place among the parent's widgets, focus and keys, and the map from widgets
// back to controls.
#pragma once

#include <QPointer>
#include <QWidget>

#include "Controls.h"
#include "WindowSystem.h"

class QKeyEvent;

class QInputMethodEvent;

namespace vclqt {

// The widget side of a control's window, whatever its kind.
class WidgetHost {
 public:
  explicit WidgetHost(TWinControl* Control) : FControl(Control) {}
  virtual ~WidgetHost() = default;
  WidgetHost(const WidgetHost&) = delete;
  WidgetHost& operator=(const WidgetHost&) = delete;

  TWinControl* Control() const { return FControl; }
  // The widget that holds child widgets.
  virtual QWidget* Client() const = 0;
  // The widget placed in the parent's client widget (or the top-level window).
  virtual QWidget* Outer() const { return Client(); }

 protected:
  // Hooks a widget up to the layer: look-ups from the widget find Control.
  void Attach(QWidget* W);
  // The widget that a new window of Control goes into, or null for a top-level one.
  static QWidget* ParentClient(TWinControl* Control);

  void MoveToParent();
  void PlaceWidget();
  void ShowOrHide();
  void ApplyEnabled();
  void ApplyFont();
  void UpdateRect(const TRect& R);
  void PaintNow();
  bool Focused() const;
  void Focus();
  void OrderTabs();

  TWinControl* FControl;
};

// A control's window made of widgets, implementing one of the layer's window
// interfaces.
template <class Interface>
class WidgetWindow : public Interface, public WidgetHost {
 public:
  using WidgetHost::WidgetHost;
  void ParentChanged() override { MoveToParent(); }
  void BoundsChanged() override { PlaceWidget(); }
  void VisibleChanged() override { ShowOrHide(); }
  void EnabledChanged() override { ApplyEnabled(); }
  void FontChanged() override { ApplyFont(); }
  void TextChanged() override {}
  void Invalidate(const TRect& R) override { UpdateRect(R); }
  void Flush() override { PaintNow(); }
  bool HasFocus() const override { return Focused(); }
  void SetFocus() override { Focus(); }
  void TabOrderChanged() override { OrderTabs(); }
  void Raise() override { Outer()->raise(); }
  void Lower() override { Outer()->lower(); }
};

// The widgets of a control's window, or null before it has one.
WidgetHost* HostOf(const TWinControl* Control);
// The layer control behind a widget, or null.
TWinControl* ControlOf(const QWidget* W);
// The control owning a widget or the nearest of its parents that has one.
TWinControl* OwningControl(QWidget* W);
TShiftState ShiftOf(Qt::KeyboardModifiers M, Qt::MouseButtons B);
// What a key event types: its text, or a special key's control character
// (8, 13, 27); empty for keys that type nothing (Tab and Delete among them).
QString KeyText(const QKeyEvent* E);
// Every character of Text goes through the core (DeliverKey) in order; Out
// is what is left for the widget. False when nothing changed.
bool FilterText(TWinControl* Control, const QString& Text, TShiftState Shift, QString& Out);
// Hands a key typed into one of Control's widgets to the core (DeliverKey)
// and carries out its verdict. Returns true when the key was used up.
bool FilterKeyPress(TWinControl* Control, QWidget* W, QKeyEvent* E);
// The same for the text an input method commits.
bool FilterInputMethod(TWinControl* Control, QWidget* W, QInputMethodEvent* E);

}  // namespace vclqt
