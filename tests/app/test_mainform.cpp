// The main window as the program builds it from its stored layout.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "HelpWindow.h"
#include "InputSim.h"
#include "LayoutReader.h"
#include "Windows.h"
#include "template.h"

// Builds the main window from the layout text and board picture linked into the test program, then
// checks its stored values, its behaviour under simulated input and its errors on damaged
// resources. Control classes are registered once for the suite and resources before each test,
// because the window's constructor needs both. A test then calls Create, or CreateFrom with
// changed layout text, and uses Form from there on. Values read before Show are the stored ones;
// showing and painting move the card, add the Settings menu and prepare the circles. Tests that
// replace a resource rely on TearDown to register the originals again.
extern "C" const uint8_t settings_layout_begin[];
extern "C" const uint8_t settings_layout_end[];
// As with the layout, the picture's size is the difference between the two addresses. The range
// also serves to tell whether a pointer lies inside the linked data.
extern "C" const uint8_t settings_board_begin[];
extern "C" const uint8_t settings_board_end[];

namespace {

// Form is null until a window has been built completely. A test that deletes the window itself
// must set Form back to null, or TearDown would delete it a second time.
class MainWindow : public ::testing::Test {
 protected:
  // The layout names its classes as text, as in "object BoardImage1: TBoardImage", so they have to
  // be registered before the first window is read. Once is enough for the whole suite.
  static void SetUpTestSuite() {
    RegisterSetupCtrls();
    TMainForm::Register();
  }
  void SetUp() override { RegisterSettingsResources(); }
  // Also runs after a test whose window failed to build, where deleting a null Form does nothing.
  // The two main-form pointers are cleared so that neither refers to the deleted window. The
  // message-box responder goes because it may refer to a finished test's locals, and the resources
  // are registered again because a test may have replaced the layout or the picture.
  void TearDown() override {
    delete Form;
    MainForm = nullptr;
    Application->SetMainForm(nullptr);
    Application->SetMessageBoxResponder(nullptr);
    RegisterSettingsResources();
  }
  // If the constructor throws, the assignment never happens and Form stays null. The tests of
  // damaged resources check exactly that.
  void Create() {
    Form = new TMainForm(Application);
    Application->SetMainForm(Form);
    MainForm = Form;
  }
  static std::string Layout() {
    return std::string(reinterpret_cast<const char*>(settings_layout_begin),
                       static_cast<size_t>(settings_layout_end - settings_layout_begin));
  }
  // Reads the main window from a changed copy of its layout; returns the error.
  std::string CreateFrom(const std::string& Text) {
    // The registration receives a pointer into this string, so the text must outlive the call.
    // Static storage keeps it alive until TearDown puts the original layout back.
    static std::string keep;
    keep = Text;
    RegisterResource("TMAINFORM", reinterpret_cast<const uint8_t*>(keep.data()), keep.size());
    // An empty result means the window was built. Read errors alone become text; another kind of
    // exception leaves this method and fails the test.
    try {
      Create();
    } catch (const EReadError& e) {
      return e.what();
    }
    return "";
  }
  TMainForm* Form = nullptr;
};

// Changes the first match only and returns the text as it was when there is none. A pattern that
// no longer fits the layout therefore shows up as a failed case: the window builds, the error is
// empty and the expected fragment is not found.
std::string Replace(std::string S, const std::string& From, const std::string& To) {
  const size_t at = S.find(From);
  if (at != std::string::npos) S.replace(at, From.size(), To);
  return S;
}

}  // namespace

