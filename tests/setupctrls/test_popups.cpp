// The circles' option popups and their menus, driven through real pointer
// moves, clicks, keys and menu choices: how a popup is built and placed, when
// it closes by itself, what it keeps when hidden, and the type menus with
// their entries, check marks and the walk with Previous and Next.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "BoardHighlight.h"
#include "BoardImage.h"
#include "ComCtrls.h"
#include "Forms.h"
#include "InputSim.h"
#include "PopupForm.h"
#include "RadioPanel.h"
#include "StdCtrls.h"
#include "SystemSeams.h"
#include "Windows.h"

namespace {

std::unique_ptr<TBitmap> Patterned(int W, int H) {
  auto b = std::make_unique<TBitmap>();
  b->SetSize(W, H);
  for (int y = 0; y < H; ++y)
    for (int x = 0; x < W; ++x) b->ScanLine(y)[x] = static_cast<uint32_t>((x * 7) << 16 | (y * 5) << 8 | (x + y));
  return b;
}

TMenuItem* AddItem(TMenuItem* Parent, TComponent* Owner, const std::string& Name, const std::string& Caption) {
  auto* item = new TMenuItem(Owner);
  item->SetName(Name);
  item->SetCaption(Caption);
  Parent->Add(item);
  return item;
}

// Every form of the application that is a popup, in the screen's order.
std::vector<TPopupForm*> AllPopups() {
  std::vector<TPopupForm*> out;
  for (int i = 0; i < Screen->FormCount(); ++i)
    if (auto* p = dynamic_cast<TPopupForm*>(Screen->Forms(i))) out.push_back(p);
  return out;
}

TPopupForm* PopupCaptioned(const std::string& Caption) {
  for (TPopupForm* p : AllPopups())
    if (p->Caption() == Caption) return p;
  return nullptr;
}

template <class T>
T* Named(TComponent* Owner, const std::string& Name) {
  return dynamic_cast<T*>(Owner->FindComponent(Name));
}

// The menu bar as captions, sub-items indented, with their names.
std::vector<std::string> MenuText(const TMainMenu* Menu) {
  std::vector<std::string> out;
  for (int i = 0; i < Menu->Items()->Count(); ++i) {
    const TMenuItem* top = Menu->Items()->Items(i);
    out.push_back(top->Caption() + " " + top->Name());
    for (int j = 0; j < top->Count(); ++j) out.push_back("  " + top->Items(j)->Caption() + " " + top->Items(j)->Name());
  }
  return out;
}

}  // namespace

// A main window like the product's: a menu bar with File and Help, a board
// that centres itself, and option panels waiting hidden on the window. The
// board's circles, in child order:
//   A1 X L A2 A3 A4 T
// A1 to A4 "&Base Address" on BasePanel, X "&IRQ Level" on IRQPanel (narrower
// than a popup's floor), L "&Load" on LoadPanel, T "&Tune" of another type and
// without a panel. The panels lie where their popups land right of the board.
class Popups : public ::testing::Test {
 protected:
  void SetUp() override {
    Main = new TForm(Application);
    Application->SetMainForm(Main);
    Main->SetPosition(poDesigned);
    Main->HandleNeeded();
    Main->SetBounds(0, 0, 780, 580);
    Menu = new TMainMenu(Main);
    Menu->SetName("MainMenu1");
    AddItem(AddItem(Menu->Items(), Main, "File1", "&File"), Main, "Exit1", "&Exit");
    AddItem(AddItem(Menu->Items(), Main, "Help1", "&Help"), Main, "About1", "&About");
    Main->SetMenu(Menu);

    Board = new TBoardImage(Main);
    Board->SetName("BoardImage1");
    Board->SetAutoSize(false);
    Board->SetStretch(true);
    Board->SetBounds(166, 122, 240, 160);
    Board->SetParent(Main);
    Picture = Patterned(240, 160);
    Board->Picture()->SetGraphic(Picture.get());
    Board->SetMenu(Menu);

    BasePanel = AddPanel("BasePanel", Bounds(420, 10, 233, 116), "Enter the base address.");
    BaseEdit = new TEdit(Main);
    BaseEdit->SetBounds(60, 8, 41, 21);
    BaseEdit->SetParent(BasePanel);
    IRQPanel = AddPanel("IRQPanel", Bounds(420, 250, 177, 120), "Set the jumpers.");
    IRQBox = new TComboBox(Main);
    IRQBox->SetBounds(12, 21, 61, 21);
    IRQBox->SetParent(IRQPanel);
    LoadPanel = AddPanel("LoadPanel", Bounds(440, 180, 233, 70), "Set the termination.");

    A1 = AddCircle("BaseA", Bounds(20, 10, 48, 23), "&Base Address", BasePanel);
    X = AddCircle("IRQ", Bounds(100, 20, 60, 84), "&IRQ Level", IRQPanel);
    L = AddCircle("Load", Bounds(170, 40, 60, 17), "&Load", LoadPanel);
    A2 = AddCircle("BaseB", Bounds(20, 45, 48, 23), "&Base Address", BasePanel);
    A3 = AddCircle("BaseC", Bounds(20, 80, 48, 23), "&Base Address", BasePanel);
    A4 = AddCircle("BaseD", Bounds(20, 115, 48, 23), "&Base Address", BasePanel);
    T = AddCircle("Tune", Bounds(170, 100, 40, 30), "&Tune", nullptr);
    T->SetHighlightType(htOptions);

    Application->SetMessageBoxResponder([this](const std::string& Text, const std::string&, uint32_t) {
      Reports.push_back(Text);
      return 1;
    });
    // Away from the board, wherever an earlier test left the pointer.
    sim::MoveTo(Main, 5, 5);
    Main->Show();
    sim::Process(50);
    sim::PaintNow(Board);
  }
  void TearDown() override {
    Application->SetMessageBoxResponder(nullptr);
    Application->SetMainForm(nullptr);
    delete Main;
    sim::Process();
  }

