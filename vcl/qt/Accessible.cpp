#include "qt/Accessible.h"

#include <QAbstractItemView>
#include <QAccessible>
#include <QAccessibleWidget>
#include <QComboBox>
#include <QCoreApplication>
#include <QLineEdit>
#include <QWidget>
#include <QWindow>
#include <unordered_map>
#include <vector>

#include "Forms.h"
#include "StdCtrls.h"
#include "qt/PanelWindow.h"
#include "qt/QtParts.h"
#include "qt/Surface.h"
#include "qt/WidgetWindow.h"

namespace vclqt {

namespace {

QAccessible::Role RoleOf(TAccessibleRole Role) {
  switch (Role) {
    case arButton: return QAccessible::Button;
    case arCheckBox: return QAccessible::CheckBox;
    case arGraphic: return QAccessible::Graphic;
    case arLabel: return QAccessible::StaticText;
    case arPane: return QAccessible::Pane;
    case arNone: break;
  }
  return QAccessible::NoRole;
}

// Overwrites these five flags, clearing the ones the control lacks, and leaves the rest of S as
// the caller filled it.
void AddStates(QAccessible::State& S, TAccessibleStates States) {
  S.checked = (States & asChecked) != 0;
  S.checkable = (States & asCheckable) != 0;
  S.pressed = (States & asPressed) != 0;
  S.expanded = (States & asExpanded) != 0;
  S.expandable = (States & asExpandable) != 0;
}

QString ToQ(const std::string& S) { return QString::fromUtf8(S.data(), static_cast<qsizetype>(S.size())); }

// The window-less children that assistive technology sees, in paint order.
std::vector<TControl*> GraphicChildren(const TWinControl* Parent) {
  std::vector<TControl*> list;
  for (int i = 0; i < Parent->ControlCount(); ++i) {
    TControl* c = Parent->Controls(i);
    // Windowed children are left out because Qt already reports their widgets; listing them here
    // would show them twice.
    if (!dynamic_cast<TWinControl*>(c) && c->AccessibleRole() != arNone) list.push_back(c);
  }
  return list;
}

QWidget* ClientOf(const TWinControl* Control) {
  WidgetHost* host = Control ? HostOf(Control) : nullptr;
  return host ? host->Client() : nullptr;
}

class GraphicFace;

// One interface per window-less control, made when a client first asks and
// dropped with the control. Also what the control last told the client.
struct FaceEntry {
  // Qt's key for the face. The id is kept rather than the pointer because Qt may delete the face
  // itself; looking the id up then gives null.
  QAccessible::Id Id = 0;
  QAccessible::State Reported;
};
// Keys are bare addresses, so an entry must go when its control does, or a later control at the
// same address would inherit the old face.
std::unordered_map<const TControl*, FaceEntry>& Faces() {
  static std::unordered_map<const TControl*, FaceEntry> faces;
  return faces;
}

// A window-less control: no widget of its own, a child of its parent's surface.
class GraphicFace : public QAccessibleInterface, public QAccessibleActionInterface {
 public:
  explicit GraphicFace(TControl* Control) : FControl(Control), FAlive(Control->WeakRef()) {}

  bool isValid() const override { return !FAlive.expired(); }
  // With no QObject behind it, Qt cannot find this face by object, so FaceOf registers it by hand.
  QObject* object() const override { return nullptr; }
  QWindow* window() const override {
    QWidget* w = Surface();
    return w ? w->window()->windowHandle() : nullptr;
  }
  QAccessibleInterface* parent() const override {
    QWidget* w = Surface();
    return w ? QAccessible::queryAccessibleInterface(w) : nullptr;
  }
  QAccessibleInterface* child(int) const override { return nullptr; }
  int childCount() const override { return 0; }
  int indexOfChild(const QAccessibleInterface*) const override { return -1; }
  QAccessibleInterface* childAt(int, int) const override { return nullptr; }