TEST_F(MainWindow, LayoutGivesTheWindowItsObjectsAndValues) {
  Create();
  EXPECT_EQ(Form->Caption(), "Setup");
  EXPECT_EQ(Form->Color(), clWhite);
  EXPECT_EQ(Form->Font()->Name(), "MS Sans Serif");
  EXPECT_EQ(Form->Font()->Height(), -11);
  EXPECT_EQ(Form->WindowState(), wsMaximized);
  EXPECT_EQ(Form->Position(), poScreenCenter);
  ASSERT_NE(Form->BoardImage1, nullptr);
  // This is the stored place, read before the window is shown; showing it recentres the card. The
  // size equals the picture's 600 by 362, so stretching does not scale it here.
  EXPECT_EQ(Form->BoardImage1->BoundsRect(), Bounds(166, 122, 600, 362));
  EXPECT_EQ(Form->BoardImage1->Menu(), Form->MainMenu1);
  EXPECT_TRUE(Form->BoardImage1->Stretch());
  EXPECT_FALSE(Form->BoardImage1->AutoSize());
  EXPECT_EQ(Form->BoardImage1->Picture()->Width(), 600);
  EXPECT_EQ(Form->BoardImage1->Picture()->Height(), 362);
  EXPECT_EQ(Form->Menu(), Form->MainMenu1);
  ASSERT_NE(Form->MainMenu1, nullptr);
  std::vector<std::string> captions;
  // Flattens the menu into one list with submenu captions indented by two spaces, so one
  // comparison covers order and nesting. There is no "&Settings" yet, since that entry appears
  // after the first paint.
  for (int i = 0; i < Form->MainMenu1->Items()->Count(); ++i) {
    TMenuItem* top = Form->MainMenu1->Items()->Items(i);
    captions.push_back(top->Caption());
    for (int j = 0; j < top->Count(); ++j) captions.push_back("  " + top->Items(j)->Caption());
  }
  EXPECT_EQ(captions, (std::vector<std::string>{"&File", "  &Copy Settings", "  &Save Settings Sheet...",
                                                "  &Print Settings...", "  -", "  &Exit", "&Help",
                                                "  H&ow to use this program", "  &Technical Support"}));
  EXPECT_EQ(Form->Exit2->Parent(), Form->File1);
  EXPECT_EQ(Form->FindComponent("TechnicalSupport1"), Form->TechnicalSupport1);
}

