// The highlight circles: the ring's pixels, the looks built from the picture
// under each circle, and the linked groups driven through the real pointer path.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "BoardHighlight.h"
#include "BoardImage.h"
#include "ExtCtrls.h"
#include "Forms.h"
#include "InputSim.h"

namespace {

// Counts the board's paints. It declares no class name of its own, so the
// circles still take it for exactly a board image.
class TCountingBoard : public TBoardImage {
 public:
  using TBoardImage::TBoardImage;
  int Paints = 0;

 protected:
  void Paint() override {
    ++Paints;
    TBoardImage::Paint();
  }
};

// A board of another class name: its circles have no group.
class TFancyBoard : public TBoardImage {
  VCL_CLASS(TFancyBoard)
 public:
  using TBoardImage::TBoardImage;
};

// Same behaviour, other name: never a member of a group.
class TFancyHighlight : public TBoardHighlight {
  VCL_CLASS(TFancyHighlight)
 public:
  using TBoardHighlight::TBoardHighlight;
};

// Runs a test's code when a member of its group hands it the entry. It
// declares no class name of its own, so it is still a member.
class THookedHighlight : public TBoardHighlight {
 public:
  using TBoardHighlight::TBoardHighlight;
  std::function<void()> OnLinkedEnter;
  void WndProc(TMessage& Message) override {
    if (Message.Msg == CM_MOUSEENTER && Message.WParam == 1 && OnLinkedEnter) OnLinkedEnter();
    TBoardHighlight::WndProc(Message);
  }
};

std::unique_ptr<TBitmap> Filled(int W, int H, uint32_t Pixel) {
  auto b = std::make_unique<TBitmap>();
  b->SetSize(W, H);
  for (int y = 0; y < H; ++y)
    for (int x = 0; x < W; ++x) b->ScanLine(y)[x] = Pixel;
  return b;
}

// Every pixel different, so that a look shows where it was taken from.
std::unique_ptr<TBitmap> Patterned(int W, int H) {
  auto b = std::make_unique<TBitmap>();
  b->SetSize(W, H);
  for (int y = 0; y < H; ++y)
    for (int x = 0; x < W; ++x) b->ScanLine(y)[x] = static_cast<uint32_t>((x * 7) << 16 | (y * 5) << 8 | (x + y));
  return b;
}

std::unique_ptr<TBitmap> Crop(const TBitmap& Src, const TRect& R) {
  auto b = std::make_unique<TBitmap>();
  b->SetSize(R.Width(), R.Height());
  for (int y = 0; y < R.Height(); ++y)
    for (int x = 0; x < R.Width(); ++x) b->ScanLine(y)[x] = Src.Pixel(R.Left + x, R.Top + y);
  return b;
}

::testing::AssertionResult SamePixels(const TBitmap& A, const TBitmap& B) {
  if (A.Width() != B.Width() || A.Height() != B.Height())
    return ::testing::AssertionFailure() << "size " << A.Width() << "x" << A.Height() << " against " << B.Width() << "x"
                                         << B.Height();
  for (int y = 0; y < A.Height(); ++y)
    for (int x = 0; x < A.Width(); ++x)
      if ((A.Pixel(x, y) & 0xFFFFFF) != (B.Pixel(x, y) & 0xFFFFFF))
        return ::testing::AssertionFailure() << "(" << x << "," << y << ") is " << IntToHex(A.Pixel(x, y) & 0xFFFFFF, 6)
                                             << ", expected " << IntToHex(B.Pixel(x, y) & 0xFFFFFF, 6);
  return ::testing::AssertionSuccess();
}

TBoardHighlight* AddHighlight(TWinControl* Parent, const TRect& R, const std::string& Title,
                              THighlightType Type = htSettings) {
  auto* h = new TBoardHighlight(Parent);
  h->SetTitle(Title);
  h->SetHighlightType(Type);
  h->SetBoundsRect(R);
  h->SetParent(Parent);
  return h;
}

}  // namespace