  TRadioPanel* AddPanel(const std::string& Name, const TRect& R, const std::string& Line) {
    auto* p = new TRadioPanel(Main);
    p->SetName(Name);
    p->SetBoundsRect(R);
    p->Lines()->Add(Line);
    p->SetParent(Main);
    p->SetOnEnter(TNotifyEvent(p, [this, Name](TObject*) { Entered.push_back(Name); }));
    return p;
  }
  TBoardHighlight* AddCircle(const std::string& Name, const TRect& R, const std::string& Title, TRadioPanel* Panel) {
    auto* h = new TBoardHighlight(Main);
    h->SetName(Name);
    h->SetTitle(Title);
    h->SetBoundsRect(R);
    h->SetParent(Board);
    h->SetRadioPanel(Panel);
    return h;
  }

  void MoveOnto(TControl* C) { sim::MoveTo(Board, C->Left() + C->Width() / 2, C->Top() + C->Height() / 2); }
  void ClickOn(TControl* C) { sim::ClickAt(Board, C->Left() + C->Width() / 2, C->Top() + C->Height() / 2); }
  // A spot of the board under no circle.
  void MoveToBoard() { sim::MoveTo(Board, 140, 150); }
  void MoveIntoPopup(TPopupForm* P) { sim::MoveTo(P, 3, 3); }
  TMenuItem* Entry(const std::string& Name) { return Named<TMenuItem>(Main, Name); }
  // Closes every popup and puts the pointer off the board.
  void Reset() {
    sim::MoveTo(Main, 5, 5);
    for (TPopupForm* p : AllPopups())
      if (p->Visible()) p->Close();
    sim::Process(20);
  }
  // A row of the closing rules for the IRQ circle: what the pointer does,
  // and how the popup stands afterwards.
  struct ClosingCase {
    const char* What;
    std::function<void()> Do;
    bool Open, Pinned, CloseOnLeave;
  };
  // The rows that hold whether or not the system can place the pointer.
  std::vector<ClosingCase> RowsOfEverySystem() {
    return {
        {"the pointer leaves the circle for the board",
         [&] {
           MoveOnto(X);
           MoveToBoard();
         },
         false, false, false},
        {"the pointer leaves the circle straight into the popup",
         [&] {
           MoveOnto(X);
           MoveIntoPopup(X->Popup());
         },
         true, true, true},
        {"came in from the circle: the pointer leaves the popup for the board",
         [&] {
           MoveOnto(X);
           MoveIntoPopup(X->Popup());
           MoveToBoard();
         },
         false, true, false},
        {"pinned by a click: the pointer goes through the popup and out",
         [&] {
           MoveOnto(X);
           ClickOn(X);
           MoveIntoPopup(X->Popup());
           MoveToBoard();
         },
         true, true, false},
    };
  }
  // Plays each row from a closed popup; Entered is checked only where the
  // system can tell the circle that the pointer left it.
  void CheckClosingRules(const std::vector<ClosingCase>& Cases, bool CheckEntered) {
    for (const ClosingCase& c : Cases) {
      c.Do();
      sim::Process(20);
      TPopupForm* p = X->Popup();
      ASSERT_NE(p, nullptr) << c.What;
      EXPECT_EQ(p->Visible(), c.Open) << c.What;
      EXPECT_EQ(X->Pinned(), c.Pinned) << c.What;
      EXPECT_EQ(p->CloseOnLeave(), c.CloseOnLeave) << c.What;
      EXPECT_EQ(Entry("IRQLevel1")->Checked(), c.Open && c.Pinned) << c.What;
      if (CheckEntered) {
        EXPECT_EQ(X->Entered(), c.Open) << c.What;
      }
      Reset();
    }
  }

  TForm* Main = nullptr;
  TMainMenu* Menu = nullptr;
  TBoardImage* Board = nullptr;
  std::unique_ptr<TBitmap> Picture;
  TRadioPanel *BasePanel = nullptr, *IRQPanel = nullptr, *LoadPanel = nullptr;
  TEdit* BaseEdit = nullptr;
  TComboBox* IRQBox = nullptr;
  TBoardHighlight *A1, *X, *L, *A2, *A3, *A4, *T;
  std::vector<std::string> Entered, Reports;
};

