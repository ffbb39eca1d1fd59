// Where the window system cannot place top-level windows (a compositor that
// places every window, as on Wayland), the popups and the support windows are
// panels inside the main window's client area, with the frame the layer
// draws: placed where the program puts them, moved by the caption, resized
// from the edges, kept inside, and to the rest of the program forms as ever.
#include <algorithm>
#include <string>
#include <vector>

#include "CoreMain.h"
#include "FloatingPanel.h"

namespace {

class Panels : public CoreMain {
 protected:
  void ChooseManager(TTestWindowSystem::TManager& M) override {
    M.PlacesWindows = false;
    M.CompositorPlaces = true;
    M.PointerPlaceable = false;
  }
  // A point of the main window's client area on the screen, as the system shows it.
  TPoint InMain(int X, int Y) const {
    const TRect client = Tws().WindowClient(Form);
    return {client.Left + X, client.Top + Tws().Manager().MenuBarHeight + Y};
  }
  // A point of a panel's outer area on the screen.
  static TPoint OnPanel(const TCustomForm* Panel, int X, int Y) {
    const TRect outer = Tws().WindowOuter(Panel);
    return {outer.Left + X, outer.Top + Y};
  }
  static TPoint OnCaption(const TCustomForm* Panel) { return OnPanel(Panel, 30, panel::kEdge + 9); }
  static void Drag(const TPoint& From, const TPoint& To) {
    Tws().JumpPointer(From);
    Tws().Press();
    Tws().MovePointer(To);
    Tws().Release();
    Tws().Advance(10);
  }
  TPopupForm* OpenFromMenu(const char* Caption, TBoardHighlight* Circle) {
    Entry({"Settings", Caption})->Click();
    Tws().Advance(50);
    return PopupOf(Circle);
  }
};

// Each popup where its panel lay in the layout, moved as far as the board has
// moved since its first paint: points of the main window's client area used as
// screen points, so that in the main window it lies higher and further left
// by the client area's origin, as a window there would; moved by its caption,
// closed and opened again, it is where it was left.
TEST_F(Panels, EachPopupOpensAtItsPlaceInTheMainWindowAndComesBackWhereItWasMoved) {
  PutAwayHelp();
  struct Case {
    const char* Entry;
    TBoardHighlight* Circle;
    TPoint Layout;  // the panel's place in the stored layout
  } cases[] = {
      {"Base Address", Form->BaseA, {78, 88}},
      {"IRQ Level", Form->IRQ, {360, 171}},
      {"Load", Form->Load, {581, 159}},
  };
  TBoardImage* board = Form->BoardImage1;
  ASSERT_NE(board->Left(), board->LayoutLeft) << "the board did not move: the test shows nothing";
  const TPoint origin = Form->ClientOrigin();
  ASSERT_EQ(origin, InMain(0, 0));
  ASSERT_GT(origin.Y, 0) << "the client area starts at the screen's top: the test shows nothing";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Entry);
    TPopupForm* popup = OpenFromMenu(c.Entry, c.Circle);
    ASSERT_NE(popup, nullptr);
    EXPECT_EQ(popup->Host(), Form);
    const TPoint place{c.Layout.X + board->Left() - board->LayoutLeft, c.Layout.Y + board->Top() - board->LayoutTop};
    EXPECT_EQ(popup->Left(), place.X);
    EXPECT_EQ(popup->Top(), place.Y);
    const TPoint at = InMain(place.X - origin.X, place.Y - origin.Y);
    EXPECT_EQ(Tws().WindowOuter(popup), Bounds(at.X, at.Y, popup->Width(), popup->Height()));
    EXPECT_EQ(popup->BoundsInHost(), Bounds(place.X - origin.X, place.Y - origin.Y, popup->Width(), popup->Height()));
    EXPECT_EQ(popup->ScreenBoundsRect(), Tws().WindowOuter(popup));
    EXPECT_EQ(Tws().Stacking().back(), popup) << "the popup is not above the board";
    // The Parts' first sizes, around the layer's own frame.
    EXPECT_EQ(popup->FrameMargins(), panel::Margins());
    EXPECT_EQ(popup->Width(), popup->Constraints()->MinWidth());