TEST_F(MainWindow, LayoutGivesTheCirclesPanelsAndTheirControlsTheirValues) {
  Create();
  TBoardImage* board = Form->BoardImage1;
  EXPECT_EQ(board->First(), Form->BaseA);
  // The rows stand in the board's child order, which the loop checks by index. The four
  // base-address circles share one panel and one title, and they later share one menu entry and
  // light up together.
  struct Circle {
    TBoardHighlight* Control;
    TRect Bounds;
    TRadioPanel* Panel;
    std::string Title;
  } circles[] = {
      {Form->BaseA, Bounds(120, 50, 48, 23), Form->BasePanel, "&Base Address"},
      {Form->IRQ, Bounds(5, 181, 60, 84), Form->IRQPanel, "&IRQ Level"},
      {Form->Load, Bounds(452, 204, 69, 17), Form->LoadPanel, "&Load"},
      {Form->BaseB, Bounds(120, 114, 48, 23), Form->BasePanel, "&Base Address"},
      {Form->BaseC, Bounds(120, 178, 48, 23), Form->BasePanel, "&Base Address"},
      {Form->BaseD, Bounds(120, 242, 48, 23), Form->BasePanel, "&Base Address"},
  };
  ASSERT_EQ(board->ControlCount(), 6);
  for (int i = 0; i < 6; ++i) {
    const Circle& c = circles[i];
    ASSERT_NE(c.Control, nullptr) << i;
    EXPECT_EQ(board->Controls(i), c.Control) << c.Control->Name();  // in the table's order
    EXPECT_EQ(c.Control->BoundsRect(), c.Bounds) << c.Control->Name();
    // Checked separately because the comparison below would also pass if both pointers were null.
    EXPECT_NE(c.Panel, nullptr);
    EXPECT_EQ(c.Control->RadioPanel(), c.Panel) << c.Control->Name();
    EXPECT_EQ(c.Control->Title(), c.Title);
    EXPECT_EQ(c.Control->HighlightType(), htSettings);
    EXPECT_TRUE(c.Control->CreatePopup());
    EXPECT_FALSE(c.Control->OnClick().Assigned());
  }

  struct Panel {
    TRadioPanel* Control;
    TRect Bounds;
    int TabOrder;
    std::string Line;
    // Whether the panel has an entry handler. The base-address panel has none, so its handler's
    // object is not examined.
    bool Enters;
    int Children;
  } panels[] = {
      {Form->LoadPanel, Bounds(581, 159, 233, 70), 1,
       "These jumpers should be set if this is the termination bus of the signal.", true, 3},
      {Form->BasePanel, Bounds(78, 88, 161, 116), 2,
       "Enter the base address(in hex, from 100 to 3F0) on the top, then set the card's address switch to match the "
       "one on the bottom.",
       false, 2},
      {Form->IRQPanel, Bounds(360, 171, 177, 238), 3,
       "Set these jumpers to specify what IRQ the QSX-480 generates interrupts on. If set to \"None\", no interrupts "
       "will be generated.",
       true, 1},
  };
  for (const auto& p : panels) {
    ASSERT_NE(p.Control, nullptr);
    const std::string name = p.Control->Name();
    EXPECT_EQ(p.Control->Parent(), Form) << name;
    EXPECT_EQ(p.Control->Owner(), Form) << name;
    EXPECT_EQ(p.Control->BoundsRect(), p.Bounds) << name;
    EXPECT_EQ(p.Control->StoredTabOrder(), p.TabOrder) << name;
    EXPECT_EQ(p.Control->BevelOuter(), bvNone) << name;
    EXPECT_EQ(p.Control->Lines()->ToVector(), std::vector<std::string>{p.Line}) << name;
    EXPECT_FALSE(p.Control->Visible()) << name;
    EXPECT_FALSE(p.Control->RadioEnabled()) << name;
    EXPECT_EQ(p.Control->MemoHeight(), 58) << name;
    EXPECT_EQ(p.Control->FinalAnchors(), akLeft | akTop) << name;
    EXPECT_EQ(p.Control->Caption(), "") << name;
    EXPECT_EQ(p.Control->OnEnter().Assigned(), p.Enters) << name;
    if (p.Enters) {
      EXPECT_EQ(p.Control->OnEnter().Object(), Form) << name;
    }
    EXPECT_EQ(p.Control->ControlCount(), p.Children) << name;
  }

  ASSERT_NE(Form->LoadJumper, nullptr);
  EXPECT_EQ(Form->LoadJumper->Parent(), Form->LoadPanel);
  // The child indexes checked here and below are 0 for the jumper, 1 for the label and 2 for the
  // combo box, which accounts for the panel's 3 children.
  EXPECT_EQ(Form->LoadPanel->Controls(0), Form->LoadJumper);
  EXPECT_EQ(Form->LoadJumper->BoundsRect(), Bounds(162, 19, 34, 18));
  EXPECT_FALSE(Form->LoadJumper->Closed());
  EXPECT_EQ(Form->LoadJumper->Orientation(), otUp);
  EXPECT_EQ(Form->LoadJumper->BaseColor(), clGray);
  EXPECT_EQ(Form->LoadJumper->OnClick().Object(), Form);
  ASSERT_NE(Form->Label29, nullptr);
  EXPECT_EQ(Form->LoadPanel->Controls(1), Form->Label29);
  EXPECT_EQ(Form->Label29->Caption(), "LD");
  EXPECT_EQ(Form->Label29->Alignment(), taRightJustify);
  EXPECT_EQ(Form->Label29->Left(), 141);
  EXPECT_EQ(Form->Label29->Top(), 21);
  EXPECT_TRUE(Form->Label29->Font()->SameAs(*Form->Font()));
  ASSERT_NE(Form->BaseBA, nullptr);
  EXPECT_EQ(Form->BaseBA->Parent(), Form->BasePanel);
  EXPECT_EQ(Form->BaseBA->BoundsRect(), Bounds(32, 32, 102, 61));
  // The edit box below starts with the same "200", so the typed address and the switch agree
  // before any input.
  EXPECT_EQ(Form->BaseBA->BaseAddressStr(), "200");

  struct Box {
    TComboBox* Control;
    TRadioPanel* Panel;
    TRect Bounds;
    std::vector<std::string> Items;
  } boxes[] = {
      {Form->LoadBox, Form->LoadPanel, Bounds(9, 21, 112, 21), {"None", "120 ohm TRx+ to TRx-"}},
      {Form->IRQBox,
       Form->IRQPanel,
       Bounds(12, 21, 61, 21),
       {"None", "IRQ2", "IRQ3", "IRQ4", "IRQ5", "IRQ6", "IRQ7", "IRQ10", "IRQ11", "IRQ12", "IRQ14", "IRQ15"}},
  };
  for (const auto& b : boxes) {
    ASSERT_NE(b.Control, nullptr);
    const std::string name = b.Control->Name();
    EXPECT_EQ(b.Control->Parent(), b.Panel) << name;
    EXPECT_EQ(b.Control->BoundsRect(), b.Bounds) << name;
    EXPECT_EQ(b.Control->ItemHeight(), 13) << name;
    EXPECT_EQ(b.Control->StoredTabOrder(), 0) << name;
    EXPECT_EQ(b.Control->Items()->ToVector(), b.Items) << name;
    EXPECT_EQ(b.Control->ItemIndex(), -1) << name;  // no selection until the panel is entered
    EXPECT_EQ(b.Control->OnChange().Object(), Form) << name;
  }
  EXPECT_EQ(Form->LoadPanel->Controls(2), Form->LoadBox);
  ASSERT_NE(Form->BaseEdit, nullptr);
  EXPECT_EQ(Form->BasePanel->Controls(1), Form->BaseEdit);
  EXPECT_EQ(Form->BaseEdit->BoundsRect(), Bounds(60, 8, 41, 21));
  EXPECT_EQ(Form->BaseEdit->Text(), "200");
  EXPECT_EQ(Form->BaseEdit->StoredTabOrder(), 0);
  EXPECT_EQ(Form->BaseEdit->OnKeyPress().Object(), Form);
  // Before the interrupt bank exists a change of its box has no jumper to set.
  EXPECT_TRUE(Form->IRQJumpers.empty());
  // Calls the handler directly while the box has no selection, its index being -1. It must neither
  // fail on the empty bank nor build it.
  Form->IRQBoxChange(Form->IRQBox);
  EXPECT_TRUE(Form->IRQJumpers.empty());
}