TEST_F(Popups, TheFirstMemberEnteredBuildsTheGroupsOnePopupAroundItsPanel) {
  int activations = 0;
  BasePanel->SetOnActivate(TNotifyEvent(BasePanel, [&](TObject* Sender) {
    EXPECT_EQ(Sender, A3->Popup());
    ++activations;
  }));
  const TRect layoutPlace = BasePanel->BoundsRect();
  MoveOnto(A3);
  sim::Process(30);
  ASSERT_EQ(AllPopups().size(), 1u);
  TPopupForm* popup = A3->Popup();
  ASSERT_NE(popup, nullptr);
  for (TBoardHighlight* h : {A1, A2, A4}) EXPECT_EQ(h->Popup(), nullptr) << h->Name();
  EXPECT_EQ(popup->Owner(), A3);
  EXPECT_EQ(popup->Highlight(), A3);
  EXPECT_TRUE(popup->Visible());
  EXPECT_EQ(popup->Caption(), "Base Address");
  EXPECT_EQ(popup->Tag(), 1);
  EXPECT_EQ(popup->BorderStyle(), bsSizeToolWin);
  EXPECT_EQ(popup->FormStyle(), fsStayOnTop);
  EXPECT_FALSE(popup->AutoScroll());
  EXPECT_EQ(popup->Position(), poDesigned);
  EXPECT_TRUE(sim::IsToolWindow(popup));
  EXPECT_TRUE(sim::KeptAbove(popup, Main));

  // The panel at the top-left, with its own size; the sizes around it are
  // client sizes, the floor and the minimum outer ones, with the real frame.
  EXPECT_EQ(BasePanel->Parent(), popup);
  EXPECT_EQ(BasePanel->Owner(), Main);
  EXPECT_EQ(BasePanel->BoundsRect(), Bounds(0, 0, 233, 116));
  EXPECT_TRUE(BasePanel->Visible());
  EXPECT_TRUE(BasePanel->InPopup());
  EXPECT_EQ(BasePanel->Anchors(), BasePanel->FinalAnchors());
  const TRect m = popup->FrameMargins();
  EXPECT_EQ(popup->ClientWidth(), 233);
  EXPECT_EQ(popup->ClientHeight(), 116 + 58 + 51);
  EXPECT_EQ(popup->Width(), 233 + m.Left + m.Right);
  EXPECT_EQ(popup->Height(), 116 + 58 + 51 + m.Top + m.Bottom);
  EXPECT_EQ(popup->Constraints()->MinWidth(), popup->Width());
  EXPECT_EQ(popup->Constraints()->MinHeight(), popup->Height());

  // Where the panel lay, moved as far as the board has moved since its first paint.
  EXPECT_NE(Board->Left(), Board->LayoutLeft);
  EXPECT_EQ(popup->Left(), layoutPlace.Left + Board->Left() - Board->LayoutLeft);
  EXPECT_EQ(popup->Top(), layoutPlace.Top + Board->Top() - Board->LayoutTop);

  const int cw = popup->ClientWidth(), ch = popup->ClientHeight();
  ASSERT_NE(popup->PopupStatus, nullptr);
  EXPECT_EQ(popup->PopupStatus, Named<TStatusBar>(popup, "PopupStatus"));
  EXPECT_EQ(popup->PopupStatus->BoundsRect(), Bounds(0, ch - 19, cw, 19));
  EXPECT_EQ(popup->PopupStatus->Align(), alNone);
  EXPECT_EQ(popup->PopupStatus->Anchors(), akLeft | akRight | akBottom);
  ASSERT_EQ(popup->PopupStatus->Panels()->Count(), 1);
  EXPECT_EQ(popup->PopupStatus->Panels()->Items(0)->Bevel(), pbNone);
  EXPECT_EQ(popup->PopupStatus->Panels()->Items(0)->Text(), "");
  struct Button {
    const char* Name;
    const char* Caption;
    TRect Bounds;
    TAnchors Anchors;
  } const buttons[] = {{"PreviousButton", "Previous", Bounds(6, ch - 44, 58, 25), akLeft | akBottom},
                       {"NextButton", "Next", Bounds((cw - 58) / 2, ch - 44, 58, 25), akBottom},
                       {"DoneButton", "Done", Bounds(cw - 64, ch - 44, 58, 25), akRight | akBottom}};
  for (const auto& b : buttons) {
    auto* button = Named<TButton>(popup, b.Name);
    ASSERT_NE(button, nullptr) << b.Name;
    EXPECT_EQ(button->Owner(), popup);
    EXPECT_EQ(button->Parent(), popup);
    EXPECT_EQ(button->Caption(), b.Caption);
    EXPECT_EQ(button->BoundsRect(), b.Bounds) << b.Name;
    EXPECT_EQ(button->Anchors(), b.Anchors) << b.Name;
    EXPECT_EQ(button->OnClick().Object(), A3) << b.Name;
  }
  auto* memo = Named<TMemo>(popup, "StatusMemo");
  ASSERT_NE(memo, nullptr);
  EXPECT_EQ(memo->BoundsRect(), Bounds(6, 117, cw - 12, 58));  // 1 pixel below the panel
  EXPECT_EQ(memo->Anchors(), akLeft | akTop | akRight | akBottom);
  EXPECT_TRUE(memo->ReadOnly());
  EXPECT_EQ(memo->ScrollBars(), ssVertical);
  EXPECT_EQ(memo->Lines()->ToVector(), std::vector<std::string>{"Enter the base address."});
  EXPECT_EQ(BasePanel->StatusMemo(), memo);

  // The panel has the focus, so its OnEnter ran; the active popup makes the
  // entered group bright.
  EXPECT_TRUE(sim::HasFocus(BasePanel));
  EXPECT_EQ(Entered, std::vector<std::string>{"BasePanel"});
  EXPECT_EQ(activations, 1);
  for (TBoardHighlight* h : {A1, A2, A3, A4}) {
    EXPECT_TRUE(h->Entered()) << h->Name();
    EXPECT_TRUE(h->PopupActive()) << h->Name();
    EXPECT_FALSE(h->Pinned()) << h->Name();
  }
  EXPECT_FALSE(X->Entered() || X->PopupActive());

  // Later the pointer on another member shows the same popup and builds none.
  MoveToBoard();
  EXPECT_FALSE(popup->Visible());
  MoveOnto(A1);
  sim::Process(30);
  EXPECT_TRUE(popup->Visible());
  EXPECT_EQ(AllPopups().size(), 1u);
  EXPECT_EQ(A1->Popup(), nullptr);
  EXPECT_TRUE(Reports.empty()) << Reports.front();
}

