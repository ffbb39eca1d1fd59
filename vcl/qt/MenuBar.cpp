#include "qt/MenuBar.h"

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QMenuBar>
#include <QSet>
#include <functional>

#include "Forms.h"
#include "qt/Text.h"

namespace vclqt {

QFont MenuFont() {
  QFont f = WithInstalledFamily(QApplication::font("QMenu"));
  // The menus show the program's own captions, which the desktop's menu face
  // covers: without a list of fallback faces, which costs the face's first
  // use a search through every installed font.
  f.setStyleStrategy(QFont::StyleStrategy(f.styleStrategy() | QFont::NoFontMerging));
  return f;
}

MenuBar::MenuBar(TMainMenu* Menu, QMenuBar* Bar) : FMenu(Menu), FBar(Bar) {
  // The bar would inherit the form's font while the drop-downs, windows of
  // their own, take the desktop's menu font: both take the latter.
  FBar->setFont(MenuFont());
  FMenu->SetMenuBar(this);
  Rebuild();
}

MenuBar::~MenuBar() { Detach(); }

void MenuBar::Detach() {
  // The menu may already have been given another bar, whose registration must stay. Clearing FMenu
  // below makes a second Detach, such as the destructor's, harmless, and turns later Changed calls
  // into no-ops.
  if (FMenu && FMenu->MenuBar() == this) FMenu->SetMenuBar(nullptr);
  FMenu = nullptr;
  FActions.clear();
}

void MenuBar::Changed(TMenuItem* Item, bool Structure) {
  if (!FMenu) return;
  QAction* shown = FActions.value(Item, nullptr);
  if (!Structure && shown) {
    Update(Item);
    return;
  }
  // Items came or went under a drop-down that stays one: only that one is
  // filled anew (the start adds the option entries one by one).
  if (Structure && shown && shown->menu() && Item->Count() > 0)
    Refill(shown->menu(), Item);
  else
    Rebuild();
}

QMenu* MenuBar::NewMenu(const std::string& Caption, QWidget* Parent) {
  auto* menu = new QMenu(QString::fromStdString(Caption), Parent);
  menu->setFont(MenuFont());
  return menu;
}

void MenuBar::TakeAway(QWidget* Holder) {
  // The menu that is open may be the one whose click led here: delete later.
  for (QAction* a : Holder->actions()) {
    Holder->removeAction(a);
    if (a->menu()) FOld.append(a->menu());
    FOld.append(a);
  }
  for (auto& old : FOld)
    if (old) old->deleteLater();
  FOld.clear();
}

void MenuBar::Rebuild() {
  if (!FBar || !FMenu) return;
  TakeAway(FBar);
  FActions.clear();
  TMenuItem* root = FMenu->Items();
  for (int i = 0; i < root->Count(); ++i) {
    TMenuItem* item = root->Items(i);
    if (item->Count() > 0) {
      QMenu* sub = NewMenu(item->Caption(), FBar);
      Fill(sub, item);
      QAction* a = sub->menuAction();
      FActions.insert(item, a);
      Update(item);
      FBar->addAction(a);
    } else {
      FBar->addAction(MakeAction(item, FBar));
    }
  }
}

void MenuBar::Refill(QMenu* Menu, TMenuItem* Item) {
  // The actions that go, those of the drop-downs inside included, no longer show an item.
  QSet<const QAction*> gone;
  std::function<void(const QMenu*)> collect = [&](const QMenu* M) {
    for (const QAction* a : M->actions()) {
      gone.insert(a);
      if (a->menu()) collect(a->menu());
    }
  };
  collect(Menu);
  FActions.removeIf([&](const auto& Entry) { return gone.contains(Entry.value()); });
  TakeAway(Menu);
  Fill(Menu, Item);
}

void MenuBar::Fill(QMenu* Menu, TMenuItem* Item) {
  for (int i = 0; i < Item->Count(); ++i) {
    TMenuItem* child = Item->Items(i);
    // A caption of "-" marks a separator inside a drop-down and wins over any children the item
    // has. No FActions entry is made for it, so ActionOf returns null. Directly on the bar,
    // Rebuild doesn't treat "-" specially.
    if (child->Caption() == "-") {
      Menu->addSeparator();
    } else if (child->Count() > 0) {
      QMenu* sub = NewMenu(child->Caption(), Menu);
      // This addMenu overload doesn't take ownership; the submenu is freed with Menu because
      // NewMenu made it Menu's child.
      Menu->addMenu(sub);
      Fill(sub, child);
      FActions.insert(child, sub->menuAction());
      Update(child);
    } else {
      Menu->addAction(MakeAction(child, Menu));
    }
  }
}

QAction* MenuBar::MakeAction(TMenuItem* Item, QObject* Parent) {
  auto* a = new QAction(QString::fromStdString(Item->Caption()), Parent);
  // Update looks the action up in FActions, so the entry has to exist first.
  FActions.insert(Item, a);
  Update(Item);
  // Deletion of replaced actions is deferred, so an action can still exist after its item has
  // gone; the weak reference tells the handler so.
  std::weak_ptr<void> alive = Item->WeakRef();
  QObject::connect(a, &QAction::triggered, a, [Item, alive, a] {
    if (alive.expired()) return;
    // The check mark belongs to the handler: undo Qt's own toggle first.
    a->setChecked(Item->Checked());
    GuardedCall([&] { Item->Click(); });
  });
  return a;
}

void MenuBar::Update(TMenuItem* Item) {
  QAction* a = FActions.value(Item, nullptr);
  if (!a) return;
  a->setText(QString::fromStdString(Item->Caption()));
  a->setCheckable(Item->Checked());
  a->setChecked(Item->Checked());
  a->setEnabled(Item->Enabled());
  a->setVisible(Item->Visible());
}

}  // namespace vclqt