TEST_F(MainWindow, PointerOnACircleLightsItsGroupOnlyAndThePanelsStayHidden) {
  Create();
  sim::MoveTo(Form, 0, 0);  // off the card, wherever an earlier test left the pointer
  Form->Show();
  sim::Process(50);
  PutAwayHelpWindow(Form);
  // Painting comes before the samples because the circles must be prepared and their plain look
  // must be on the screen for the later comparison.
  sim::PaintNow(Form->BoardImage1);
  const std::vector<TBoardHighlight*> base = {Form->BaseA, Form->BaseB, Form->BaseC, Form->BaseD};
  for (TBoardHighlight* h : base) ASSERT_TRUE(h->Prepared()) << h->Name();
  // What the screen shows of each ring, on its left where the looks differ most.
  auto ring = [&](TBoardHighlight* h) {
    // For a base-address circle of 48 by 23 this is the point 48 / 16 = 3 across and 23 / 2 = 11
    // down from its top left corner.
    return sim::ScreenPixel(Form->BoardImage1, h->Left() + h->Width() / 16, h->Top() + h->Height() / 2);
  };
  // The four base-address circles must come first: the comparison below expects indexes 0 to 3 to
  // have changed and 4 and 5 to look as before.
  const std::vector<TBoardHighlight*> all = {Form->BaseA, Form->BaseB, Form->BaseC, Form->BaseD, Form->IRQ, Form->Load};
  std::vector<uint32_t> plain;
  for (TBoardHighlight* h : all) plain.push_back(ring(h));
  TBoardHighlight* c = Form->BaseC;
  // The middle of BaseC, at 120 + 24 = 144 and 178 + 11 = 189 on the board. Entering this one
  // circle must mark all four of its group.
  sim::MoveTo(Form->BoardImage1, c->Left() + c->Width() / 2, c->Top() + c->Height() / 2);
  for (TBoardHighlight* h : base) EXPECT_TRUE(h->Entered()) << h->Name();
  EXPECT_FALSE(Form->IRQ->Entered());
  EXPECT_FALSE(Form->Load->Entered());
  sim::PaintNow(Form->BoardImage1);
  for (size_t i = 0; i < all.size(); ++i)
    EXPECT_EQ(ring(all[i]) != plain[i], i < base.size()) << all[i]->Name() << ": lit on the screen or not";
  // Low on the IRQ circle, clear of the base-address popup, which reaches
  // further down as its memo grows to its text.
  sim::MoveTo(Form->BoardImage1, Form->IRQ->Left() + 10, Form->IRQ->Top() + Form->IRQ->Height() - 10);
  EXPECT_TRUE(Form->IRQ->Entered());
  EXPECT_FALSE(Form->Load->Entered());
  // Leaving for the board closed the base-address popup.
  for (TBoardHighlight* h : base) EXPECT_FALSE(h->Entered()) << h->Name();
  // A panel shows only inside its popup, never on the main window.
  for (TRadioPanel* p : {Form->LoadPanel, Form->BasePanel, Form->IRQPanel}) {
    // The three panels are in three different states by now. The load panel was never opened, so
    // it is still a hidden child of the main window. The base-address panel stays in its closed
    // popup, visible by its own flag but not showing. The IRQ panel is in the open popup and does
    // show.
    const bool inPopup = p->Parent() != Form;
    EXPECT_EQ(inPopup, p != Form->LoadPanel) << p->Name();
    EXPECT_EQ(p->Visible(), inPopup) << p->Name();
    EXPECT_EQ(p->Showing(), p == Form->IRQPanel) << p->Name();
  }
}