  QString text(QAccessible::Text T) const override {
    if (!isValid()) return {};
    switch (T) {
      case QAccessible::Name: return ToQ(FControl->AccessibleName());
      case QAccessible::Description: return ToQ(FControl->AccessibleDescription());
      default: return {};
    }
  }
  void setText(QAccessible::Text, const QString&) override {}
  QRect rect() const override {
    QWidget* w = Surface();
    if (!w || !isValid()) return {};
    // Left and Top count from the parent's client area: a control at (10, 20) on a surface whose
    // corner is at (300, 200) on screen reports (310, 220).
    return {w->mapToGlobal(QPoint(FControl->Left(), FControl->Top())), QSize(FControl->Width(), FControl->Height())};
  }
  QAccessible::Role role() const override {
    return isValid() ? RoleOf(FControl->AccessibleRole()) : QAccessible::NoRole;
  }
  QAccessible::State state() const override {
    QAccessible::State s;
    if (!isValid()) {
      s.invalid = true;
      return s;
    }
    QWidget* w = Surface();
    // A control whose own Visible is true still counts as invisible while its surface is missing
    // or hidden.
    s.invisible = !FControl->Visible() || !w || !w->isVisible();
    s.disabled = !FControl->Enabled();
    AddStates(s, FControl->AccessibleState());
    return s;
  }
  void* interface_cast(QAccessible::InterfaceType T) override {
    // The cast moves the pointer to the second base class; returning plain this as void* would
    // hand Qt the wrong address.
    return T == QAccessible::ActionInterface ? static_cast<QAccessibleActionInterface*>(this) : nullptr;
  }

  // Buttons press and check boxes toggle, as a click on them would.
  QStringList actionNames() const override {
    if (!isValid()) return {};
    switch (FControl->AccessibleRole()) {
      case arButton: return {pressAction()};
      case arCheckBox: return {toggleAction()};
      default: return {};
    }
  }
  void doAction(const QString& Name) override {
    if (!actionNames().contains(Name)) return;
    // From the event loop: the client's call must not wait for a popup or a
    // message box that the click opens.
    PostCall([control = FControl, alive = FAlive] {
      GuardedCall([&] {
        // The control may be destroyed between the request and this call. The lambda holds its own
        // copies and not the face, which may be gone too.
        if (!alive.expired()) control->Click();
      });
    });
  }
  QStringList keyBindingsForAction(const QString&) const override { return {}; }

  TControl* Control() const { return FControl; }

 private:
  QWidget* Surface() const { return isValid() ? ClientOf(FControl->Parent()) : nullptr; }

  TControl* FControl;
  std::weak_ptr<void> FAlive;
};

// Returns the living face, or a new one if Make is set. A stale id is erased first, so null also
// means that the map holds no entry for the control.
QAccessibleInterface* FaceOf(TControl* Control, bool Make) {
  auto& faces = Faces();
  if (auto it = faces.find(Control); it != faces.end()) {
    if (QAccessibleInterface* face = QAccessible::accessibleInterface(it->second.Id)) return face;
    // Qt dropped it with its application: a new one is made below.
    faces.erase(it);
  }
  if (!Make) return nullptr;
  auto* face = new GraphicFace(Control);
  FaceEntry entry;
  // Registering hands the face to Qt, which deletes it; nothing here may.
  entry.Id = QAccessible::registerAccessibleInterface(face);
  // The baseline for the first acState: only what differs from this moment is reported as changed.
  entry.Reported = face->state();
  faces[Control] = entry;
  return face;
}

// A surface the layer paints: its widget children as Qt sees them, then its
// window-less children. A windowed control with a role of its own shows it.
class SurfaceFace : public QAccessibleWidget {
 public:
  SurfaceFace(QWidget* W, TWinControl* Control)
      : QAccessibleWidget(W, W->isWindow() ? QAccessible::Window : QAccessible::Client),
        FControl(Control),
        FAlive(Control->WeakRef()) {}

  QAccessible::Role role() const override {
    if (Alive() && FControl->AccessibleRole() != arNone) return RoleOf(FControl->AccessibleRole());
    return QAccessibleWidget::role();
  }
  QString text(QAccessible::Text T) const override {
    if (Alive() && FControl->AccessibleRole() != arNone) {
      if (T == QAccessible::Name) return ToQ(FControl->AccessibleName());
      if (T == QAccessible::Description) return ToQ(FControl->AccessibleDescription());
    }
    return QAccessibleWidget::text(T);
  }
  QAccessible::State state() const override {
    QAccessible::State s = QAccessibleWidget::state();
    if (Alive()) AddStates(s, FControl->AccessibleState());
    return s;
  }