TEST(RenderRing, WorkedPixels) {
  struct Case {
    const char* What;
    float Strength;
    bool WhiteCore;
    uint32_t Base;
    int X, Y;
    uint32_t Expected;  // 0xXXRRGGBB
  } cases[] = {
      // Inner disc, plain strength 0.5: 128 x 0.92 + 255 x 0.08 in red and green, 128 x 0.92 in blue.
      {"centre, plain", 0.5f, false, 0x00808080, 32, 32, 0x008A8A76},
      // The spare byte is the picture's, not the ring's.
      {"centre keeps the spare byte", 0.5f, false, 0x7F808080, 32, 32, 0x7F8A8A76},
      {"corner is outside the ellipse", 0.5f, false, 0x00808080, 0, 0, 0x00808080},
      {"far corner", 1.0f, true, 0x00808080, 64, 64, 0x00808080},
      // U = 0.875, V = 0: the ring's mid-line turns white whatever lies under it.
      {"mid-line, bright", 1.0f, true, 0x12345678, 60, 32, 0x00FFFFFF},
      {"mid-line, bright, black under it", 1.0f, true, 0x00000000, 60, 32, 0x00FFFFFF},
      // The same point without the white core is the full ring colour.
      {"mid-line, full strength", 1.0f, false, 0x00808080, 60, 32, 0x00FFFF00},
  };
  for (const auto& c : cases) {
    auto bitmap = Filled(65, 65, c.Base);
    TBoardHighlight::RenderRing(*bitmap, 64, 64, c.Strength, 0x00FFFF, c.WhiteCore);
    EXPECT_EQ(IntToHex(bitmap->Pixel(c.X, c.Y), 8), IntToHex(c.Expected, 8)) << c.What;
  }
}

TEST(RenderRing, RingIsSymmetricAndStaysInsideItsEllipse) {
  auto bitmap = Filled(65, 41, 0x00404040);
  TBoardHighlight::RenderRing(*bitmap, 64, 40, 0.75f, 0x0000FF, false);
  for (int y = 0; y < 41; ++y)
    for (int x = 0; x < 65; ++x) {
      ASSERT_EQ(bitmap->Pixel(x, y), bitmap->Pixel(64 - x, y)) << x << "," << y;
      ASSERT_EQ(bitmap->Pixel(x, y), bitmap->Pixel(x, 40 - y)) << x << "," << y;
    }
  EXPECT_EQ(bitmap->Pixel(0, 0), 0x00404040u);
  EXPECT_EQ(bitmap->Pixel(0, 20), 0x00404040u);  // U = -1: on the ellipse, not inside it
  EXPECT_NE(bitmap->Pixel(1, 20), 0x00404040u);
}

TEST(RenderRing, DegenerateSizesLeaveThePictureAlone) {
  const std::pair<int, int> sizes[] = {{1, 40}, {40, 1}, {1, 1}, {0, 0}};
  for (auto [w, h] : sizes) {
    auto bitmap = Filled(std::max(w, 1), std::max(h, 1), 0x00102030);
    TBoardHighlight::RenderRing(*bitmap, w - 1, h - 1, 1.0f, 0x00FFFF, true);
    for (int y = 0; y < bitmap->Height(); ++y)
      for (int x = 0; x < bitmap->Width(); ++x) ASSERT_EQ(bitmap->Pixel(x, y), 0x00102030u) << w << "x" << h;
  }
  // An ellipse larger than the bitmap touches only the bitmap's own pixels.
  auto small = Filled(33, 20, 0x00808080);
  TBoardHighlight::RenderRing(*small, 64, 64, 0.5f, 0x00FFFF, false);
  EXPECT_EQ(small->Pixel(32, 19) & 0xFFFFFF, 0x8A8A76u);  // the big ellipse's inner disc
  EXPECT_EQ(small->Pixel(0, 0), 0x00808080u);
}

