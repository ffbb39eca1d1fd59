// The painted controls as assistive technology reads them through Qt: the
// circles, jumpers and the switch bank as children of their surface, their
// states, and the changes they report to the window system. (Qt drops events
// while no client listens, so the events on the wire are the AT-SPI test's.)
#include <gtest/gtest.h>

#include <QAccessible>
#include <QAccessibleInterface>
#include <QWidget>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "BaseAddress.h"
#include "BoardHighlight.h"
#include "BoardImage.h"
#include "ExtCtrls.h"
#include "Forms.h"
#include "InputSim.h"
#include "PopupForm.h"
#include "RadioPanel.h"
#include "StdCtrls.h"
#include "SystemSeams.h"
#include "TwoJumper.h"
#include "qt/QtAccess.h"

namespace {

QAccessibleInterface* FaceOfWindow(TWinControl* Control) {
  return QAccessible::queryAccessibleInterface(vclqt::ClientWidget(Control));
}

// The child of a surface's face with this role and name, or null.
QAccessibleInterface* ChildNamed(TWinControl* Parent, QAccessible::Role Role, const std::string& Name) {
  QAccessibleInterface* parent = FaceOfWindow(Parent);
  for (int i = 0; parent && i < parent->childCount(); ++i) {
    QAccessibleInterface* c = parent->child(i);
    if (c && c->role() == Role && c->text(QAccessible::Name) == QString::fromStdString(Name)) return c;
  }
  return nullptr;
}

TLabel* AddLabel(TForm* Owner, TWinControl* Parent, int X, int Y, const std::string& Caption) {
  auto* label = new TLabel(Owner);
  label->SetBounds(X, Y, 20, 13);
  label->SetCaption(Caption);
  label->SetParent(Parent);
  return label;
}

}  // namespace

// A board with a two-circle group and a lone circle, an option panel with two
// labelled jumpers and one on a bare panel, and a switch bank.
class Accessible : public ::testing::Test {
 protected:
  void SetUp() override {
    Main = new TForm(Application);
    Application->SetMainForm(Main);
    Main->SetPosition(poDesigned);
    Main->SetCaption("Setup");
    Main->SetBounds(0, 0, 700, 400);
    Board = new TBoardImage(Main);
    Board->SetAutoSize(false);
    Board->SetBounds(10, 10, 300, 200);
    Board->SetParent(Main);
    Panel = new TRadioPanel(Main);
    Panel->SetBounds(350, 10, 200, 120);
    Panel->SetParent(Main);
    A1 = AddCircle(Bounds(20, 10, 48, 23), "&Base Address");
    A2 = AddCircle(Bounds(20, 60, 48, 23), "&Base Address");
    L = AddCircle(Bounds(150, 40, 60, 17), "&Load", Panel);
    // Each label beside its jumper's row; the next row's label is closer in x but farther off.
    Upper = AddJumper(Panel, 80, 0);
    Lower = AddJumper(Panel, 80, 18);
    AddLabel(Main, Panel, 120, 2, "IRQ2");
    AddLabel(Main, Panel, 116, 20, "IRQ&3");
    Bare = new TPanel(Main);
    Bare->SetBounds(350, 150, 140, 100);
    Bare->SetParent(Main);
    Lone = AddJumper(Bare, 10, 10);
    Bank = new TBaseAddress(Main);
    Bank->SetBounds(0, 50, 102, 61);
    Bank->SetParent(Panel);
    Bank->SetBaseAddressStr("2A8");

    sim::MoveTo(Main, 600, 300);
    Main->Show();
    sim::Process(30);
    Seams = std::make_unique<TSystemSeams>(0, false, false, [this](TControl* C, TAccessibleChange What) {
      Told.push_back({C, What});
    });
  }
  void TearDown() override {
    Seams.reset();
    Application->SetMainForm(nullptr);
    delete Main;
    sim::Process();
  }