  int childCount() const override {
    return QAccessibleWidget::childCount() + (Alive() ? static_cast<int>(GraphicChildren(FControl).size()) : 0);
  }
  // Widgets take the low indexes. With 2 widgets and 3 window-less children, 0 and 1 go to Qt, 2
  // to 4 map to list entries 0 to 2, and 5 gives null.
  QAccessibleInterface* child(int Index) const override {
    const int widgets = QAccessibleWidget::childCount();
    if (Index < widgets) return QAccessibleWidget::child(Index);
    if (!Alive()) return nullptr;
    const auto list = GraphicChildren(FControl);
    const auto i = static_cast<size_t>(Index - widgets);
    return i < list.size() ? FaceOf(list[i], true) : nullptr;
  }
  // The inverse of child: it must count the same list in the same order, or a client walking the
  // tree would land on the wrong sibling.
  int indexOfChild(const QAccessibleInterface* Child) const override {
    if (const auto* face = dynamic_cast<const GraphicFace*>(Child)) {
      if (!Alive() || !face->isValid()) return -1;
      const auto list = GraphicChildren(FControl);
      for (size_t i = 0; i < list.size(); ++i)
        if (list[i] == face->Control()) return QAccessibleWidget::childCount() + static_cast<int>(i);
      return -1;
    }
    return QAccessibleWidget::indexOfChild(Child);
  }
  QAccessibleInterface* childAt(int X, int Y) const override {
    if (Alive()) {
      // The topmost window-less child under the point, as the pointer finds it.
      const QPoint p = widget()->mapFromGlobal(QPoint(X, Y));
      // A hit on a windowed control, or on one without a role, falls through to Qt's own search
      // below.
      if (TControl* c = FControl->ControlAtPos({p.x(), p.y()}, true);
          c && !dynamic_cast<TWinControl*>(c) && c->AccessibleRole() != arNone)
        return FaceOf(c, true);
    }
    return QAccessibleWidget::childAt(X, Y);
  }

 private:
  bool Alive() const { return !FAlive.expired(); }
  TWinControl* FControl;
  std::weak_ptr<void> FAlive;
};

// A combo box named by what it sets, from the layer; its value is the text
// it shows. Its children are the list, then the text field.
class ComboFace : public QAccessibleWidget {
 public:
  ComboFace(QComboBox* W, TComboBox* Control)
      : QAccessibleWidget(W, QAccessible::ComboBox), FControl(Control), FAlive(Control->WeakRef()) {}

  QString text(QAccessible::Text T) const override {
    switch (T) {
      case QAccessible::Name: return FAlive.expired() ? QString() : ToQ(FControl->AccessibleName());
      case QAccessible::Value: return Box()->currentText();
      default: return QAccessibleWidget::text(T);
    }
  }
  QAccessible::State state() const override {
    QAccessible::State s = QAccessibleWidget::state();
    s.expandable = true;
    s.expanded = Box()->view() && Box()->view()->isVisible();
    s.editable = Box()->isEditable();
    return s;
  }
  int childCount() const override { return 1 + QAccessibleWidget::childCount(); }
  QAccessibleInterface* child(int Index) const override {
    if (Index == 0) return Box()->view() ? QAccessible::queryAccessibleInterface(Box()->view()) : nullptr;
    return QAccessibleWidget::child(Index - 1);
  }
  int indexOfChild(const QAccessibleInterface* Child) const override {
    if (Child && Box()->view() && Child->object() == Box()->view()) return 0;
    const int i = QAccessibleWidget::indexOfChild(Child);
    return i < 0 ? -1 : i + 1;
  }
  QStringList actionNames() const override { return {showMenuAction(), pressAction()}; }
  void doAction(const QString& Name) override {
    if (Name == showMenuAction() || Name == pressAction()) {
      if (Box()->view() && Box()->view()->isVisible())
        Box()->hidePopup();
      else
        Box()->showPopup();
    }
  }