TEST(BoardHighlight, DefaultsAndTypeTable) {
  TBoardHighlight h(nullptr);
  EXPECT_EQ(h.Width(), 65);
  EXPECT_EQ(h.Height(), 65);
  EXPECT_TRUE(h.CreatePopup());
  EXPECT_EQ(h.HighlightType(), htSettings);
  EXPECT_EQ(h.RadioPanel(), nullptr);
  EXPECT_EQ(h.Title(), "");
  EXPECT_FALSE(h.Entered() || h.Pinned() || h.PopupActive() || h.Prepared());
  struct Case {
    THighlightType Type;
    TColor Ring;
    float Plain, Lit, Bright;
  } cases[] = {{htOptions, 0xFF0000, 0.25f, 0.5f, 1.0f},
               {htCalibration, 0x0000FF, 0.5f, 0.75f, 1.0f},
               {htSettings, 0x00FFFF, 0.5f, 0.75f, 1.0f}};
  for (const auto& c : cases) {
    h.SetHighlightType(c.Type);
    EXPECT_EQ(h.RingColor(), c.Ring) << int(c.Type);
    EXPECT_EQ(h.PlainStrength(), c.Plain);
    EXPECT_EQ(h.LitStrength(), c.Lit);
    EXPECT_EQ(h.BrightStrength(), c.Bright);
  }
}

TEST(BoardHighlight, TitleGivesPlainTitleAndIdentifier) {
  struct Case {
    std::string Title, Plain, Ident;
  } cases[] = {
      {"&Base Address", "Base Address", "BaseAddress"},
      {"&IRQ Level", "IRQ Level", "IRQLevel"},
      {"&Load", "Load", "Load"},
      {"Already_an_Ident9", "Already_an_Ident9", "Already_an_Ident9"},
      {"", "", ""},
      {"12&_x 9", "12_x 9", "_x9"},
      {"3D && more", "3D  more", "Dmore"},
      {"&&\xC3\x9Cn\xC3\xAF 2", "\xC3\x9Cn\xC3\xAF 2", "n2"},  // bytes of 128 and above are no letters
      {"&- 42 -", "- 42 -", ""},
  };
  TBoardHighlight h(nullptr);
  for (const auto& c : cases) {
    h.SetTitle(c.Title);
    EXPECT_EQ(h.PlainTitle(), c.Plain) << c.Title;
    EXPECT_EQ(h.TitleIdent(), c.Ident) << c.Title;
    EXPECT_EQ(TBoardHighlight::StripAmpersands(c.Title), c.Plain);
    EXPECT_EQ(TBoardHighlight::MakeIdent(c.Title), c.Ident);
  }
}

// A shown window with a board image whose picture is patterned, and circles on it:
//   A1 A2 A3 A4  "&Base Address", settings: one group
//   X            "&IRQ Level"
//   T            "&Base Address" but of another type
//   F            "&Base Address", settings, but of a derived class
class HighlightGroup : public ::testing::Test {
 protected:
  void SetUp() override {
    Form = std::make_unique<TForm>(nullptr);
    // The window first: a form sized before its window exists takes the window's size when shown.
    Form->HandleNeeded();
    Form->SetBounds(0, 0, 400, 300);
    Board = new TCountingBoard(Form.get());
    Board->SetCenterOnForm(false);
    Board->SetParent(Form.get());
    Board->SetLeft(8);
    Board->SetTop(8);
    Picture = Patterned(220, 160);
    Board->Picture()->SetGraphic(Picture.get());
    A1 = AddHighlight(Board, Bounds(10, 10, 48, 23), "&Base Address");
    X = AddHighlight(Board, Bounds(80, 10, 60, 84), "&IRQ Level");
    A2 = AddHighlight(Board, Bounds(10, 40, 48, 23), "&Base Address");
    A3 = AddHighlight(Board, Bounds(10, 70, 48, 23), "&Base Address");
    T = AddHighlight(Board, Bounds(150, 10, 30, 30), "&Base Address", htOptions);
    A4 = AddHighlight(Board, Bounds(10, 100, 48, 23), "&Base Address");
    F = new TFancyHighlight(Form.get());
    F->SetTitle("&Base Address");
    F->SetBoundsRect(Bounds(150, 50, 30, 30));
    F->SetParent(Board);
    // The looks and the group are under test here, without the popups that
    // entering would open (they have tests of their own).
    for (TBoardHighlight* h : {A1, A2, A3, A4, X, T, F}) h->SetCreatePopup(false);
    // The pointer may still stand where an earlier test left it: away from the circles.
    sim::MoveTo(Form.get(), 395, 295);
    Form->Show();
    sim::Process(50);
    sim::PaintNow(Board);
    for (TBoardHighlight* h : {A1, A2, A3, A4, X, T, F}) ASSERT_FALSE(h->Entered());
  }
  void TearDown() override { Form.reset(); }