TEST_F(Popups, SizesFloorAndPlacementFollowThePanelAndStayOnTheScreen) {
  // The narrow IRQ panel: its client width falls short of the 194 floor.
  MoveOnto(X);
  sim::Process(30);
  TPopupForm* irq = X->Popup();
  ASSERT_NE(irq, nullptr);
  EXPECT_EQ(irq->Width(), 194);
  EXPECT_EQ(irq->Constraints()->MinWidth(), 194);
  EXPECT_EQ(IRQPanel->BoundsRect(), Bounds(0, 0, 177, 120));  // its own width, at the left
  EXPECT_EQ(Named<TButton>(irq, "DoneButton")->Left(), irq->ClientWidth() - 64);
  Reset();

  // Without a panel: 194 x 141 outside, 38 pixels below the board, focus on Done.
  MoveOnto(T);
  sim::Process(30);
  TPopupForm* tune = T->Popup();
  ASSERT_NE(tune, nullptr);
  EXPECT_EQ(tune->Caption(), "Tune");
  EXPECT_EQ(tune->Tag(), 0);
  EXPECT_EQ(tune->Width(), 194);
  EXPECT_EQ(tune->Height(), 141);
  EXPECT_EQ(tune->Left(), Board->Left());
  EXPECT_EQ(tune->Top(), Board->Top() + Board->Height() + 38);
  EXPECT_EQ(Named<TMemo>(tune, "StatusMemo")->Lines()->Count(), 0);
  EXPECT_EQ(Named<TMemo>(tune, "StatusMemo")->Height(), 58);
  EXPECT_TRUE(sim::HasFocus(Named<TButton>(tune, "DoneButton")));
  Reset();

  // Panels whose popups would leave the screen on each side.
  const int sw = Screen->Width(), sh = Screen->Height();
  struct Case {
    const char* Title;
    int L0, T0;
    bool AtLeft, AtTop, AtRight, AtBottom;
  } const cases[] = {{"&West", -900, 100, true, false, false, false},
                     {"&North", 100, -900, false, true, false, false},
                     {"&East", 5000, 100, false, false, true, false},
                     {"&South", 100, 5000, false, false, false, true}};
  int y = 60;
  for (const auto& c : cases) {
    auto* panel = AddPanel(std::string(c.Title + 1) + "Panel", Bounds(c.L0, c.T0, 200, 60), "Far away.");
    auto* circle = AddCircle(c.Title + 1, Bounds(215, y, 20, 10), c.Title, panel);
    y += 12;  // below Load, right of Tune
    MoveOnto(circle);
    sim::Process(30);
    TPopupForm* p = circle->Popup();
    ASSERT_NE(p, nullptr) << c.Title;
    EXPECT_EQ(c.AtLeft, p->Left() == 0) << c.Title;
    EXPECT_EQ(c.AtTop, p->Top() == 0) << c.Title;
    EXPECT_EQ(c.AtRight, p->Left() + p->Width() == sw) << c.Title;
    EXPECT_EQ(c.AtBottom, p->Top() + p->Height() == sh) << c.Title;
    Reset();
  }
  EXPECT_TRUE(Reports.empty()) << Reports.front();
}

TEST_F(Popups, APopupSizedForTheFrameItGetsIsNotResizedWhenFramed) {
  // A narrow panel's popup, at the floor's width, shown twice over: the
  // first teaches the tool windows' frame, the second is built with it.
  std::vector<int> widths;
  for (int round = 0; round < 2; ++round) {
    auto* p = new TPopupForm(Main);
    p->SetBorderStyle(bsSizeToolWin);
    p->SetFirstSize(true, 177, 300, 58);
    p->SizeToFirstSize();
    p->ApplySizeFloor();
    p->SetPosition(poDesigned);
    p->SetBounds(100, 100, p->Width(), p->Height());
    p->SetOnResize(TNotifyEvent(p, [&widths, p](TObject*) { widths.push_back(p->Width()); }));
    widths.clear();
    p->Show();
    sim::Process(30);
    EXPECT_EQ(p->Width(), 194) << "round " << round;
    if (round == 1) {
      EXPECT_NE(p->FrameMargins(), TRect{});
      // Not narrowed to the panel and widened to the floor again.
      for (int w : widths) EXPECT_EQ(w, 194);
    }
    delete p;
  }
}

TEST_F(Popups, ClosingRulesRowByRow) {
  CheckClosingRules(RowsOfEverySystem(), true);
  CheckClosingRules(
      {
          {"pinned by a click: the pointer leaves the circle",
           [&] {
             MoveOnto(X);
             ClickOn(X);
             MoveToBoard();
           },
           true, true, false},
          {"pinned by the menu: the pointer crosses the circle and goes through the popup",
           [&] {
             sim::Choose(Entry("IRQLevel1"));
             MoveOnto(X);
             MoveToBoard();
             MoveIntoPopup(X->Popup());
             MoveToBoard();
           },
           true, true, false},
      },
      true);
  // Not pinned and not come in from the circle, a leave reported to the
  // popup (as each of its controls passes one on) changes nothing, although
  // the pointer is outside it.
  MoveOnto(X);
  X->Popup()->Perform(CM_MOUSELEAVE, 0, 0);
  EXPECT_TRUE(X->Popup()->Visible());
  EXPECT_TRUE(Reports.empty()) << Reports.front();
}