    const TRect moved = Bounds(place.X - 31, place.Y + 17, popup->Width(), popup->Height());
    const TPoint grip = OnCaption(popup);
    Drag(grip, {grip.X - 31, grip.Y + 17});
    EXPECT_EQ(popup->BoundsRect(), moved);
    EXPECT_EQ(Tws().WindowOuter(popup), popup->ScreenBoundsRect());
    dynamic_cast<TButton*>(popup->FindComponent("DoneButton"))->Click();
    Tws().Advance(50);
    ASSERT_FALSE(PopupShown(c.Circle));
    Entry({"Settings", c.Entry})->Click();
    Tws().Advance(50);
    ASSERT_TRUE(PopupShown(c.Circle));
    EXPECT_EQ(popup->BoundsRect(), moved) << "shown again elsewhere than it was left";
    Tws().Key(27);
  }
}

TEST_F(Panels, TheHelpAndSupportWindowsAreCentredOnTheMainWindow) {
  for (TCustomForm* window : {static_cast<TCustomForm*>(Help()), static_cast<TCustomForm*>(Form->SetSup->TechForm())}) {
    ASSERT_NE(window, nullptr);
    SCOPED_TRACE(window->Caption());
    window->Show();
    Tws().Settle();
    EXPECT_EQ(window->Host(), Form);
    // Over the middle of the main window, frame and menu bar included, on the
    // screen as a window centred on it would be.
    const TRect main = Tws().WindowOuter(Form), outer = Tws().WindowOuter(window);
    EXPECT_EQ(outer.Left, main.Left + (main.Width() - window->Width()) / 2);
    EXPECT_EQ(outer.Top, main.Top + (main.Height() - window->Height()) / 2);
    EXPECT_EQ(outer, window->BoundsRect());
    EXPECT_TRUE(Tws().Shown(window));
    window->Hide();
  }
}

