// The program from the keyboard alone, through real key events: the help
// window's Start, every option popup from the "&Settings" menu with the focus
// on its first control, the combo boxes opened and picked from the keys, Tab
// and Shift+Tab round a popup, and Escape.
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <string>
#include <vector>

#include "InputSim.h"
#include "MainWindowTest.h"
#include "template.h"

namespace {

bool WaitFor(const std::function<bool()>& Done, int Milliseconds = 3000) {
  const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(Milliseconds);
  while (!Done()) {
    if (std::chrono::steady_clock::now() > end) return false;
    sim::Process(5);
  }
  return true;
}

class Keyboard : public MainWindowTest {
 protected:
  void SetUp() override {
    RecordReports();
    MainWindowTest::SetUp();
    ASSERT_TRUE(WaitFor([&] { return Form->SetSup->HelpForm() && Form->SetSup->HelpForm()->Visible(); }));
  }

  TPopupForm* Shown(const std::string& Caption) const {
    for (int i = 0; i < Screen->FormCount(); ++i)
      if (auto* p = dynamic_cast<TPopupForm*>(Screen->Forms(i)); p && p->Visible() && p->Caption() == Caption) return p;
    return nullptr;
  }
  TPopupForm* FromMenu(const char* Entry, const std::string& Caption) {
    sim::Choose(dynamic_cast<TMenuItem*>(Form->FindComponent(Entry)));
    sim::Process(30);
    return Shown(Caption);
  }
  // The control that holds the keyboard focus, among Candidates, or null.
  static TWinControl* Focused(const std::vector<TWinControl*>& Candidates) {
    for (TWinControl* c : Candidates)
      if (sim::HasFocus(c)) return c;
    return nullptr;
  }
  std::string IRQClosed() const {
    std::string out;
    for (TTwoJumper* j : Form->IRQJumpers) out += j->Closed() ? '1' : '0';
    return out;
  }
  template <class T>
  static T* Child(TComponent* Owner, const char* Name) {
    return dynamic_cast<T*>(Owner->FindComponent(Name));
  }
};

}  // namespace

TEST_F(Keyboard, EveryOptionIsSetFromTheKeysAlone) {
  // Enter in the help window starts the tour: the base-address popup opens
  // with the focus in its box, where an address is typed and committed.
  sim::KeyEnter(Form->SetSup->HelpForm());
  TPopupForm* base = Shown("Base Address");
  ASSERT_NE(base, nullptr);
  EXPECT_TRUE(sim::HasFocus(Form->BaseEdit));
  sim::Key(Form, "Ctrl+A");
  sim::Type(Form, "2a8");
  sim::KeyEnter(Form);
  EXPECT_EQ(Form->BaseEdit->Text(), "2A8");
  EXPECT_EQ(Form->BaseBA->BaseAddressStr(), "2A8");
  sim::KeyEscape(Form);
  EXPECT_FALSE(base->Visible());

  // The interrupt popup from the menu: the focus goes on into the combo box,
  // and the panel was entered on the way (its bank built, "None", all open).
  TPopupForm* irq = FromMenu("IRQLevel1", "IRQ Level");
  ASSERT_NE(irq, nullptr);
  EXPECT_TRUE(sim::HasFocus(Form->IRQBox));
  ASSERT_EQ(Form->IRQJumpers.size(), 11u);
  EXPECT_EQ(Form->IRQBox->Text(), "None");
  EXPECT_EQ(IRQClosed(), "00000000000");
  // Alt+Down opens the list, the arrows walk it and Enter picks: the popup stays.
  sim::Key(Form, "Alt+Down");
  ASSERT_TRUE(WaitFor([&] { return Form->IRQBox->DroppedDown(); }));
  for (int i = 0; i < 5; ++i) sim::Key(Form, "Down");
  sim::KeyEnter(Form);
  EXPECT_FALSE(Form->IRQBox->DroppedDown());
  EXPECT_EQ(Form->IRQBox->Text(), "IRQ6");
  EXPECT_EQ(IRQClosed(), "00001000000");
  EXPECT_TRUE(irq->Visible());
  EXPECT_TRUE(sim::HasFocus(Form->IRQBox));
  sim::KeyEscape(Form);
  EXPECT_FALSE(irq->Visible());

  // Termination in the same way.
  TPopupForm* load = FromMenu("Load1", "Load");
  ASSERT_NE(load, nullptr);
  EXPECT_TRUE(sim::HasFocus(Form->LoadBox));
  sim::Key(Form, "Alt+Down");
  ASSERT_TRUE(WaitFor([&] { return Form->LoadBox->DroppedDown(); }));
  sim::Key(Form, "Down");
  sim::KeyEnter(Form);
  EXPECT_EQ(Form->LoadBox->Text(), "120 ohm TRx+ to TRx-");
  EXPECT_TRUE(Form->LoadJumper->Closed());
  EXPECT_TRUE(load->Visible());
  sim::KeyEscape(Form);
  EXPECT_FALSE(load->Visible());
  EXPECT_TRUE(Reports.empty()) << Reports.front();
}