TEST_F(MainWindow, AfterTheFirstPaintTheSettingsMenuListsTheOptionsBeforeHelp) {
  Create();
  Form->Show();
  sim::Process(50);
  sim::PaintNow(Form->BoardImage1);
  // Each entry is caption plus component name. The names matter as well, because other tests find
  // these entries with FindComponent, for instance "IRQLevel1" and "Load1".
  std::vector<std::string> bar;
  for (int i = 0; i < Form->MainMenu1->Items()->Count(); ++i) {
    TMenuItem* top = Form->MainMenu1->Items()->Items(i);
    bar.push_back(top->Caption() + " " + top->Name());
    if (top->Caption() != "&Settings") continue;
    for (int j = 0; j < top->Count(); ++j) bar.push_back("  " + top->Items(j)->Caption() + " " + top->Items(j)->Name());
  }
  // The four base-address circles share one entry.
  EXPECT_EQ(bar, (std::vector<std::string>{"&File File1", "&Settings Settings1", "  &Base Address BaseAddress1",
                                           "  &IRQ Level IRQLevel1", "  &Load Load1", "&Help Help1"}));
}

TEST_F(MainWindow, StartsMaximisedWithTheCardCentred) {
  Create();
  Form->Show();
  sim::Process(50);
  EXPECT_EQ(Form->Width(), Screen->Width());
  EXPECT_EQ(Form->Height(), Screen->Height());
  sim::PaintNow(Form->BoardImage1);
  // The stored position is kept apart from the current one, so centring does not overwrite it. On
  // a window 1024 wide, Left becomes (1024 - 600) / 2 = 212 while LayoutLeft remains 166.
  EXPECT_EQ(Form->BoardImage1->LayoutLeft, 166);
  EXPECT_EQ(Form->BoardImage1->LayoutTop, 122);
  EXPECT_EQ(Form->BoardImage1->Left(), (Form->Width() - 600) / 2);
  EXPECT_EQ(Form->BoardImage1->Top(), (Form->Height() - 362) / 2);
}