// Dragged by its caption or an edge, the popup stays inside the main window's
// client area and no smaller than its first size; the close box closes it
// only when the press is let go on it.
TEST_F(Panels, CaptionAndEdgesMoveAndResizeThePopupWithinTheMainWindow) {
  PutAwayHelp();
  TPopupForm* popup = OpenFromMenu("IRQ Level", Form->IRQ);
  ASSERT_NE(popup, nullptr);
  const TRect start = popup->BoundsRect();
  // The main window's client area on the screen.
  const TPoint o = Form->ClientOrigin();
  const int cw = Form->ClientWidth(), ch = Form->ClientHeight();
  const int w = start.Width(), h = start.Height(), e = panel::kEdge;
  struct Case {
    const char* Name;
    TPoint Grip;  // outer point of the panel
    TPoint By;
    TRect Expected;
  } cases[] = {
      {"caption, far up and left", {30, e + 9}, {-5000, -5000}, Bounds(o.X, o.Y, w, h)},
      {"caption, far down and right", {30, e + 9}, {5000, 5000}, Bounds(o.X + cw - w, o.Y + ch - h, w, h)},
      {"right edge, out", {w - 1, h / 2}, {40, 0}, Bounds(start.Left, start.Top, w + 40, h)},
      {"right edge, in below the first size", {w - 1, h / 2}, {-100, 0}, start},
      {"left edge, out", {0, h / 2}, {-30, 0}, Bounds(start.Left - 30, start.Top, w + 30, h)},
      {"left edge, in", {0, h / 2}, {100, 0}, start},
      {"bottom-right corner", {w - 2, h - 2}, {20, 30}, Bounds(start.Left, start.Top, w + 20, h + 30)},
      {"top edge, past the client area", {w / 2, 1}, {0, -5000}, Rect(start.Left, o.Y, start.Right, start.Bottom)},
      {"bottom edge, past the client area",
       {w / 2, h - 1},
       {0, 5000},
       Rect(start.Left, start.Top, start.Right, o.Y + ch)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    popup->SetBoundsRect(start);
    Tws().Settle();
    const TPoint from = OnPanel(popup, c.Grip.X, c.Grip.Y);
    Drag(from, {from.X + c.By.X, from.Y + c.By.Y});
    EXPECT_EQ(popup->BoundsRect(), c.Expected);
    ASSERT_TRUE(PopupShown(Form->IRQ));
  }
  popup->SetBoundsRect(start);
  Tws().Settle();
  const TRect box = panel::CloseBox(popup->Width());
  const TPoint onBox = OnPanel(popup, box.Left + 3, box.Top + 3);
  Drag(onBox, OnCaption(popup));
  EXPECT_TRUE(PopupShown(Form->IRQ)) << "a press taken off the close box closed the popup";
  Drag(onBox, onBox);
  EXPECT_FALSE(PopupShown(Form->IRQ));
}

// The main window made smaller (restored from maximised) takes its panels
// along inside its client area, moved but not resized.
TEST_F(Panels, APanelStaysInsideTheMainWindowWhenTheWindowShrinks) {
  PutAwayHelp();
  TPopupForm* popup = OpenFromMenu("Load", Form->Load);
  ASSERT_NE(popup, nullptr);
  const TRect before = popup->BoundsInHost();
  Tws().UserResize(Form, before.Right - 100, before.Bottom - 50);
  ASSERT_EQ(Form->ClientWidth(), before.Right - 100);
  const TPoint o = Form->ClientOrigin();
  EXPECT_EQ(popup->BoundsRect(), Bounds(o.X + Form->ClientWidth() - before.Width(),
                                        o.Y + Form->ClientHeight() - before.Height(), before.Width(), before.Height()));
  EXPECT_EQ(Tws().WindowOuter(popup), popup->BoundsRect());
  EXPECT_TRUE(PopupShown(Form->Load));
}

// From a circle into its popup a pixel at a time, and on out of it: through
// the caption the pointer is inside the popup, and the board around it,
// above the caption as well, is outside. With a pointer the system cannot
// place and with one it can.
TEST_F(Panels, ThePointerFromTheCircleIntoThePopupKeepsItAndOutOntoTheBoardClosesIt) {
  PutAwayHelp();
  struct Case {
    const char* Name;
    TPoint Leave;  // from the caption's middle, off the popup
    bool Placeable;
  } cases[] = {{"up", {0, -20}, false},
               {"right", {400, 0}, false},
               {"down", {0, 400}, false},
               {"up, placed", {0, -20}, true},
               {"right, placed", {400, 0}, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    Tws().Manager().PointerPlaceable = c.Placeable;
    TBoardHighlight* circle = Form->IRQ;
    Tws().MovePointer(BoardBeside(circle, -60));
    Tws().MovePointer(TTestWindowSystem::Centre(circle));
    Tws().Advance(50);
    TPopupForm* popup = PopupOf(circle);
    ASSERT_TRUE(PopupShown(circle));
    const TPoint caption = OnPanel(popup, popup->Width() / 2, panel::kEdge + 9);
    const TPoint inside = OnPanel(popup, 8, popup->Height() / 2);
    Tws().MovePointer(inside);
    Tws().MovePointer(caption);
    Tws().Advance(300);
    ASSERT_TRUE(PopupShown(circle)) << "closed on the way in";
    EXPECT_TRUE(popup->CloseOnLeave());
    EXPECT_TRUE(Entry({"Settings", "IRQ Level"})->Checked());
    Tws().MovePointer({caption.X + c.Leave.X, caption.Y + c.Leave.Y});
    Tws().Advance(300);
    EXPECT_FALSE(PopupShown(circle)) << "left for the board, the popup stayed";
    EXPECT_FALSE(Entry({"Settings", "IRQ Level"})->Checked());
  }
}

// The close box, Done and Escape close the popup; afterwards the pointer
// over the board and where the popup was, and time, leave it closed; its
// circle and its menu entry bring it back.
TEST_F(Panels, EachWayOfClosingClosesAndOnlyTheWaysToOpenItOpenIt) {
  PutAwayHelp();
  enum class How { CloseBox, Done, Escape };
  enum class Back { Circle, Menu };
  struct Case {
    const char* Name;
    How Close;
    Back Open;
  } cases[] = {
      {"close box, then the circle", How::CloseBox, Back::Circle},
      {"Done, then the menu", How::Done, Back::Menu},
      {"Escape, then the circle", How::Escape, Back::Circle},
  };
  TBoardHighlight* circle = Form->IRQ;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    Tws().MovePointer(BoardBeside(circle, -60));
    TPopupForm* popup = OpenFromMenu("IRQ Level", circle);
    ASSERT_TRUE(PopupShown(circle));
    const TRect where = Tws().WindowOuter(popup);
    switch (c.Close) {
      case How::CloseBox: {
        const TRect box = panel::CloseBox(popup->Width());
        Tws().JumpPointer(OnPanel(popup, box.Left + 3, box.Top + 3));
        Tws().Click();
        break;
      }
      case How::Done:
        Tws().JumpPointer(TTestWindowSystem::Centre(dynamic_cast<TButton*>(popup->FindComponent("DoneButton"))));
        Tws().Click();
        break;
      case How::Escape: Tws().Key(27); break;
    }
    Tws().Advance(50);
    ASSERT_FALSE(PopupShown(circle));
    Tws().MovePointer({(where.Left + where.Right) / 2, (where.Top + where.Bottom) / 2});
    Tws().Click();
    Tws().MovePointer(BoardBeside(circle, -60));
    Tws().Advance(2000);
    EXPECT_FALSE(PopupShown(circle)) << "came back by itself";
    if (c.Open == Back::Circle)
      Tws().MovePointer(TTestWindowSystem::Centre(circle));
    else
      Entry({"Settings", "IRQ Level"})->Click();
    Tws().Advance(50);
    EXPECT_TRUE(PopupShown(circle));
    Tws().Key(27);
    Tws().Advance(50);
  }
}

// The keyboard entering and leaving a panel activates and deactivates it as
// it would a window: the group's looks follow, and the main window's form
// takes the activation back.
TEST_F(Panels, TheKeyboardEnteringOrLeavingAPanelActivatesOrDeactivatesIt) {
  PutAwayHelp();
  TPopupForm* popup = OpenFromMenu("IRQ Level", Form->IRQ);
  ASSERT_NE(popup, nullptr);
  EXPECT_TRUE(popup->Active());
  EXPECT_FALSE(Form->Active());
  EXPECT_TRUE(Form->IRQ->PopupActive());
  EXPECT_EQ(Tws().FocusedControl(), Form->IRQBox);
  // A click on the bare board: the main window has the keyboard.
  Tws().JumpPointer(InMain(5, Form->ClientHeight() - 5));
  Tws().Click();
  EXPECT_TRUE(Form->Active());
  EXPECT_FALSE(popup->Active());
  EXPECT_FALSE(Form->IRQ->PopupActive());
  EXPECT_TRUE(PopupShown(Form->IRQ)) << "a pinned popup closed";
  // A press on its caption brings it back, with the keyboard where it was.
  Tws().JumpPointer(OnCaption(popup));
  Tws().Click();
  EXPECT_TRUE(popup->Active());
  EXPECT_TRUE(Form->IRQ->PopupActive());
  EXPECT_EQ(Tws().FocusedControl(), Form->IRQBox);
}

// Every option from the Settings menu by the keyboard alone: its entry, Tab
// to Next and Enter, round every option; Escape puts the last one away.
TEST_F(Panels, TheKeyboardAloneWalksEveryOptionFromTheSettingsMenu) {
  PutAwayHelp();
  TMenuItem* settings = Entry({"Settings"});
  ASSERT_NE(settings, nullptr);
  ASSERT_GE(settings->Count(), 3);
  std::vector<std::string> expected, seen;
  for (int i = 0; i < settings->Count(); ++i) {
    std::string plain;
    for (char ch : settings->Items(i)->Caption())
      if (ch != '&') plain += ch;
    expected.push_back(plain);
  }
  settings->Items(0)->Click();
  Tws().Advance(50);
  for (size_t i = 0; i < expected.size(); ++i) {
    TCustomForm* form = Tws().FocusedForm();
    ASSERT_NE(form, nullptr);
    ASSERT_EQ(form->Host(), Form);
    seen.push_back(form->Caption());
    TWinControl* next = dynamic_cast<TWinControl*>(form->FindComponent("NextButton"));
    ASSERT_NE(next, nullptr);
    for (int tabs = 0; tabs < 10 && Tws().FocusedControl() != next; ++tabs) Tws().Key(9);
    ASSERT_EQ(Tws().FocusedControl(), next) << "Tab never reached Next";
    if (i + 1 < expected.size()) {
      Tws().Key(13);
      Tws().Advance(50);
      EXPECT_FALSE(form->Visible()) << "Next left the option before open";
    }
  }
  EXPECT_EQ(seen, expected);
  TCustomForm* last = Tws().FocusedForm();
  Tws().Key(27);
  Tws().Advance(50);
  EXPECT_FALSE(last->Visible());
  EXPECT_TRUE(Form->Active());
}

// Where the window system places windows, nothing is a panel.
TEST_F(CoreMain, WhereTheSystemPlacesWindowsEveryFormHasAWindowOfItsOwn) {
  PutAwayHelp();
  Entry({"Settings", "IRQ Level"})->Click();
  Tws().Advance(50);
  TPopupForm* popup = PopupOf(Form->IRQ);
  ASSERT_NE(popup, nullptr);
  EXPECT_EQ(popup->Host(), nullptr);
  EXPECT_EQ(popup->ScreenBoundsRect(), popup->BoundsRect());
  EXPECT_EQ(Form->SetSup->HelpForm()->Host(), nullptr);
}

}  // namespace
