// A form's menu bar and its drop-down menus.
#pragma once

#include <QFont>
#include <QHash>
#include <QList>
#include <QPointer>

#include "Menus.h"
#include "WindowSystem.h"

class QAction;
class QMenu;
class QMenuBar;
class QWidget;

namespace vclqt {

class MenuBar : public TMenuBarWindow {
 public:
  MenuBar(TMainMenu* Menu, QMenuBar* Bar);
  ~MenuBar() override;
  MenuBar(const MenuBar&) = delete;
  MenuBar& operator=(const MenuBar&) = delete;
  void Changed(TMenuItem* Item, bool Structure) override;
  void Detach() override;
  // The action showing an item, for the window system's keys and for tests.
  QAction* ActionOf(const TMenuItem* Item) const { return FActions.value(Item, nullptr); }

 private:
  void Rebuild();
  // Shows the items under Item in its drop-down Menu anew.
  void Refill(QMenu* Menu, TMenuItem* Item);
  // Takes every action away from the bar or a drop-down, deleted later.
  void TakeAway(QWidget* Holder);
  void Fill(QMenu* Menu, TMenuItem* Item);
  QMenu* NewMenu(const std::string& Caption, QWidget* Parent);
  QAction* MakeAction(TMenuItem* Item, QObject* Parent);
  void Update(TMenuItem* Item);

  TMainMenu* FMenu;
  QPointer<QMenuBar> FBar;
  QHash<const TMenuItem*, QAction*> FActions;
  QList<QPointer<QObject>> FOld;  // menus replaced while one may still be open
};

// The one face of every menu: the desktop's menu font.
QFont MenuFont();

}  // namespace vclqt