TEST_F(MainWindow, FirstActivationClearsTheCallbackSoLaterOnesRunNothing) {
  Create();
  // Has to be checked before Show, since the first activation removes the callback.
  ASSERT_TRUE(Form->OnActivate().Assigned());
  Form->Show();
  sim::Process(50);
  EXPECT_FALSE(Form->OnActivate().Assigned());
  EXPECT_EQ(Form->OnActivate().Object(), nullptr);
  // Away to another window and back: nothing is bound any more.
  auto* other = new TForm(Application);
  other->Show();
  sim::Process(50);
  Form->Show();
  sim::Process(50);
  EXPECT_FALSE(Form->OnActivate().Assigned());
  delete other;
}

TEST_F(MainWindow, ExitAndTheCloseBoxEndTheMessageLoop) {
  for (bool closeBox : {false, true}) {
    Create();
    bool ended = false, timedOut = false;
    // Once the loop runs: the user's command, and a watchdog in case it does nothing.
    HWND window = AllocateHWnd([&](TMessage& M) {
      // The lambda refers to the variable that its own creation is still initialising. Messages
      // sent during creation leave here without reading it, and the timers start only after it has
      // its value.
      if (M.Msg != WM_TIMER) return;
      // A timer repeats until it is killed. Stopping it before acting makes each one fire once,
      // even if the command below handles further messages.
      KillTimer(window, M.WParam);
      if (M.WParam == 1) {
        if (closeBox)
          sim::CloseBox(Form);
        else
          sim::Choose(Form->Exit2);
      } else {
        timedOut = true;
        Application->Terminate();
      }
    });
    // Timer 1 issues the command after 100 ms, once the loop is running. Timer 2 ends the loop
    // after 5 seconds if the command did not, so the test fails instead of hanging.
    SetTimer(window, 1, 100);
    SetTimer(window, 2, 5000);
    Application->Run();
    ended = !timedOut;
    DeallocateHWnd(window);
    EXPECT_TRUE(ended) << (closeBox ? "close box" : "File, Exit");
    // Deleted inside the loop so the second pass starts with a fresh window, and set to null so
    // TearDown does not delete it again.
    delete Form;
    Form = nullptr;
  }
}

TEST_F(MainWindow, ExitEndsTheProgramWhilePopupsAreOpenAndTheyGoWithTheWindow) {
  Create();
  bool timedOut = false;
  int open = 0;
  HWND window = AllocateHWnd([&](TMessage& M) {
    if (M.Msg != WM_TIMER) return;
    KillTimer(window, M.WParam);
    if (M.WParam == 1) {
      // These entries exist only after the first paint, which is why they are looked up from the
      // timer while the loop runs and not before it.
      for (const char* entry : {"IRQLevel1", "Load1"})
        sim::Choose(dynamic_cast<TMenuItem*>(Form->FindComponent(entry)));
      // The cast leaves out the main window and other forms that are not popups. The count is
      // taken before Exit, while the popups are still open.
      for (int i = 0; i < Screen->FormCount(); ++i)
        if (dynamic_cast<TPopupForm*>(Screen->Forms(i)) && Screen->Forms(i)->Visible()) ++open;
      sim::Choose(Form->Exit2);
    } else {
      timedOut = true;
      Application->Terminate();
    }
  });
  SetTimer(window, 1, 100);
  SetTimer(window, 2, 5000);
  Application->Run();
  DeallocateHWnd(window);
  EXPECT_FALSE(timedOut);
  EXPECT_EQ(open, 2);
  delete Form;
  Form = nullptr;
  // Nothing here deletes the popups, so a count of zero shows that they went with the main window.
  EXPECT_EQ(Screen->FormCount(), 0);
}

