// For tests that drive the real event path: the Qt objects behind the
// layer's windows and menu items.
#pragma once

class QAction;
class QWidget;
class TMenuItem;
class TWinControl;

namespace vclqt {

// The widget that shows Control's client area (made on demand) / the
// top-level window of a form.
QWidget* ClientWidget(TWinControl* Control);
QWidget* OuterWidget(TWinControl* Control);
// The menu action that shows Item, or null when no menu bar shows it.
QAction* MenuAction(const TMenuItem* Item);

}  // namespace vclqt