  TBoardHighlight* AddCircle(const TRect& R, const std::string& Title, TRadioPanel* Radio = nullptr) {
    auto* h = new TBoardHighlight(Main);
    h->SetTitle(Title);
    h->SetBoundsRect(R);
    h->SetParent(Board);
    h->SetCreatePopup(Radio != nullptr);
    if (Radio) h->SetRadioPanel(Radio);
    return h;
  }
  TTwoJumper* AddJumper(TWinControl* Parent, int X, int Y) {
    auto* j = new TTwoJumper(Main);
    j->SetLeft(X);
    j->SetTop(Y);
    j->SetParent(Parent);
    return j;
  }
  static bool Pressed(QAccessibleInterface* Face) { return Face->state().pressed && Face->state().expanded; }
  // How many times a control told the window system of this change.
  int TimesTold(const TControl* C, TAccessibleChange What) const {
    int n = 0;
    for (const auto& [control, what] : Told) n += control == C && what == What;
    return n;
  }

  TForm* Main = nullptr;
  TBoardImage* Board = nullptr;
  TRadioPanel* Panel = nullptr;
  TPanel* Bare = nullptr;
  TBoardHighlight *A1 = nullptr, *A2 = nullptr, *L = nullptr;
  TTwoJumper *Upper = nullptr, *Lower = nullptr, *Lone = nullptr;
  TBaseAddress* Bank = nullptr;
  std::unique_ptr<TSystemSeams> Seams;
  std::vector<std::pair<const TControl*, TAccessibleChange>> Told;
};

TEST_F(Accessible, TheBoardListsItsCirclesAsButtonsNamedByTheirPlainTitles) {
  QAccessibleInterface* board = FaceOfWindow(Board);
  ASSERT_NE(board, nullptr);
  std::vector<std::string> names;
  for (int i = 0; i < board->childCount(); ++i) {
    QAccessibleInterface* c = board->child(i);
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->role(), QAccessible::Button);
    EXPECT_EQ(c->parent(), board);
    EXPECT_EQ(board->indexOfChild(c), i);
    EXPECT_TRUE(c->state().expandable);
    EXPECT_FALSE(c->state().pressed);
    names.push_back(c->text(QAccessible::Name).toStdString());
  }
  EXPECT_EQ(names, (std::vector<std::string>{"Base Address", "Base Address", "Load"}));
  // Where the circle is on the screen, and found again from there.
  QAccessibleInterface* load = board->child(2);
  const QRect r = load->rect();
  EXPECT_EQ(r.topLeft(), vclqt::ClientWidget(Board)->mapToGlobal(QPoint(150, 40)));
  EXPECT_EQ(r.size(), QSize(60, 17));
  EXPECT_EQ(board->childAt(r.center().x(), r.center().y()), load);
  // The windows keep their titles.
  QAccessibleInterface* window = QAccessible::queryAccessibleInterface(vclqt::OuterWidget(Main));
  EXPECT_EQ(window->text(QAccessible::Name), "Setup");
}

TEST_F(Accessible, ACircleIsPressedAndExpandedWhileItsGroupIsEnteredOrPinned) {
  QAccessibleInterface* a1 = ChildNamed(Board, QAccessible::Button, "Base Address");
  QAccessibleInterface* load = ChildNamed(Board, QAccessible::Button, "Load");
  ASSERT_NE(load, nullptr);
  QAccessibleInterface* a2 = FaceOfWindow(Board)->child(1);
  ASSERT_NE(a1, a2);

  // The pointer on one member enters the whole group.
  sim::MoveTo(Board, 30, 20);
  EXPECT_TRUE(Pressed(a1));
  EXPECT_TRUE(Pressed(a2));
  EXPECT_FALSE(load->state().pressed);
  EXPECT_GE(TimesTold(A2, acState), 1);

  // Load's popup, pinned by a click, keeps it pressed after the pointer leaves.
  sim::ClickAt(Board, 180, 48);
  sim::MoveTo(Main, 600, 300);
  ASSERT_NE(L->Popup(), nullptr);
  ASSERT_TRUE(L->Popup()->Visible());
  EXPECT_TRUE(Pressed(load));
  Told.clear();
  L->Popup()->Close();
  sim::Process();
  EXPECT_FALSE(load->state().pressed);
  EXPECT_FALSE(load->state().expanded);
  EXPECT_GE(TimesTold(L, acState), 1);
}