TEST_F(Keyboard, EscapeInAnOpenListClosesTheListOnlyAndEnterInItPressesNoButton) {
  TPopupForm* irq = FromMenu("IRQLevel1", "IRQ Level");
  ASSERT_NE(irq, nullptr);
  int done = 0, next = 0;
  Child<TButton>(irq, "DoneButton")->SetOnClick(TNotifyEvent(Form, [&](TObject*) { ++done; }));
  Child<TButton>(irq, "NextButton")->SetOnClick(TNotifyEvent(Form, [&](TObject*) { ++next; }));
  sim::Key(Form, "Alt+Down");
  ASSERT_TRUE(WaitFor([&] { return Form->IRQBox->DroppedDown(); }));
  sim::KeyEscape(Form);
  EXPECT_FALSE(Form->IRQBox->DroppedDown());
  EXPECT_EQ(done, 0);
  EXPECT_TRUE(irq->Visible());
  EXPECT_EQ(Form->IRQBox->Text(), "None");
  // Enter with the list shut goes to the box too: no button of the popup is its default.
  sim::Key(Form, "Down");
  sim::KeyEnter(Form);
  EXPECT_EQ(Form->IRQBox->Text(), "IRQ2");
  EXPECT_EQ(done + next, 0) << done << next << " focus in box " << sim::HasFocus(Form->IRQBox) << " active "
                            << irq->ActiveControl()->Name();
  EXPECT_TRUE(irq->Visible());
}

TEST_F(Keyboard, TabAndShiftTabGoRoundThePopupAndComingBackEntersThePanelAfresh) {
  TPopupForm* irq = FromMenu("IRQLevel1", "IRQ Level");
  ASSERT_NE(irq, nullptr);
  sim::Key(Form, "Down");
  ASSERT_EQ(Form->IRQBox->Text(), "IRQ2");
  const std::vector<TWinControl*> ring = {Form->IRQBox, Child<TWinControl>(irq, "PreviousButton"),
                                          Child<TWinControl>(irq, "NextButton"), Child<TWinControl>(irq, "DoneButton"),
                                          Child<TWinControl>(irq, "StatusMemo")};
  std::vector<TWinControl*> forward, backward;
  for (size_t i = 0; i < ring.size(); ++i) {
    sim::Key(Form, "Tab");
    forward.push_back(Focused(ring));
  }
  EXPECT_EQ(forward, std::vector<TWinControl*>({ring[1], ring[2], ring[3], ring[4], ring[0]}));
  // Back in the box from outside the panel: the panel's entry reset the choice.
  EXPECT_EQ(Form->IRQBox->Text(), "None");
  for (size_t i = 0; i < ring.size(); ++i) {
    sim::Key(Form, "Shift+Tab");
    backward.push_back(Focused(ring));
  }
  EXPECT_EQ(backward, std::vector<TWinControl*>({ring[4], ring[3], ring[2], ring[1], ring[0]}));
  EXPECT_TRUE(irq->Visible());
}