  // Circles and the look each should show.
  using TLooks = std::vector<std::pair<TBoardHighlight*, const TBitmap*>>;
  // Whether the screen comes to show every circle in its look before a
  // deadline. It reads what the board's window flushed through the paint
  // path and repaints nothing itself, so a change that requests no repaint
  // never shows.
  ::testing::AssertionResult ScreenShows(const TLooks& Looks) {
    ::testing::AssertionResult last = ::testing::AssertionSuccess();
    sim::ProcessUntil(
        [&] {
          const auto screen = sim::ScreenShot(Board);
          for (const auto& [h, look] : Looks) {
            last = SamePixels(*Crop(*screen, h->BoundsRect()), *look);
            if (!last) {
              last << " on the screen, in " << h->Title() << " at " << h->Left() << "," << h->Top();
              return false;
            }
          }
          return true;
        },
        3000);
    return last;
  }
  void MoveOnto(TControl* C) { sim::MoveTo(Board, C->Left() + C->Width() / 2, C->Top() + C->Height() / 2); }
  std::vector<TBoardHighlight*> Group() const { return {A1, A2, A3, A4}; }
  std::vector<TBoardHighlight*> Others() const { return {X, T, F}; }

  std::unique_ptr<TForm> Form;
  TCountingBoard* Board = nullptr;
  std::unique_ptr<TBitmap> Picture;
  TBoardHighlight *A1, *A2, *A3, *A4, *X, *T, *F;
};

TEST_F(HighlightGroup, FirstPaintBuildsTheLooksFromThePictureUnderEachCircle) {
  for (TBoardHighlight* h : {A1, A2, A3, A4, X, T, F}) {
    ASSERT_TRUE(h->Prepared()) << h->Name();
    const auto under = Crop(*Picture, h->BoundsRect());
    struct Look {
      const TBitmap& Built;
      float Strength;
      bool WhiteCore;
    } looks[] = {{h->PlainLook(), h->PlainStrength(), false},
                 {h->LitLook(), h->LitStrength(), false},
                 {h->BrightLook(), h->BrightStrength(), true}};
    for (const auto& l : looks) {
      auto expected = Crop(*under, Rect(0, 0, under->Width(), under->Height()));
      TBoardHighlight::RenderRing(*expected, h->Width() - 1, h->Height() - 1, l.Strength, h->RingColor(), l.WhiteCore);
      EXPECT_TRUE(SamePixels(l.Built, *expected)) << h->Title() << " type " << int(h->HighlightType());
    }
  }
  EXPECT_TRUE(ScreenShows({{A1, &A1->PlainLook()},
                           {A2, &A2->PlainLook()},
                           {A3, &A3->PlainLook()},
                           {A4, &A4->PlainLook()},
                           {X, &X->PlainLook()},
                           {T, &T->PlainLook()},
                           {F, &F->PlainLook()}}));
  EXPECT_FALSE(SamePixels(A1->PlainLook(), A1->LitLook()));
  EXPECT_FALSE(SamePixels(A1->LitLook(), A1->BrightLook()));
}