TEST_F(Accessible, AJumperIsACheckBoxNamedByTheNearestLabelOrItsPanel) {
  QAccessibleInterface* upper = ChildNamed(Panel, QAccessible::CheckBox, "IRQ2");
  QAccessibleInterface* lower = ChildNamed(Panel, QAccessible::CheckBox, "IRQ3");
  ASSERT_NE(upper, nullptr);
  ASSERT_NE(lower, nullptr);
  EXPECT_NE(upper, lower);
  EXPECT_TRUE(upper->state().checkable);
  EXPECT_FALSE(upper->state().checked);
  // No label on its panel: the panel's caption, or else its window's title.
  EXPECT_EQ(Lone->AccessibleName(), "Setup");
  Bare->SetCaption("Termination");
  EXPECT_EQ(Lone->AccessibleName(), "Termination");
}

TEST_F(Accessible, AClickOnAJumperChecksItAndTellsTheWindowSystem) {
  QAccessibleInterface* lower = ChildNamed(Panel, QAccessible::CheckBox, "IRQ3");
  ASSERT_NE(lower, nullptr);
  sim::ClickAt(Panel, 80 + 17, 18 + 9);
  EXPECT_TRUE(Lower->Closed());
  EXPECT_TRUE(lower->state().checked);
  EXPECT_EQ(TimesTold(Lower, acState), 1);

  // Opened from code (as the radio panel does with the others) it tells as well.
  Told.clear();
  Lower->SetClosed(false);
  Lower->SetClosed(false);
  EXPECT_FALSE(lower->state().checked);
  EXPECT_EQ(TimesTold(Lower, acState), 1);

  // The client may press it too: it toggles as a click does.
  auto* actions = lower->actionInterface();
  ASSERT_NE(actions, nullptr);
  ASSERT_TRUE(actions->actionNames().contains(QAccessibleActionInterface::toggleAction()));
  actions->doAction(QAccessibleActionInterface::toggleAction());
  sim::Process();
  EXPECT_TRUE(Lower->Closed());
}

TEST_F(Accessible, TheSwitchBankDescribesTheAddressAndEachSwitch) {
  QAccessibleInterface* bank = ChildNamed(Panel, QAccessible::Graphic, "Address switches");
  ASSERT_NE(bank, nullptr);
  // 2A8 sets A3, A5, A7 and A9; a switch is on when its lever is at the ON edge.
  EXPECT_EQ(bank->text(QAccessible::Description), "Address 2A8: A3 off, A4 on, A5 off, A6 on, A7 off, A8 on, A9 off");
  Bank->SetBaseAddressStr("300");
  EXPECT_EQ(bank->text(QAccessible::Description), "Address 300: A3 on, A4 on, A5 on, A6 on, A7 on, A8 off, A9 off");
  EXPECT_EQ(TimesTold(Bank, acDescription), 1);
  struct Case {
    bool OnIsOne;
    int Switches;
    const char* Want;
  };
  for (const Case& c : {Case{true, 7, "Address 300: A3 off, A4 off, A5 off, A6 off, A7 off, A8 on, A9 on"},
                        Case{true, 2, "Address 300: A8 on, A9 on"}, Case{false, 1, "Address 300: A9 off"}}) {
    Bank->SetOnIsOne(c.OnIsOne);
    Bank->SetNumSwitches(c.Switches);
    EXPECT_EQ(Bank->AccessibleDescription(), c.Want) << c.OnIsOne << " " << c.Switches;
  }
}

