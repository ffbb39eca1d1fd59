/*
 * Finds the Qt widgets and actions behind controls and menu items. The widget lookups create the
 * control's handle first, because the host is used without a null check.
 */
#include "qt/QtAccess.h"

#include "Menus.h"
#include "qt/FormWindow.h"
#include "qt/MenuBar.h"

namespace vclqt {

QWidget* ClientWidget(TWinControl* Control) {
  Control->HandleNeeded();
  return HostOf(Control)->Client();
}

QWidget* OuterWidget(TWinControl* Control) {
  Control->HandleNeeded();
  return HostOf(Control)->Outer();
}

QAction* MenuAction(const TMenuItem* Item) {
  // The casts yield null for an item outside a main menu or a menu without a bar of this kind, and
  // that null becomes the result.
  auto* menu = dynamic_cast<TMainMenu*>(Item->GetParentMenu());
  auto* bar = menu ? dynamic_cast<MenuBar*>(menu->MenuBar()) : nullptr;
  return bar ? bar->ActionOf(Item) : nullptr;
}

}  // namespace vclqt
