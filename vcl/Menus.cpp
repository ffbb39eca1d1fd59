/*
 * Keeps a tree of menu items under one root item per menu and reports changes to the menu bar. A
 * setter or tree edit calls Changed, GetParentMenu climbs to the root item and takes its FMenu,
 * and MenuChanged hands the item on when a bar is set. Items outside a menu change without telling
 * anyone.
 */
#include "Menus.h"

#include <algorithm>

#include "WindowSystem.h"

TMenuItem::TMenuItem(TComponent* AOwner) : TComponent(AOwner) {}

// Remove clears the child's FParent before the delete, so the child's destructor does not call
// back into this list, and the shrinking list ends the loop.
TMenuItem::~TMenuItem() {
  if (FParent) FParent->Remove(this);
  while (!FItems.empty()) {
    TMenuItem* child = FItems.back();
    Remove(child);
    delete child;
  }
}

void TMenuItem::SetCaption(const std::string& Value) {
  if (Value == FCaption) return;
  FCaption = Value;
  Changed(false);
}

void TMenuItem::SetChecked(bool Value) {
  if (Value == FChecked) return;
  FChecked = Value;
  Changed(false);
}

void TMenuItem::SetEnabled(bool Value) {
  if (Value == FEnabled) return;
  FEnabled = Value;
  Changed(false);
}

void TMenuItem::SetVisible(bool Value) {
  if (Value == FVisible) return;
  FVisible = Value;
  Changed(false);
}

TMenuItem* TMenuItem::Items(int Index) const {
  if (Index < 0 || Index >= Count()) throw EListError("List index out of bounds (" + IntToStr(Index) + ")");
  return FItems[Index];
}

int TMenuItem::IndexOf(const TMenuItem* Item) const {
  auto it = std::find(FItems.begin(), FItems.end(), Item);
  return it == FItems.end() ? -1 : static_cast<int>(it - FItems.begin());
}

void TMenuItem::Add(TMenuItem* Item) { Insert(Count(), Item); }

// The checks come before the list is touched, so a throw leaves the tree as it was. The walk
// starts at this item and covers its ancestors, since a cycle would keep GetParentMenu climbing
// forever. Index may equal Count, which appends.
void TMenuItem::Insert(int Index, TMenuItem* Item) {
  if (!Item) return;
  if (Item->FParent) throw EInvalidOperation("Menu inserted twice");
  for (const TMenuItem* p = this; p; p = p->FParent)
    if (p == Item) throw EInvalidOperation("A menu item cannot contain itself");
  if (Index < 0 || Index > Count()) throw EListError("Menu index out of range");
  FItems.insert(FItems.begin() + Index, Item);
  Item->FParent = this;
  Changed(true);
}

// Detaches the item without deleting it; an item that is not a direct child is left alone.
void TMenuItem::Remove(TMenuItem* Item) {
  auto it = std::find(FItems.begin(), FItems.end(), Item);
  if (it == FItems.end()) return;
  FItems.erase(it);
  Item->FParent = nullptr;
  Changed(true);
}

TMenu* TMenuItem::GetParentMenu() const {
  const TMenuItem* item = this;
  while (item->FParent) item = item->FParent;
  return item->FMenu;
}

void TMenuItem::Click() {
  if (FOnClick) FOnClick(this);
}

void TMenuItem::SetParentComponent(TComponent* Value) {
  if (auto* item = dynamic_cast<TMenuItem*>(Value))
    item->Add(this);
  else if (auto* menu = dynamic_cast<TMenu*>(Value))
    menu->Items()->Add(this);
}

void TMenuItem::Changed(bool Structure) {
  if (TMenu* menu = GetParentMenu()) menu->MenuChanged(this, Structure);
}

TMenu::TMenu(TComponent* AOwner) : TComponent(AOwner), FItems(new TMenuItem(nullptr)) { FItems->FMenu = this; }

TMenu::~TMenu() {
  // With the back pointer cleared first, removals during the root item's teardown find no menu to
  // notify.
  FItems->FMenu = nullptr;
  delete FItems;
}

void TMenu::MenuChanged(TMenuItem*, bool) {}

TMainMenu::TMainMenu(TComponent* AOwner) : TMenu(AOwner) {}

TMainMenu::~TMainMenu() {
  if (FMenuBar) FMenuBar->Detach();
}

void TMainMenu::MenuChanged(TMenuItem* Item, bool Structure) {
  if (FMenuBar) FMenuBar->Changed(Item, Structure);
}
