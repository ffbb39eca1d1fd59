// Menus: items with "&" captions, sub-items, check marks, and the menu bar.
#pragma once

#include <string>
#include <vector>

#include "Classes.h"

class TMenu;
class TMenuBarWindow;

class TMenuItem : public TComponent {
  VCL_CLASS(TMenuItem)
 public:
  explicit TMenuItem(TComponent* AOwner);
  // Leaves its parent item and destroys its sub-items, whoever owns them.
  ~TMenuItem() override;

  const std::string& Caption() const { return FCaption; }
  void SetCaption(const std::string& Value);
  bool Checked() const { return FChecked; }
  void SetChecked(bool Value);
  bool Enabled() const { return FEnabled; }
  void SetEnabled(bool Value);
  bool Visible() const { return FVisible; }
  void SetVisible(bool Value);

  int Count() const { return static_cast<int>(FItems.size()); }
  TMenuItem* Items(int Index) const;
  TMenuItem* Parent() const { return FParent; }
  int IndexOf(const TMenuItem* Item) const;
  int MenuIndex() const { return FParent ? FParent->IndexOf(this) : -1; }
  void Add(TMenuItem* Item);
  void Insert(int Index, TMenuItem* Item);
  void Remove(TMenuItem* Item);
  // The menu this item belongs to, through its parents.
  TMenu* GetParentMenu() const;

  // Raises OnClick; the check mark is the handler's business.
  virtual void Click();
  const TNotifyEvent& OnClick() const { return FOnClick; }
  void SetOnClick(const TNotifyEvent& Value) { FOnClick = Value; }

  void SetParentComponent(TComponent* Value) override;

 private:
  friend class TMenu;
  void Changed(bool Structure);

  std::string FCaption;
  bool FChecked = false;
  bool FEnabled = true;
  bool FVisible = true;
  std::vector<TMenuItem*> FItems;
  TMenuItem* FParent = nullptr;
  TMenu* FMenu = nullptr;  // set on the root item only
  TNotifyEvent FOnClick;
};

class TMenu : public TComponent {
  VCL_CLASS(TMenu)
 public:
  explicit TMenu(TComponent* AOwner);
  ~TMenu() override;
  // The root item: its sub-items are the top-level entries.
  TMenuItem* Items() const { return FItems; }

  // Told by items when a caption, check mark or the item tree changed.
  virtual void MenuChanged(TMenuItem* Item, bool Structure);

 private:
  TMenuItem* FItems;
};

// A form's menu bar. The form shows it above its client area.
class TMainMenu : public TMenu {
  VCL_CLASS(TMainMenu)
 public:
  explicit TMainMenu(TComponent* AOwner);
  ~TMainMenu() override;
  void MenuChanged(TMenuItem* Item, bool Structure) override;
  // The menu bar that shows this menu, kept by the form's window.
  void SetMenuBar(TMenuBarWindow* Bar) { FMenuBar = Bar; }
  TMenuBarWindow* MenuBar() const { return FMenuBar; }

 private:
  TMenuBarWindow* FMenuBar = nullptr;
};