TEST_F(HighlightGroup, OneEnterLightsTheWholeGroupAndASecondChangesNothing) {
  MoveOnto(A3);
  TLooks shown;
  for (TBoardHighlight* h : Group()) {
    EXPECT_TRUE(h->Entered()) << h->Name();
    shown.emplace_back(h, &h->LitLook());
  }
  for (TBoardHighlight* h : Others()) {
    EXPECT_FALSE(h->Entered()) << h->Title() << " " << int(h->HighlightType()) << " " << h->ClassName();
    shown.emplace_back(h, &h->PlainLook());
  }
  EXPECT_TRUE(ScreenShows(shown));
  // Entered already: nothing spreads, nothing repaints.
  sim::Process(20);
  Board->Paints = 0;
  A1->Perform(CM_MOUSEENTER, 0, 0);
  sim::Process(20);
  EXPECT_EQ(Board->Paints, 0);
  // Leaving without a popup keeps the lit look; entering another group lights it alone.
  MoveOnto(X);
  EXPECT_TRUE(X->Entered());
  for (TBoardHighlight* h : Group()) EXPECT_TRUE(h->Entered());
  EXPECT_FALSE(T->Entered());
}

TEST_F(HighlightGroup, ALinkedNotificationActsButDoesNotSpread) {
  A2->Perform(CM_MOUSEENTER, 1, 0);
  EXPECT_TRUE(A2->Entered());
  for (TBoardHighlight* h : {A1, A3, A4}) EXPECT_FALSE(h->Entered());
  A1->Perform(CM_MOUSEENTER, 0, 0);
  for (TBoardHighlight* h : Group()) EXPECT_TRUE(h->Entered());
  TLooks lit, plain;
  for (TBoardHighlight* h : Group()) {
    lit.emplace_back(h, &h->LitLook());
    plain.emplace_back(h, &h->PlainLook());
  }
  ASSERT_TRUE(ScreenShows(lit));
  for (TBoardHighlight* h : Group()) h->ClearEntered();
  EXPECT_TRUE(ScreenShows(plain));
}

TEST_F(HighlightGroup, ASpreadEndsWhereAMemberDestroysTheCircleThatSpreadIt) {
  auto* hooked = new THookedHighlight(Form.get());
  hooked->SetTitle("&Base Address");
  hooked->SetCreatePopup(false);
  hooked->SetBoundsRect(Bounds(150, 100, 30, 30));
  hooked->SetParent(Board);
  A3->BringToFront();
  A4->BringToFront();
  // Child order: A1 X A2 T F hooked A3 A4.
  hooked->OnLinkedEnter = [&] {
    delete A1;
    A1 = nullptr;
  };
  A1->Perform(CM_MOUSEENTER, 0, 0);
  EXPECT_TRUE(A2->Entered());
  EXPECT_TRUE(hooked->Entered());
  // The group was the gone circle's: the walk stops rather than go on for it.
  EXPECT_FALSE(A3->Entered());
  EXPECT_FALSE(A4->Entered());
}

TEST_F(HighlightGroup, OnlyACircleOnExactlyABoardImageHasAGroup) {
  auto* panel = new TPanel(Form.get());
  auto* fancy = new TFancyBoard(Form.get());
  for (TWinControl* parent : std::initializer_list<TWinControl*>{panel, fancy}) {
    parent->SetParent(Form.get());
    parent->SetBounds(250, 10, 100, 100);
    auto* p1 = AddHighlight(parent, Bounds(0, 0, 30, 30), "&Base Address");
    auto* p2 = AddHighlight(parent, Bounds(40, 0, 30, 30), "&Base Address");
    p1->Perform(CM_MOUSEENTER, 0, 0);
    EXPECT_TRUE(p1->Entered()) << parent->ClassName();
    EXPECT_FALSE(p2->Entered()) << parent->ClassName();
    p2->SetPopupActive(true, true);
    EXPECT_FALSE(p1->PopupActive()) << parent->ClassName();
  }
  for (TBoardHighlight* h : Group()) EXPECT_FALSE(h->Entered());
}

TEST_F(HighlightGroup, ClickRaisesOnClickOnceAndPinsNothingWithoutAPopup) {
  int clicks = 0;
  A2->SetOnClick(TNotifyEvent(nullptr, [&](TObject* Sender) {
    EXPECT_EQ(Sender, A2);
    ++clicks;
  }));
  MoveOnto(A2);
  sim::ClickAt(Board, A2->Left() + 5, A2->Top() + 5);
  EXPECT_EQ(clicks, 1);
  for (TBoardHighlight* h : Group()) {
    EXPECT_TRUE(h->Entered());
    EXPECT_FALSE(h->Pinned());
  }
}