// As on Wayland: the system cannot say where the pointer is, and a window
// hears only the pointer's enter, moves and leave over itself.
TEST_F(Popups, ClosingRulesHoldWhereTheSystemCannotPlaceThePointer) {
  TSystemSeams unplaced(0, false, true);
  CheckClosingRules(RowsOfEverySystem(), false);
  CheckClosingRules(
      {
          {"came in from the circle: over the combo box and out onto the board",
           [&] {
             MoveOnto(X);
             MoveIntoPopup(X->Popup());
             sim::MoveTo(IRQBox, 5, 5);
             MoveToBoard();
           },
           false, true, false},
      },
      false);
  EXPECT_TRUE(Reports.empty()) << Reports.front();
}

TEST_F(Popups, MovesOverThePanelMemoAndButtonsNeverCloseThePopup) {
  MoveOnto(A2);
  TPopupForm* p = A2->Popup();
  ASSERT_NE(p, nullptr);
  MoveIntoPopup(p);
  ASSERT_TRUE(p->CloseOnLeave());
  const int cw = p->ClientWidth(), ch = p->ClientHeight();
  // Over each control of the popup and back onto its own face between them.
  std::vector<std::pair<TWinControl*, TPoint>> path = {{BasePanel, {100, 50}},
                                                       {BaseEdit, {5, 5}},
                                                       {BasePanel, {150, 90}},
                                                       {Named<TMemo>(p, "StatusMemo"), {10, 10}},
                                                       {p, {cw / 2, ch - 47}}};
  for (const char* name : {"PreviousButton", "NextButton", "DoneButton"}) {
    path.push_back({Named<TButton>(p, name), {10, 10}});
    path.push_back({p, {cw - 3, ch - 47}});
  }
  path.push_back({p->PopupStatus, {20, 10}});
  for (const auto& [control, at] : path) {
    sim::MoveTo(control, at.X, at.Y);
    ASSERT_TRUE(p->Visible()) << "over " << control->ClassName() << " " << control->Name();
  }
  EXPECT_TRUE(Entry("BaseAddress1")->Checked());
  MoveToBoard();
  EXPECT_FALSE(p->Visible());
  EXPECT_FALSE(Entry("BaseAddress1")->Checked());
}

TEST_F(Popups, EnlargingStretchesMemoAndStatusBarAndKeepsNextCentredButNeverShrinks) {
  sim::Choose(Entry("Load1"));
  TPopupForm* p = L->Popup();
  ASSERT_NE(p, nullptr);
  const int w = p->Width(), h = p->Height();
  const int cw = p->ClientWidth() + 101, ch = p->ClientHeight() + 60;
  sim::DragSize(p, cw, ch);
  ASSERT_EQ(p->ClientWidth(), cw);
  ASSERT_EQ(p->ClientHeight(), ch);
  EXPECT_EQ(Named<TMemo>(p, "StatusMemo")->BoundsRect(), Bounds(6, ch - 50 - 58 - 60, cw - 12, 58 + 60));
  EXPECT_EQ(p->PopupStatus->BoundsRect(), Bounds(0, ch - 19, cw, 19));
  EXPECT_EQ(Named<TButton>(p, "PreviousButton")->BoundsRect(), Bounds(6, ch - 44, 58, 25));
  // Centred within a pixel: half of an odd growth goes one way.
  EXPECT_LE(std::abs(Named<TButton>(p, "NextButton")->Left() - (cw - 58) / 2), 1);
  EXPECT_EQ(Named<TButton>(p, "NextButton")->Top(), ch - 44);
  EXPECT_EQ(Named<TButton>(p, "DoneButton")->BoundsRect(), Bounds(cw - 64, ch - 44, 58, 25));
  EXPECT_EQ(LoadPanel->BoundsRect(), Bounds(0, 0, 233, 70));
  sim::DragSize(p, 50, 50);
  EXPECT_EQ(p->Width(), w);
  EXPECT_EQ(p->Height(), h);
}

TEST_F(Popups, AHiddenPopupKeepsItsPanelTextPlaceAndSizeAndIsNotPlacedAgain) {
  MoveOnto(L);
  ClickOn(L);
  TPopupForm* p = L->Popup();
  ASSERT_NE(p, nullptr);
  sim::DragSize(p, p->ClientWidth() + 40, p->ClientHeight() + 20);
  // The user puts it half off the screen: not clamped when it shows again.
  p->SetLeft(-60);
  sim::Process(20);
  const TRect where = p->BoundsRect();
  Named<TMemo>(p, "StatusMemo")->Lines()->Add("A note.");
  LoadPanel->Lines()->Add("Changed later.");
  sim::ClickAt(Named<TButton>(p, "DoneButton"), 5, 5);
  EXPECT_FALSE(p->Visible());
  MoveToBoard();
  MoveOnto(L);
  sim::Process(20);
  EXPECT_TRUE(p->Visible());
  EXPECT_EQ(L->Popup(), p);
  EXPECT_EQ(p->BoundsRect(), where);
  EXPECT_EQ(LoadPanel->Parent(), p);
  EXPECT_EQ(Named<TMemo>(p, "StatusMemo")->Lines()->ToVector(),
            (std::vector<std::string>{"Set the termination.", "A note."}));
  // Shown again by the pointer, it is not pinned: it goes when the pointer does.
  EXPECT_FALSE(L->Pinned());
  MoveToBoard();
  EXPECT_FALSE(p->Visible());
}

