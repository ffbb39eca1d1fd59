// The option panel: its defaults, the anchors it keeps for its popup, its
// own copy of the instruction lines, and the jumpers placed on it acting as
// radio buttons when clicked through the real pointer path.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "ExtCtrls.h"
#include "Forms.h"
#include "InputSim.h"
#include "RadioPanel.h"
#include "StdCtrls.h"

namespace {

// Another class name: the selection leaves it alone.
class TFancyJumper : public TTwoJumper {
  VCL_CLASS(TFancyJumper)
 public:
  using TTwoJumper::TTwoJumper;
};

}  // namespace

TEST(RadioPanel, Defaults) {
  TRadioPanel panel(nullptr);
  EXPECT_FALSE(panel.Visible());
  EXPECT_EQ(panel.Width(), 194);
  EXPECT_EQ(panel.Height(), 100);
  EXPECT_EQ(panel.BevelOuter(), bvNone);
  EXPECT_EQ(panel.Caption(), "");
  EXPECT_EQ(panel.ControlStyle() & csSetCaption, 0u);
  EXPECT_EQ(panel.Lines()->Count(), 0);
  EXPECT_EQ(panel.MemoHeight(), 58);
  EXPECT_FALSE(panel.RadioEnabled());
  EXPECT_EQ(panel.Anchors(), akLeft | akTop);
  EXPECT_EQ(panel.FinalAnchors(), akLeft | akTop);
  EXPECT_FALSE(panel.InPopup());
  EXPECT_EQ(panel.StatusMemo(), nullptr);
  EXPECT_EQ(panel.Color(), clBtnFace);
  EXPECT_FALSE(panel.OnRadioChange() || panel.OnActivate() || panel.OnDeactivate());
}

TEST(RadioPanel, FinalAnchorsTakeEffectAtOnceOnlyInAPopup) {
  TRadioPanel panel(nullptr);
  panel.SetFinalAnchors(akLeft | akTop | akRight | akBottom);
  EXPECT_EQ(panel.FinalAnchors(), akLeft | akTop | akRight | akBottom);
  EXPECT_EQ(panel.Anchors(), akLeft | akTop);
  panel.MarkInPopup();
  panel.SetFinalAnchors(akRight | akBottom);
  EXPECT_EQ(panel.FinalAnchors(), akRight | akBottom);
  EXPECT_EQ(panel.Anchors(), akRight | akBottom);
}

TEST(RadioPanel, LinesAreThePanelsOwnCopy) {
  TRadioPanel panel(nullptr);
  TStringList source;
  source.Add("Set these jumpers.");
  source.Add("Second line.");
  panel.SetLines(&source);
  source.Put(0, "changed");
  source.Add("third");
  EXPECT_EQ(panel.Lines()->ToVector(), (std::vector<std::string>{"Set these jumpers.", "Second line."}));
  EXPECT_NE(panel.Lines(), &source);
  panel.SetLines(panel.Lines());  // its own list: unchanged
  EXPECT_EQ(panel.Lines()->Count(), 2);
  panel.SetLines(nullptr);
  EXPECT_EQ(panel.Lines()->Count(), 0);
}

TEST(RadioPanel, DesignModeHidesThePanelAtItsFirstPaintOnly) {
  TRadioPanel panel(nullptr);
  panel.SetVisible(true);
  TBitmap backing;
  backing.SetSize(panel.Width(), panel.Height());
  panel.PaintWindow(backing);
  EXPECT_TRUE(panel.Visible());  // outside design mode painting never hides it
  panel.SetDesigning(true);
  panel.PaintWindow(backing);
  EXPECT_FALSE(panel.Visible());
  panel.SetVisible(true);
  panel.PaintWindow(backing);
  EXPECT_TRUE(panel.Visible());
}