TEST_F(HighlightGroup, TourEntersClicksAndLeavesFirstAndItsGroup) {
  int clicks = 0;
  A4->SetOnClick(TNotifyEvent(nullptr, [&](TObject*) { ++clicks; }));
  Board->SetFirst(A4);
  Board->Perform(WM_STARTTOUR, 0, 0);
  EXPECT_EQ(clicks, 1);
  for (TBoardHighlight* h : Group()) EXPECT_TRUE(h->Entered());
  EXPECT_FALSE(X->Entered());
}

TEST_F(HighlightGroup, PopupActivationBringsEachMemberToTheFrontOnce) {
  // Child order: A1 X A2 A3 T A4 F. Activation from A2: A2 goes to the end
  // first, then the walk meets A1, A3 and A4, each moving to the end as well.
  A2->SetPopupActive(true, true);
  std::vector<TControl*> order;
  for (int i = 0; i < Board->ControlCount(); ++i) order.push_back(Board->Controls(i));
  EXPECT_EQ(order, (std::vector<TControl*>{X, T, F, A2, A1, A3, A4}));
  for (TBoardHighlight* h : Group()) EXPECT_TRUE(h->PopupActive()) << h->Name();
  for (TBoardHighlight* h : Others()) EXPECT_FALSE(h->PopupActive());
  // Entered and active: bright; active alone: lit.
  A1->Perform(CM_MOUSEENTER, 1, 0);
  EXPECT_TRUE(ScreenShows({{A1, &A1->BrightLook()}, {A3, &A3->LitLook()}}));
  A3->SetPopupActive(false, true);
  for (TBoardHighlight* h : Group()) EXPECT_FALSE(h->PopupActive());
  // Without Propagate only the circle itself changes.
  A4->SetPopupActive(true, false);
  EXPECT_FALSE(A1->PopupActive());
}

TEST_F(HighlightGroup, LooksFollowAChangeOfTypeSizeOrPlaceButNotOfThePicture) {
  const auto plain = Crop(A1->PlainLook(), Rect(0, 0, 48, 23));
  // Another picture under the circle: the looks built at the first paint stay.
  auto grey = Filled(220, 160, 0x00808080);
  Board->Picture()->SetGraphic(grey.get());
  sim::PaintNow(Board);
  EXPECT_TRUE(SamePixels(A1->PlainLook(), *plain));

  A1->SetHighlightType(htCalibration);
  sim::PaintNow(Board);
  EXPECT_EQ(A1->PlainLook().Pixel(24, 11) & 0xFFFFFF, 0x8A7676u);  // red ring over grey

  A1->SetBounds(150, 90, 65, 65);
  sim::PaintNow(Board);
  EXPECT_EQ(A1->PlainLook().Width(), 65);
  EXPECT_EQ(A1->PlainLook().Pixel(32, 32) & 0xFFFFFF, 0x8A7676u);
  EXPECT_TRUE(ScreenShows({{A1, &A1->PlainLook()}}));
}

TEST_F(HighlightGroup, OnePixelCirclesShowThePictureUnchanged) {
  auto* thin = AddHighlight(Board, Bounds(190, 100, 1, 30), "&Thin");
  auto* flat = AddHighlight(Board, Bounds(150, 140, 40, 1), "&Flat");
  sim::PaintNow(Board);
  const auto thinUnder = Crop(*Picture, thin->BoundsRect()), flatUnder = Crop(*Picture, flat->BoundsRect());
  EXPECT_TRUE(thin->Prepared());
  EXPECT_TRUE(flat->Prepared());
  EXPECT_TRUE(ScreenShows({{thin, thinUnder.get()}, {flat, flatUnder.get()}}));
  MoveOnto(thin);
  EXPECT_TRUE(thin->Entered());
}