TEST_F(MainWindow, BrokenLayoutsNameTheLineAndTheFault) {
  const std::string layout = Layout();
  // The cases are a misspelt class, an unknown property, a reference to a component of the wrong
  // class, a string where a number belongs, a reference to a missing component and text cut before
  // the last "end". The replacements keep the number of lines, so the expected line numbers stay
  // valid. The menu case matches two lines in order to change the image's menu and not the
  // window's own.
  struct Case {
    std::string Text;
    std::string Fragment;
  } cases[] = {
      {Replace(layout, "object BoardImage1: TBoardImage", "object BoardImage1: TBoardImag"), "line 21"},
      {Replace(layout, "Stretch = True", "Strech = True"), "line 29"},
      {Replace(layout, "First = BaseA", "First = BasePanel"), "line 26"},
      {Replace(layout, "Width = 600", "Width = 'wide'"), "line 24"},
      {Replace(layout, "    Menu = MainMenu1\n    AutoSize", "    Menu = MainMenu2\n    AutoSize"), "MainMenu2"},
      {layout.substr(0, layout.rfind("end")), "end"},
  };
  for (const auto& c : cases) {
    const std::string error = CreateFrom(c.Text);
    EXPECT_NE(error.find(c.Fragment), std::string::npos) << error;
    EXPECT_EQ(Form, nullptr);
  }
}

TEST_F(MainWindow, TruncatedOrMalformedPictureIsAnErrorNotACrash) {
  const size_t size = static_cast<size_t>(settings_board_end - settings_board_begin);
  // The lengths run from no data to a single missing byte. A bitmap with the common 40-byte
  // information header has 14 + 40 = 54 bytes of headers, so 53 ends inside them and 54 leaves no
  // pixels.
  const std::vector<size_t> lengths = {0, 10, 53, 54, size / 2, size - 1};
  for (size_t length : lengths) {
    RegisterResource("board.bmp", settings_board_begin, length);
    try {
      Create();
      ADD_FAILURE() << "a picture of " << length << " bytes was accepted";
    } catch (const EReadError& e) {
      // The error must lead back to the layout line that names the picture, although the damage is
      // in the picture's own data.
      EXPECT_NE(std::string(e.what()).find("line 30"), std::string::npos) << e.what();
      EXPECT_NE(std::string(e.what()).find("Picture"), std::string::npos) << e.what();
    }
    EXPECT_EQ(Form, nullptr);
  }
}

TEST_F(MainWindow, TheBoardPictureIsReadWhereTheProgramStoresIt) {
  Create();
  const auto* picture = dynamic_cast<const TBitmap*>(Form->BoardImage1->Picture()->Graphic());
  ASSERT_NE(picture, nullptr);
  // The pixels are used in place in the linked data, so the address of a row must fall between its
  // begin and end. A copy would have its rows elsewhere.
  const auto* row = reinterpret_cast<const uint8_t*>(picture->ScanLine(0));
  EXPECT_TRUE(row >= settings_board_begin && row < settings_board_end) << "copied at every start";
}