// A shown window holding a radio panel with three jumpers in a row, a label,
// a jumper of a derived class and a jumper inside a nested panel.
class RadioSelection : public ::testing::Test {
 protected:
  void SetUp() override {
    Form = std::make_unique<TForm>(nullptr);
    // The window first: a form sized before its window exists takes the window's size when shown.
    Form->HandleNeeded();
    Form->SetBounds(0, 0, 400, 300);
    Panel = new TRadioPanel(Form.get());
    Panel->SetParent(Form.get());
    Panel->SetBounds(10, 10, 300, 120);
    Panel->SetVisible(true);
    for (int i = 0; i < 3; ++i) {
      auto* j = new TTwoJumper(Form.get());
      j->SetName("J" + std::to_string(i + 1));
      j->SetLeft(10 + 50 * i);
      j->SetTop(10);
      j->SetParent(Panel);
      j->SetOnClick(TNotifyEvent(nullptr, [this, j](TObject* Sender) {
        EXPECT_EQ(Sender, j);
        Log.push_back("click " + j->Name());
      }));
      Jumpers.push_back(j);
    }
    Label = new TLabel(Form.get());
    Label->SetCaption("IRQ2");
    Label->SetBounds(200, 10, 40, 13);
    Label->SetParent(Panel);
    Fancy = new TFancyJumper(Form.get());
    Fancy->SetBounds(10, 60, 34, 18);
    Fancy->SetClosed(true);
    Fancy->SetParent(Panel);
    auto* nest = new TPanel(Form.get());
    nest->SetParent(Panel);
    nest->SetBounds(100, 50, 60, 40);
    Nested = new TTwoJumper(Form.get());
    Nested->SetClosed(true);
    Nested->SetParent(nest);
    Panel->SetOnRadioChange(TRadioPanelChangeEvent(nullptr, [this](TObject* Sender) {
      Log.push_back("change " + (Sender ? static_cast<TComponent*>(Sender)->Name() : std::string("none")));
    }));
    Form->Show();
    sim::Process(50);
  }
  void TearDown() override { Form.reset(); }

  // Clicks jumper I (0-based) and returns what fired.
  std::vector<std::string> ClickJumper(int I) {
    Log.clear();
    sim::ClickAt(Panel, Jumpers[I]->Left() + 17, Jumpers[I]->Top() + 9);
    return Log;
  }
  std::vector<bool> Closed() const {
    std::vector<bool> out;
    for (TTwoJumper* j : Jumpers) out.push_back(j->Closed());
    return out;
  }

  std::unique_ptr<TForm> Form;
  TRadioPanel* Panel = nullptr;
  std::vector<TTwoJumper*> Jumpers;
  TLabel* Label = nullptr;
  TFancyJumper* Fancy = nullptr;
  TTwoJumper* Nested = nullptr;
  std::vector<std::string> Log;
};

TEST_F(RadioSelection, ClicksSelectOneJumperAndReportOnlyChanges) {
  Panel->SetRadioEnabled(true);
  struct Step {
    int Jumper;
    std::vector<std::string> Fired;
    std::vector<bool> Closed;
  } steps[] = {
      // Nothing closed before: no change to report.
      {1, {"click J2"}, {false, true, false}},
      // Another jumper was closed: it opens.
      {2, {"change J3", "click J3"}, {false, false, true}},
      // Already closed: the click's inversion is undone, which counts as a change.
      {2, {"change J3", "click J3"}, {false, false, true}},
  };
  for (const auto& s : steps) {
    EXPECT_EQ(ClickJumper(s.Jumper), s.Fired) << "jumper " << s.Jumper + 1;
    EXPECT_EQ(Closed(), s.Closed) << "jumper " << s.Jumper + 1;
  }
  EXPECT_EQ(Label->Caption(), "IRQ2");
  EXPECT_TRUE(Fancy->Closed());
  EXPECT_TRUE(Nested->Closed());
}

TEST_F(RadioSelection, WithoutRadioBehaviourJumpersToggleFreely) {
  EXPECT_EQ(ClickJumper(0), std::vector<std::string>{"click J1"});
  EXPECT_EQ(ClickJumper(2), std::vector<std::string>{"click J3"});
  EXPECT_EQ(Closed(), (std::vector<bool>{true, false, true}));
  EXPECT_EQ(ClickJumper(0), std::vector<std::string>{"click J1"});
  EXPECT_EQ(Closed(), (std::vector<bool>{false, false, true}));
}

TEST_F(RadioSelection, SelectingByCodeOpensEveryOtherDirectJumper) {
  Jumpers[0]->SetClosed(true);
  Panel->SelectJumper(Jumpers[1]);
  EXPECT_EQ(Log, std::vector<std::string>{"change J2"});
  EXPECT_EQ(Closed(), (std::vector<bool>{false, true, false}));
  Log.clear();
  Panel->SelectJumper(Jumpers[1]);  // nothing to change
  EXPECT_TRUE(Log.empty());
  Panel->SelectJumper(nullptr);  // no jumper: all open
  EXPECT_EQ(Log, std::vector<std::string>{"change none"});
  EXPECT_EQ(Closed(), (std::vector<bool>{false, false, false}));
  EXPECT_TRUE(Fancy->Closed());
  EXPECT_TRUE(Nested->Closed());
}