TEST_F(Accessible, AControlThatGoesAwayLeavesNoFaceBehind) {
  QAccessibleInterface* upper = ChildNamed(Panel, QAccessible::CheckBox, "IRQ2");
  ASSERT_NE(upper, nullptr);
  const QAccessible::Id id = QAccessible::uniqueId(upper);
  const int before = FaceOfWindow(Panel)->childCount();
  delete Upper;
  EXPECT_EQ(TimesTold(Upper, acDestroyed), 1);
  EXPECT_EQ(QAccessible::accessibleInterface(id), nullptr);
  EXPECT_EQ(FaceOfWindow(Panel)->childCount(), before - 1);
  // A jumper made later joins the list.
  const TTwoJumper* added = AddJumper(Panel, 80, 36);
  EXPECT_EQ(TimesTold(added, acParent), 1);
  EXPECT_EQ(FaceOfWindow(Panel)->childCount(), before);
  EXPECT_TRUE(FaceOfWindow(Panel)->child(before - 1)->state().checkable);
}

// A box that sets a value is named by the label just before it, else by its
// panel or its window; Qt's own face would name a combo box by its item.
TEST_F(Accessible, EditAndComboBoxesAreNamedByTheirLabelOrPanelNotByTheirText) {
  auto* edit = new TEdit(Main);
  edit->SetBounds(40, 70, 41, 21);
  edit->SetText("200");
  edit->SetParent(Bare);
  auto* combo = new TComboBox(Main);
  combo->Items()->Add("None");
  combo->Items()->Add("IRQ5");
  combo->SetBounds(40, 30, 60, 21);
  combo->SetParent(Bare);
  combo->SetItemIndex(1);
  sim::Process();
  struct Case {
    const char* What;
    std::function<void()> Do;
    const char* Edit;
    const char* Combo;
  };
  TLabel* after = nullptr;
  TLabel* before = nullptr;
  for (const Case& c : {
           Case{"no label: the window's title", [] {}, "Setup", "Setup"},
           Case{"the panel's caption", [&] { Bare->SetCaption("Ter&mination"); }, "Termination", "Termination"},
           // A label after the box (a jumper's) or far above it names something else.
           Case{"a label after it on its row", [&] { after = AddLabel(Main, Bare, 105, 34, "LD"); }, "Termination",
                "Termination"},
           Case{"a label to its left", [&] { before = AddLabel(Main, Bare, 0, 34, "Lev&el"); }, "Termination", "Level"},
           Case{"a label above it", [&] { AddLabel(Main, Bare, 42, 55, "Address"); }, "Address", "Level"},
           Case{"the label hidden", [&] { before->SetVisible(false); }, "Address", "Termination"},
       }) {
    c.Do();
    EXPECT_EQ(edit->AccessibleName(), c.Edit) << c.What;
    EXPECT_EQ(combo->AccessibleName(), c.Combo) << c.What;
    // What the client reads, pushed to the edit and asked of the combo box.
    QAccessibleInterface* e = QAccessible::queryAccessibleInterface(vclqt::ClientWidget(edit));
    QAccessibleInterface* b = QAccessible::queryAccessibleInterface(vclqt::ClientWidget(combo));
    ASSERT_NE(e, nullptr);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(e->text(QAccessible::Name).toStdString(), c.Edit) << c.What;
    EXPECT_EQ(b->text(QAccessible::Name).toStdString(), c.Combo) << c.What;
    EXPECT_EQ(b->role(), QAccessible::ComboBox);
    EXPECT_EQ(b->text(QAccessible::Value), "IRQ5");
  }
  (void)after;
}

TEST_F(Accessible, LabelsAreInTheTreeAndAHintIsTheDescription) {
  EXPECT_NE(ChildNamed(Panel, QAccessible::StaticText, "IRQ2"), nullptr);
  EXPECT_NE(ChildNamed(Panel, QAccessible::StaticText, "IRQ3"), nullptr);
  QAccessibleInterface* a2 = FaceOfWindow(Board)->child(1);
  ASSERT_EQ(a2->text(QAccessible::Name), "Base Address");
  EXPECT_EQ(a2->text(QAccessible::Description), "");
  A2->SetHint("Switch bank SW2");
  EXPECT_EQ(a2->text(QAccessible::Description), "Switch bank SW2");
  EXPECT_EQ(TimesTold(A2, acDescription), 1);
  A2->SetHint("Switch bank SW2");
  EXPECT_EQ(TimesTold(A2, acDescription), 1);
}