TEST_F(Popups, EveryWayOfClosingHidesThePopupThroughItsCloseHandler) {
  struct Case {
    const char* What;
    std::function<void(TPopupForm*)> Close;
  } const cases[] = {
      {"Done", [](TPopupForm* P) { sim::ClickAt(Named<TButton>(P, "DoneButton"), 5, 5); }},
      {"Escape on the panel", [](TPopupForm* P) { sim::KeyEscape(P); }},
      {"Escape in the edit box",
       [&](TPopupForm* P) {
         sim::ClickAt(BaseEdit, 5, 5);
         sim::KeyEscape(P);
       }},
      {"the close box", [](TPopupForm* P) { sim::CloseBox(P); }},
      {"the checked menu entry", [&](TPopupForm*) { sim::Choose(Entry("BaseAddress1")); }},
  };
  for (const auto& c : cases) {
    sim::Choose(Entry("BaseAddress1"));
    sim::Process(20);
    TPopupForm* p = PopupCaptioned("Base Address");
    ASSERT_NE(p, nullptr) << c.What;
    ASSERT_TRUE(p->Visible()) << c.What;
    ASSERT_TRUE(Entry("BaseAddress1")->Checked()) << c.What;
    c.Close(p);
    sim::Process(20);
    EXPECT_FALSE(p->Visible()) << c.What;
    EXPECT_EQ(PopupCaptioned("Base Address"), p) << c.What;  // hidden, not destroyed
    EXPECT_FALSE(Entry("BaseAddress1")->Checked()) << c.What;
    for (TBoardHighlight* h : {A1, A2, A3, A4}) EXPECT_FALSE(h->Entered()) << c.What << " " << h->Name();
    EXPECT_EQ(BasePanel->Parent(), p) << c.What;
  }
  EXPECT_EQ(AllPopups().size(), 1u);
  EXPECT_TRUE(Reports.empty()) << Reports.front();
}

TEST_F(Popups, AClickOnACircleWhosePopupWasClosedUnderThePointerOpensItPinned) {
  MoveOnto(A2);
  sim::Process(20);
  TPopupForm* p = A2->Popup();
  ASSERT_NE(p, nullptr);
  sim::KeyEscape(p);
  ASSERT_FALSE(p->Visible());
  // As a window manager does, the focus goes back to the main window.
  Main->Show();
  sim::Process(20);
  ClickOn(A2);  // the pointer has not moved
  sim::Process(20);
  EXPECT_TRUE(Reports.empty()) << Reports.front();
  EXPECT_TRUE(p->Visible());
  EXPECT_TRUE(A2->Pinned());
  EXPECT_TRUE(Entry("BaseAddress1")->Checked());
  EXPECT_TRUE(sim::HasFocus(BasePanel));
  MoveToBoard();
  EXPECT_TRUE(p->Visible());
}

TEST_F(Popups, ActivationGivesTheGroupItsBrightThenLitLookAndClosingThePlainOne) {
  // Whether the board's window comes to show the look on the circle's ring,
  // on its left where the looks differ most; the popups open clear of it.
  auto shows = [&](const TBitmap& Look) {
    const int x = X->Width() / 16, y = X->Height() / 2;
    const uint32_t p = Look.Pixel(x, y);
    const uint32_t color = (p >> 16 & 0xFF) | (p & 0xFF00) | (p & 0xFF) << 16;
    return sim::ProcessUntil([&] { return sim::ScreenPixel(Board, X->Left() + x, X->Top() + y) == color; }, 3000);
  };
  ASSERT_TRUE(shows(X->PlainLook()));
  MoveOnto(X);
  ClickOn(X);
  sim::Process(30);
  EXPECT_TRUE(X->Entered());
  EXPECT_TRUE(X->PopupActive());
  EXPECT_TRUE(shows(X->BrightLook()));
  Main->Show();  // another window becomes active
  sim::Process(30);
  EXPECT_TRUE(X->Entered());
  EXPECT_FALSE(X->PopupActive());
  EXPECT_TRUE(shows(X->LitLook()));
  ClickOn(X);  // back to the popup
  sim::Process(30);
  EXPECT_TRUE(X->PopupActive());
  EXPECT_TRUE(shows(X->BrightLook()));
  sim::CloseBox(X->Popup());
  sim::Process(30);
  EXPECT_FALSE(X->Entered());
  EXPECT_FALSE(X->PopupActive());
  EXPECT_TRUE(shows(X->PlainLook()));
}

TEST_F(Popups, MenuBarAfterTheFirstPaint) {
  EXPECT_EQ(MenuText(Menu),
            (std::vector<std::string>{"&File File1", "  &Exit Exit1", "&Settings Settings1",
                                      "  &Base Address BaseAddress1", "  &IRQ Level IRQLevel1", "  &Load Load1",
                                      "&Options Options1", "  &Tune Tune1", "&Help Help1", "  &About About1"}));
  for (const char* name : {"Settings1", "BaseAddress1", "IRQLevel1", "Load1"}) {
    ASSERT_NE(Entry(name), nullptr) << name;
    EXPECT_EQ(Entry(name)->Owner(), Main) << name;
  }
  // The entry belongs to the member painted first.
  EXPECT_EQ(Entry("BaseAddress1")->OnClick().Object(), A1);
}

