/*
 * Mirrors the item tree of a main menu into a QMenuBar and turns a triggered action into a click
 * on its item. FActions maps items to their actions: a change to a known item updates its action
 * in place, while a structural change or an unknown item rebuilds the whole bar. Construction
 * registers the object with the menu and fills the bar; Detach ends the link, after which changes
 * are ignored.
 */
#include "qt/MenuBackend.h"

#include <QAction>
#include <QMenu>
#include <QMenuBar>

#include "Forms.h"

TMenuBackend::TMenuBackend(TMainMenu* Menu, QMenuBar* Bar) : FMenu(Menu), FBar(Bar) {
  FMenu->SetBackend(this);
  Rebuild();
}

TMenuBackend::~TMenuBackend() { Detach(); }

void TMenuBackend::Detach() {
  // Another backend may have registered with the menu since; its registration must survive, so the
  // menu is cleared only if it still points here.
  if (FMenu && FMenu->Backend() == this) FMenu->SetBackend(nullptr);
  FMenu = nullptr;
  FActions.clear();
}

void TMenuBackend::Changed(TMenuItem* Item, bool Structure) {
  if (!FMenu) return;
  // Separators are never entered in FActions, so a change to one takes the Rebuild path too.
  if (Structure || !FActions.contains(Item))
    Rebuild();
  else
    Update(Item);
}

void TMenuBackend::Rebuild() {
  if (!FBar || !FMenu) return;
  // The menu that is open may be the one whose click led here: delete later.
  for (QAction* a : FBar->actions()) {
    // removeAction takes the action off the bar without deleting it, so the action and its
    // drop-down are collected for deletion here. Submenus further down are children of their
    // drop-down and go with it.
    FBar->removeAction(a);
    if (a->menu()) FOld.append(a->menu());
    FOld.append(a);
  }
  for (auto& old : FOld)
    if (old) old->deleteLater();
  FOld.clear();
  FActions.clear();
  TMenuItem* root = FMenu->Items();
  for (int i = 0; i < root->Count(); ++i) {
    TMenuItem* item = root->Items(i);
    if (item->Count() > 0) {
      QMenu* sub = new QMenu(QString::fromStdString(item->Caption()), FBar);
      Fill(sub, item);
      QAction* a = sub->menuAction();
      // The insert must come before Update, which finds the action through FActions and does
      // nothing for an item it can't find there.
      FActions.insert(item, a);
      Update(item);
      FBar->addAction(a);
    } else {
      FBar->addAction(MakeAction(item, FBar));
    }
  }
}

void TMenuBackend::Fill(QMenu* Menu, TMenuItem* Item) {
  for (int i = 0; i < Item->Count(); ++i) {
    TMenuItem* child = Item->Items(i);
    if (child->Caption() == "-") {
      Menu->addSeparator();
    } else if (child->Count() > 0) {
      QMenu* sub = Menu->addMenu(QString::fromStdString(child->Caption()));
      Fill(sub, child);
      FActions.insert(child, sub->menuAction());
      Update(child);
    } else {
      Menu->addAction(MakeAction(child, Menu));
    }
  }
}

QAction* TMenuBackend::MakeAction(TMenuItem* Item, QObject* Parent) {
  QAction* a = new QAction(QString::fromStdString(Item->Caption()), Parent);
  FActions.insert(Item, a);
  Update(Item);
  std::weak_ptr<void> alive = Item->WeakRef();
  // With the action as context object, the connection ends when the action is deleted. The weak
  // reference covers the opposite case, an action that outlives its item.
  QObject::connect(a, &QAction::triggered, a, [Item, alive, a] {
    if (alive.expired()) return;
    // The check mark belongs to the handler: undo Qt's own toggle first.
    a->setChecked(Item->Checked());
    GuardedCall([&] { Item->Click(); });
  });
  return a;
}

void TMenuBackend::Update(TMenuItem* Item) {
  QAction* a = FActions.value(Item, nullptr);
  if (!a) return;
  a->setText(QString::fromStdString(Item->Caption()));
  // An unchecked item is not checkable, so Qt toggles nothing when it is clicked; a checked one is
  // toggled off by Qt, and the trigger handler sets the mark back before the click.
  a->setCheckable(Item->Checked());
  a->setChecked(Item->Checked());
  a->setEnabled(Item->Enabled());
  a->setVisible(Item->Visible());
}
