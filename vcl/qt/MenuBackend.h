// The Qt side of a form's menu bar.
#pragma once

#include <QHash>
#include <QPointer>

#include "Menus.h"

class QAction;
class QMenu;
class QMenuBar;

class TMenuBackend {
 public:
  TMenuBackend(TMainMenu* Menu, QMenuBar* Bar);
  ~TMenuBackend();
  // The form no longer shows this menu.
  void Detach();
  void Changed(TMenuItem* Item, bool Structure);
  // The action showing an item, for tests and for the window system's keys.
  QAction* ActionOf(const TMenuItem* Item) const { return FActions.value(Item, nullptr); }

 private:
  void Rebuild();
  void Fill(QMenu* Menu, TMenuItem* Item);
  QAction* MakeAction(TMenuItem* Item, QObject* Parent);
  void Update(TMenuItem* Item);

  TMainMenu* FMenu;
  QPointer<QMenuBar> FBar;
  QHash<const TMenuItem*, QAction*> FActions;
  QList<QPointer<QObject>> FOld;  // menus replaced while one may still be open
};