TEST_F(Popups, AMenuEntryOpensItsPopupPinnedAndCheckedAndClosesItWhenChecked) {
  sim::Choose(Entry("IRQLevel1"));
  sim::Process(30);
  TPopupForm* p = X->Popup();
  ASSERT_NE(p, nullptr);
  EXPECT_TRUE(p->Visible());
  EXPECT_TRUE(X->Pinned());
  EXPECT_TRUE(Entry("IRQLevel1")->Checked());
  EXPECT_TRUE(sim::HasFocus(IRQPanel));
  MoveOnto(X);
  MoveToBoard();
  EXPECT_TRUE(p->Visible());
  sim::Choose(Entry("IRQLevel1"));
  EXPECT_FALSE(p->Visible());
  EXPECT_FALSE(Entry("IRQLevel1")->Checked());

  // The entry is A1's, the popup A3's: the checked entry still closes it.
  MoveOnto(A3);
  ClickOn(A3);
  ASSERT_NE(A3->Popup(), nullptr);
  ASSERT_EQ(A1->Popup(), nullptr);
  EXPECT_TRUE(Entry("BaseAddress1")->Checked());
  sim::Choose(Entry("BaseAddress1"));
  EXPECT_FALSE(A3->Popup()->Visible());
  EXPECT_FALSE(Entry("BaseAddress1")->Checked());
  // Unchecked, the entry opens the popup that A3 built.
  sim::Choose(Entry("BaseAddress1"));
  EXPECT_TRUE(A3->Popup()->Visible());
  EXPECT_TRUE(A3->Pinned());
  EXPECT_EQ(AllPopups().size(), 2u);
  EXPECT_TRUE(Reports.empty()) << Reports.front();
}

TEST_F(Popups, PreviousAndNextWalkTheTypeMenuWithWrapAround) {
  struct Case {
    const char* From;
    const char* Button;
    const char* To;
  } const cases[] = {{"Load", "NextButton", "Base Address"},
                     {"Base Address", "PreviousButton", "Load"},
                     {"Base Address", "NextButton", "IRQ Level"},
                     {"IRQ Level", "PreviousButton", "Base Address"},
                     {"Tune", "NextButton", "Tune"},  // alone in its menu: closed and opened again
                     {"Tune", "PreviousButton", "Tune"}};
  const std::pair<const char*, const char*> entries[] = {
      {"Base Address", "BaseAddress1"}, {"IRQ Level", "IRQLevel1"}, {"Load", "Load1"}, {"Tune", "Tune1"}};
  auto entryOf = [&](const std::string& Caption) {
    for (const auto& [caption, name] : entries)
      if (Caption == caption) return Entry(name);
    return static_cast<TMenuItem*>(nullptr);
  };
  for (const auto& c : cases) {
    const std::string what = std::string(c.From) + " " + c.Button;
    sim::Choose(entryOf(c.From));
    TPopupForm* from = PopupCaptioned(c.From);
    ASSERT_TRUE(from && from->Visible()) << what;
    int hides = 0;
    from->SetOnHide(TNotifyEvent(from, [&](TObject*) { ++hides; }));
    sim::ClickAt(Named<TButton>(from, c.Button), 5, 5);
    sim::Process(20);
    TPopupForm* to = PopupCaptioned(c.To);
    ASSERT_NE(to, nullptr) << what;
    EXPECT_EQ(hides, 1) << what;
    EXPECT_TRUE(to->Visible()) << what;
    EXPECT_TRUE(to->Highlight()->Pinned()) << what;
    EXPECT_TRUE(entryOf(c.To)->Checked()) << what;
    if (from != to) {
      EXPECT_FALSE(from->Visible()) << what;
      EXPECT_FALSE(entryOf(c.From)->Checked()) << what;
    }
    from->SetOnHide(TNotifyEvent());
    Reset();
  }
  EXPECT_TRUE(Reports.empty()) << Reports.front();
}

TEST_F(Popups, APanelIsSharedOnlyWithinOneLinkedGroup) {
  std::vector<std::pair<std::string, uint32_t>> boxes;
  int answer = IDYES;
  Application->SetMessageBoxResponder([&](const std::string& Text, const std::string&, uint32_t Flags) {
    boxes.emplace_back(Text, Flags);
    const int a = answer;
    answer = answer == IDYES ? IDNO : IDYES;
    return (Flags & MB_YESNO) ? a : IDOK;
  });
  // Another group's panel is refused without a word at run time: another
  // title, or the same title of another type.
  X->SetRadioPanel(BasePanel);
  EXPECT_EQ(X->RadioPanel(), IRQPanel);
  auto* other = AddCircle("Other", Bounds(215, 140, 20, 10), "&Base Address", nullptr);
  other->SetHighlightType(htCalibration);
  other->SetRadioPanel(BasePanel);
  EXPECT_EQ(other->RadioPanel(), nullptr);
  EXPECT_TRUE(boxes.empty());
  // Within the group, and without a parent to share with, it is taken.
  A2->SetRadioPanel(nullptr);
  EXPECT_EQ(A2->RadioPanel(), nullptr);
  A2->SetRadioPanel(BasePanel);
  EXPECT_EQ(A2->RadioPanel(), BasePanel);
  TBoardHighlight loose(nullptr);
  loose.SetRadioPanel(IRQPanel);
  EXPECT_EQ(loose.RadioPanel(), IRQPanel);
  loose.SetRadioPanel(nullptr);

  // While a layout is edited the refusal says why, and a change on one member
  // offers to change the others; LinkRadioPanel asks nothing.
  Board->SetDesigning(true);
  for (TBoardHighlight* h : {A1, A2, A3, A4, X}) h->SetDesigning(true);
  X->SetRadioPanel(BasePanel);
  EXPECT_EQ(X->RadioPanel(), IRQPanel);
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].first, "BasePanel has already been assigned to BaseA.");
  EXPECT_EQ(boxes[0].second, MB_OK | MB_ICONERROR);
  boxes.clear();
  A1->SetRadioPanel(LoadPanel);  // Load's panel: refused as well
  EXPECT_EQ(A1->RadioPanel(), BasePanel);
  boxes.clear();
  auto* fresh = AddPanel("FreshPanel", Bounds(0, 0, 100, 50), "Fresh.");
  A1->SetRadioPanel(fresh);
  EXPECT_EQ(A1->RadioPanel(), fresh);
  ASSERT_EQ(boxes.size(), 3u);
  EXPECT_EQ(boxes[0].first, "BaseA's RadioPanel property changed. Synchronize linked component BaseB?");
  EXPECT_EQ(boxes[0].second, MB_YESNO | MB_ICONQUESTION);
  EXPECT_EQ(boxes[2].first, "BaseA's RadioPanel property changed. Synchronize linked component BaseD?");
  EXPECT_EQ(A2->RadioPanel(), fresh);      // Yes
  EXPECT_EQ(A3->RadioPanel(), BasePanel);  // No
  EXPECT_EQ(A4->RadioPanel(), fresh);      // Yes
  boxes.clear();
  A3->LinkRadioPanel(IRQPanel);
  EXPECT_EQ(A3->RadioPanel(), IRQPanel);
  EXPECT_TRUE(boxes.empty());
}