 private:
  QComboBox* Box() const { return static_cast<QComboBox*>(widget()); }
  TComboBox* FControl;
  std::weak_ptr<void> FAlive;
};

// A panel's frame: a window named by its title, holding the form's surface.
class PanelFace : public QAccessibleWidget {
 public:
  explicit PanelFace(PanelFrame* W) : QAccessibleWidget(W, QAccessible::Window) {}
  QString text(QAccessible::Text T) const override {
    if (T == QAccessible::Name) return widget()->windowTitle();
    return QAccessibleWidget::text(T);
  }
};

QAccessibleInterface* MakeSurfaceFace(const QString&, QObject* Object) {
  if (TComboBox* combo = ComboOfWidget(Object)) return new ComboFace(static_cast<QComboBox*>(Object), combo);
  // A panel inside the main window is a window with its title to a reader.
  if (auto* panel = dynamic_cast<PanelFrame*>(Object)) return new PanelFace(panel);
  auto* surface = dynamic_cast<SurfaceWidget*>(Object);
  if (!surface || !surface->Control()) return nullptr;
  return new SurfaceFace(surface, surface->Control());
}

// Standard widgets read their names from themselves: each gets the layer's
// name, which may follow from a label, a panel or a window's title.
void NameNativeWidgets(TWinControl* Root) {
  if (!Root) return;
  for (int i = 0; i < Root->ControlCount(); ++i)
    if (auto* c = dynamic_cast<TWinControl*>(Root->Controls(i))) NameNativeWidgets(c);
  QWidget* w = ClientOf(Root);
  if (!w || dynamic_cast<SurfaceWidget*>(w) || Root->AccessibleRole() != arNone) return;
  const QString name = ToQ(Root->AccessibleName());
  if (w->accessibleName() != name) w->setAccessibleName(name);
}

TWinControl* TopOf(TControl* Control) {
  TWinControl* top = dynamic_cast<TWinControl*>(Control);
  for (TWinControl* p = Control->Parent(); p; p = p->Parent()) top = p;
  return top;
}

// Uses Control only as a key, as it is already being destroyed. The id is copied first because
// erasing invalidates the iterator.
void Forget(const TControl* Control) {
  auto& faces = Faces();
  auto it = faces.find(Control);
  if (it == faces.end()) return;
  const QAccessible::Id id = it->second.Id;
  faces.erase(it);
  if (QCoreApplication::instance()) QAccessible::deleteAccessibleInterface(id);
}

}  // namespace

void InstallAccessibility() {
  static bool installed = false;
  if (installed) return;
  installed = true;
  QAccessible::installFactory(MakeSurfaceFace);
}

void AccessibleChanged(TControl* Control, TAccessibleChange What) {
  if (What == acDestroyed) {
    Forget(Control);
    return;
  }
  if (!QCoreApplication::instance()) return;
  auto* windowed = dynamic_cast<TWinControl*>(Control);
  if (What == acName || What == acParent) NameNativeWidgets(TopOf(Control));
  if (What == acParent) {
    // A window-less control came into a surface's list: tell a listening
    // client, which then reads the parent's children again.
    // Asked only where there is something to tell: the first question starts the bridge.
    if (windowed || Control->AccessibleRole() == arNone || !ClientOf(Control->Parent()) || !QAccessible::isActive())
      return;
    QAccessibleEvent e(FaceOf(Control, true), QAccessible::ObjectCreated);
    QAccessible::updateAccessibility(&e);
    return;
  }
  // Nothing to tell about an interface nobody has asked for yet.
  QAccessibleInterface* face = nullptr;
  QAccessible::State* reported = nullptr;
  if (windowed) {
    QWidget* w = ClientOf(windowed);
    if (!w || windowed->AccessibleRole() == arNone || !QAccessible::isActive()) return;
    face = QAccessible::queryAccessibleInterface(w);
  } else if (auto it = Faces().find(Control); it != Faces().end()) {
    face = FaceOf(Control, false);
    if (face) reported = &Faces()[Control].Reported;
  }
  // A change on a surface is told even before the client has read the
  // control: a screen reader hears it as it happens (the jumper that a
  // combo box closes, say).
  if (!face && !windowed && What == acState && Control->AccessibleRole() != arNone && ClientOf(Control->Parent()) &&
      QAccessible::isActive())
    face = FaceOf(Control, true);
  if (!face) return;
  switch (What) {
    case acState: {
      const QAccessible::State now = face->state();
      QAccessible::State changed;
      if (reported) {
        // Only the states that differ from what the client last heard.
        changed.checked = now.checked != reported->checked;
        changed.pressed = now.pressed != reported->pressed;
        changed.expanded = now.expanded != reported->expanded;
        changed.invisible = now.invisible != reported->invisible;
        changed.disabled = now.disabled != reported->disabled;
        *reported = now;
        if (!changed.checked && !changed.pressed && !changed.expanded && !changed.invisible && !changed.disabled)
          return;
      } else {
        changed.checked = changed.pressed = changed.expanded = true;
      }
      QAccessibleStateChangeEvent e(face, changed);
      QAccessible::updateAccessibility(&e);
      return;
    }
    case acName: {
      QAccessibleEvent e(face, QAccessible::NameChanged);
      QAccessible::updateAccessibility(&e);
      return;
    }
    case acDescription: {
      QAccessibleEvent e(face, QAccessible::DescriptionChanged);
      QAccessible::updateAccessibility(&e);
      return;
    }
    case acParent:
    case acDestroyed: return;
  }
}

}  // namespace vclqt
