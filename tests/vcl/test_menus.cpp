// Menus on a real menu bar: structure, check marks and clicks.
#include <gtest/gtest.h>

#include "ExtCtrls.h"
#include "Forms.h"
#include "InputSim.h"

namespace {

// Owner decides who frees the item, Parent only where it shows; a null Parent leaves it outside
// the menu tree. The tests pass the form as Owner, so deleting the form frees the items.
TMenuItem* Item(TComponent* Owner, TMenuItem* Parent, const std::string& Caption) {
  auto* item = new TMenuItem(Owner);
  item->SetCaption(Caption);
  if (Parent) Parent->Add(item);
  return item;
}

}  // namespace

TEST(Menus, ClickRaisesOnClickAndNeverTogglesTheCheckMark) {
  auto* form = new TForm(Application);
  auto* menu = new TMainMenu(form);
  TMenuItem* file = Item(form, menu->Items(), "&File");
  TMenuItem* entry = Item(form, file, "&Entry");
  form->SetMenu(menu);
  form->Show();
  sim::Process();
  std::vector<bool> seen;
  // The handler notes the check mark while the click is being delivered, so a toggle made before
  // the event would show in seen even if it were undone afterwards.
  entry->SetOnClick(
      TNotifyEvent(entry, [&](TObject* Sender) { seen.push_back(static_cast<TMenuItem*>(Sender)->Checked()); }));
  sim::Choose(entry);
  EXPECT_FALSE(entry->Checked());
  entry->SetChecked(true);
  sim::Choose(entry);
  EXPECT_TRUE(entry->Checked());
  EXPECT_EQ(seen, (std::vector<bool>{false, true}));
  delete form;
}

TEST(Menus, InsertAtAnIndexAndLeaveTheParentWhenDestroyed) {
  auto* form = new TForm(Application);
  auto* menu = new TMainMenu(form);
  TMenuItem* file = Item(form, menu->Items(), "&File");
  TMenuItem* help = Item(form, menu->Items(), "&Help");
  form->SetMenu(menu);
  form->Show();
  auto* settings = new TMenuItem(form);
  settings->SetCaption("&Settings");
  // The bar holds File at 0 and Help at 1, so Settings goes in at 1 and Help moves to 2. The form
  // is already shown, so the change reaches a bar in use.
  menu->Items()->Insert(menu->Items()->IndexOf(help), settings);
  // Load is owned by the form but sits under Settings, so it has to go with its parent item while
  // its owner lives on.
  Item(form, settings, "&Load");
  sim::Process();
  ASSERT_EQ(menu->Items()->Count(), 3);
  EXPECT_EQ(menu->Items()->Items(1), settings);
  EXPECT_EQ(settings->GetParentMenu(), menu);
  EXPECT_THROW(file->Insert(0, settings), EInvalidOperation);  // already in the menu
  delete settings;                                             // takes its entry along
  EXPECT_EQ(menu->Items()->Count(), 2);
  EXPECT_EQ(form->FindComponent("Load1"), nullptr);
  // Before the delete the form owned five components: the menu, File, Help, Settings and Load.
  // Settings and its child are the two that are gone.
  int owned = form->ComponentCount();
  EXPECT_EQ(owned, 3);  // menu, File, Help
  delete form;
}

TEST(Menus, EntriesThatComeAndGoInADropDownShowInItAsTheyStand) {
  auto* form = new TForm(Application);
  auto* menu = new TMainMenu(form);
  TMenuItem* file = Item(form, menu->Items(), "&File");
  Item(form, file, "E&xit");
  TMenuItem* settings = Item(form, menu->Items(), "&Settings");
  TMenuItem* base = Item(form, settings, "&Base Address");
  form->SetMenu(menu);
  form->Show();
  sim::Process();
  TMenuItem* load = Item(form, settings, "&Load");
  auto* irq = new TMenuItem(form);
  irq->SetCaption("&IRQ Level");
  settings->Insert(1, irq);
  EXPECT_EQ(sim::MenuShown(settings).Entries, (std::vector<std::string>{"&Base Address", "&IRQ Level", "&Load"}));
  EXPECT_EQ(sim::MenuShown(file).Entries, std::vector<std::string>{"E&xit"});
  int clicks = 0;
  irq->SetOnClick(TNotifyEvent(irq, [&](TObject*) { ++clicks; }));
  sim::Choose(irq);
  EXPECT_EQ(clicks, 1);
  // An entry taken out, then changed, shows nowhere; the others still follow their items.
  settings->Remove(base);
  base->SetCaption("&Gone");
  load->SetChecked(true);
  EXPECT_EQ(sim::MenuShown(settings).Entries, (std::vector<std::string>{"&IRQ Level", "&Load"}));
  EXPECT_FALSE(sim::MenuShown(base).Shown);
  EXPECT_TRUE(sim::MenuShown(load).Checked);
  // With its last entry gone, the drop-down is a plain entry, as the bar shows an item without any.
  settings->Remove(irq);
  settings->Remove(load);
  EXPECT_TRUE(sim::MenuShown(settings).Shown);
  EXPECT_FALSE(sim::MenuShown(settings).DropDown);
  sim::Process();
  delete base;
  delete irq;
  delete load;
  delete form;
}

TEST(Guard, APaintThatThrowsIsReportedOnceUntilTheControlChanges) {
  struct TBadPaint : public TGraphicControl {
    using TGraphicControl::TGraphicControl;
    void Paint() override { throw EInvalidOperation("Cannot draw"); }
  };
  int reports = 0;
  Application->SetMessageBoxResponder([&](const std::string&, const std::string&, uint32_t) {
    ++reports;
    return 1;
  });
  // On a form's own surface and on a panel with a backing bitmap of its own.
  for (bool onPanel : {false, true}) {
    reports = 0;
    auto* form = new TForm(Application);
    TWinControl* host = form;
    if (onPanel) {
      auto* panel = new TPanel(form);
      panel->SetParent(form);
      panel->SetBounds(0, 0, 100, 100);
      host = panel;
    }
    auto* bad = new TBadPaint(form);
    bad->SetParent(host);
    bad->SetBounds(0, 0, 20, 20);
    form->Show();
    sim::PaintNow(host);
    // One report covers Show and the first forced paint together, whichever of them draws the
    // control first.
    EXPECT_EQ(reports, 1) << onPanel;
    sim::PaintNow(host);  // the window system repaints, as when the report box goes away
    sim::PaintNow(host);
    EXPECT_EQ(reports, 1) << onPanel;
    bad->Invalidate();  // a change: the paint is tried again
    sim::PaintNow(host);
    EXPECT_EQ(reports, 2) << onPanel;
    delete form;
  }
  // The responder holds a reference to the local reports, so it must be gone before the test
  // returns.
  Application->SetMessageBoxResponder(nullptr);
}

TEST(Menus, BarAndDropDownsShareOneFaceWhateverTheFormsFont) {
  auto* form = new TForm(Application);
  form->Font()->SetName("MS Sans Serif");
  form->Font()->SetHeight(-11);
  auto* menu = new TMainMenu(form);
  TMenuItem* file = Item(form, menu->Items(), "&File");
  Item(form, file, "&Exit");
  form->SetMenu(menu);
  form->Show();
  sim::Process();
  const std::string bar = sim::MenuBarFont(form);
  EXPECT_EQ(bar, sim::DropDownFont(file));
  EXPECT_EQ(bar.find("Sans Serif 11px"), std::string::npos) << bar;  // not the form's bitmap face
  EXPECT_EQ(bar, sim::DesktopMenuFont());                            // the very face the desktop names
  delete form;
}