// Type menus and entries as circles add them at their first paint, on a
// board of a window that is never shown.
TEST(HighlightMenus, TypeMenusGoBeforeTheirStopCaptionsAndEntriesTakeFreeNames) {
  struct Circle {
    THighlightType Type;
    std::string Title;
  };
  struct Case {
    const char* What;
    std::vector<std::string> Bar;       // top-level captions of the stored menu
    std::vector<std::string> Taken;     // names the window's components already use
    std::vector<Circle> Circles;        // in child order
    std::vector<std::string> Expected;  // the menu bar afterwards
  } const cases[] = {
      {"each type before Help, in the order Settings, Calibration, Options",
       {"&File", "&Help"},
       {},
       {{htOptions, "&Tune"},
        {htCalibration, "&Run"},
        {htSettings, "&Base"},
        {htSettings, "&IRQ"},
        {htOptions, "&Tune"}},
       {"&File File1", "&Settings Settings1", "  &Base Base1", "  &IRQ IRQ1", "&Calibration Calibration1",
        "  &Run Run1", "&Options Options1", "  &Tune Tune1", "&Help Help1"}},
      {"no stop caption: at the end",
       {"&File"},
       {},
       {{htOptions, "&A"}, {htSettings, "&B"}},
       {"&File File1", "&Settings Settings1", "  &B B1", "&Options Options1", "  &A A1"}},
      {"a type menu in the stored menu takes the entries",
       {"&File", "&Settings", "&Help"},
       {},
       {{htSettings, "&New"}},
       {"&File File1", "&Settings Settings1", "  &New New1", "&Help Help1"}},
      {"names already taken, and two titles of one identifier",
       {"&File"},
       {"Settings1", "baseaddress1"},
       {{htSettings, "&Base Address"}, {htSettings, "Base &Address"}},
       {"&File File1", "&Settings Settings2", "  &Base Address BaseAddress2", "  Base &Address BaseAddress3"}},
      {"an empty title makes the type menu only; a title of no letter still gets a name",
       {"&File"},
       {},
       {{htCalibration, ""}, {htCalibration, "- 42 -"}, {htCalibration, "&&"}},
       {"&File File1", "&Calibration Calibration1", "  - 42 - MenuItem1", "  && MenuItem2"}},
  };
  std::vector<std::string> reports;
  Application->SetMessageBoxResponder([&](const std::string& Text, const std::string&, uint32_t) {
    reports.push_back(Text);
    return 1;
  });
  for (const auto& c : cases) {
    TForm form(nullptr);
    auto* menu = new TMainMenu(&form);
    for (const std::string& caption : c.Bar) {
      std::string name;
      for (char ch : caption)
        if (ch != '&') name += ch;
      AddItem(menu->Items(), &form, name + "1", caption);
    }
    for (const std::string& name : c.Taken) (new TComponent(&form))->SetName(name);
    auto* board = new TBoardImage(&form);
    board->SetParent(&form);
    board->SetMenu(menu);
    board->SetBounds(0, 0, 200, 100);
    int x = 0;
    for (const Circle& circle : c.Circles) {
      auto* h = new TBoardHighlight(&form);
      h->SetTitle(circle.Title);
      h->SetHighlightType(circle.Type);
      h->SetBounds(x, 0, 20, 20);
      h->SetParent(board);
      x += 25;
    }
    TBitmap backing;
    backing.SetSize(board->Width(), board->Height());
    board->PaintWindow(backing);
    EXPECT_EQ(MenuText(menu), c.Expected) << c.What;
  }
  // A board without a menu gives its circles none and no errors.
  TForm form(nullptr);
  auto* board = new TBoardImage(&form);
  board->SetParent(&form);
  auto* h = new TBoardHighlight(&form);
  h->SetTitle("&Lonely");
  h->SetParent(board);
  TBitmap backing;
  backing.SetSize(board->Width(), board->Height());
  board->PaintWindow(backing);
  EXPECT_EQ(h->BoardMenu(), nullptr);
  h->CheckMenuItem(true);
  h->NextClick(nullptr);
  EXPECT_TRUE(reports.empty()) << reports.front();
  Application->SetMessageBoxResponder(nullptr);
}