TEST_F(MainWindow, AnySequenceOfPointerMovesClicksAndKeysLeavesTheWindowWhole) {
  Create();
  Form->Show();
  sim::Process();
  std::vector<std::string> reports;
  // Answers each message box with 1 at once, so none can block the run, and keeps its text for the
  // check at the end.
  Application->SetMessageBoxResponder([&](const std::string& T, const std::string&, uint32_t) {
    reports.push_back(T);
    return 1;
  });
  // A fixed seed makes each run take the same steps, so a failure can be repeated.
  uint32_t seed = 12345;
  // Steps a linear congruential generator modulo 2^32 and drops the low 8 bits, which repeat with
  // short periods. From 12345 the first state is 3554416254, giving 13884438 before the remainder
  // is taken. Bound must not be zero.
  auto next = [&](uint32_t Bound) {
    seed = seed * 1103515245u + 12345u;
    return (seed >> 8) % Bound;
  };
  const std::string keys = "0123456789abcdefxyzABC \t-+.\b";
  for (int i = 0; i < 300; ++i) {
    // The result runs from -20 to the client width + 19, so some moves and clicks land just
    // outside the window. Drawing x and y in separate statements keeps the order of the draws
    // fixed.
    const int x = static_cast<int>(next(Form->ClientWidth() + 40)) - 20;
    const int y = static_cast<int>(next(Form->ClientHeight() + 40)) - 20;
    switch (next(4)) {
      case 0: sim::MoveTo(Form, x, y); break;
      case 1: sim::ClickAt(Form, x, y); break;
      case 2: sim::Type(Form, std::string(1, keys[next(static_cast<uint32_t>(keys.size()))])); break;
      default:
        // Enter and Escape share the fourth case, so each gets about one step in eight.
        if (next(2))
          sim::KeyEnter(Form);
        else
          sim::KeyEscape(Form);
        break;
    }
  }
  // The message after the check is evaluated only on failure, so front() is not called on an empty
  // list.
  EXPECT_TRUE(reports.empty()) << reports.front();
  EXPECT_EQ(Form->BoardImage1->Picture()->Width(), 600);
  EXPECT_EQ(Form->BoardImage1->Left(), (Form->Width() - 600) / 2);
}

TEST_F(MainWindow, AfterAResizeTheCardIsCentredForTheNewOuterSize) {
  Create();
  Form->Show();
  sim::Process(50);
  // The window starts maximised, so it is restored before client sizes are set.
  Form->SetWindowState(wsNormal);
  sim::Process(50);
  for (const auto& [w, h] : {std::pair{700, 500}, std::pair{640, 480}}) {
    Form->SetClientWidth(w);
    Form->SetClientHeight(h);
    sim::Process(50);
    EXPECT_EQ(Form->ClientWidth(), w);
    // The client size is set but the card is centred by the outer size. With a client width of 700
    // and side borders of b in total, Left is (700 + b - 600) / 2.
    EXPECT_EQ(Form->BoardImage1->Left(), (Form->Width() - 600) / 2) << w;
    EXPECT_EQ(Form->BoardImage1->Top(), (Form->Height() - 362) / 2) << h;
  }
}

TEST_F(MainWindow, RestoredItsOuterFrameFitsTheWorkArea) {
  Create();
  Form->Show();
  sim::Process(50);
  ASSERT_EQ(Form->WindowState(), wsMaximized);
  Form->SetWindowState(wsNormal);
  sim::Process(50);
  const TRect frame = Form->FrameMargins();
  // Without a frame the checks below could not tell the outer bounds from the client area.
  EXPECT_GT(frame.Left + frame.Top, 0);  // the test platform draws a frame
  EXPECT_EQ(Form->BoundsRect(), Screen->WorkAreaRect());
  // The client area lies inside the frame, below the menu bar, on the screen.
  EXPECT_EQ(Form->ClientOrigin().X, Screen->WorkAreaRect().Left + frame.Left);
  // The top margin includes the menu bar, so the client area starts below both the frame's top
  // edge and the menu.
  EXPECT_EQ(Form->ClientOrigin().Y, Screen->WorkAreaRect().Top + frame.Top);
  EXPECT_EQ(Form->ClientWidth(), Screen->WorkAreaRect().Width() - frame.Left - frame.Right);
}
