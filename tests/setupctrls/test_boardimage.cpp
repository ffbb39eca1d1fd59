// The board image: centring, the recorded layout place, the picture's
// placement and opacity, and the tour message.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "BoardHighlight.h"
#include "BoardImage.h"
#include "Forms.h"

namespace {

// Counts repaint requests, so that equal writes can be seen to do nothing.
class TCountingBoard : public TBoardImage {
 public:
  using TBoardImage::TBoardImage;
  // Counts before forwarding, so the board still behaves as usual. The property setters reach this
  // override because the call is virtual.
  void Invalidate() override {
    ++Invalidates;
    TBoardImage::Invalidate();
  }
  int Invalidates = 0;
};

// A first highlight that records what the tour delivers.
class TTourProbe : public TBoardHighlight {
  // Gives the probe a class name of its own, unlike the counting board above.
  VCL_CLASS(TTourProbe)
 public:
  using TBoardHighlight::TBoardHighlight;
  // Logs before the base class acts, so the log keeps the order of delivery. WParam is logged as
  // well because it tells a direct entry (0) from one handed on by a linked circle (1).
  void WndProc(TMessage& M) override {
    if (M.Msg == CM_MOUSEENTER) Log.push_back("enter " + std::to_string(M.WParam));
    if (M.Msg == CM_MOUSELEAVE) Log.push_back("leave " + std::to_string(M.WParam));
    TBoardHighlight::WndProc(M);
  }
  void Click() override {
    Log.push_back("click");
    TBoardHighlight::Click();
  }
  std::vector<std::string> Log;
};

// A bitmap whose pixel (x, y) encodes its coordinates.
std::unique_ptr<TBitmap> Numbered(int W, int H) {
  auto b = std::make_unique<TBitmap>();
  b->SetSize(W, H);
  // Pixel (3, 2) becomes 0x0302. The values stay distinct only up to a height of 256, since y then
  // fills the low byte; the test that compares pixels uses 10 x 10.
  for (int y = 0; y < H; ++y)
    for (int x = 0; x < W; ++x) b->ScanLine(y)[x] = static_cast<uint32_t>(x << 8 | y);
  return b;
}

// Runs one paint into a throwaway bitmap, so no window has to be shown. Tests call it for the side
// effects of painting: recording the layout place and centring.
void Paint(TBoardImage& Board) {
  TBitmap backing;
  backing.SetSize(Board.Width(), Board.Height());
  Board.PaintWindow(backing);
}

}  // namespace

TEST(BoardImage, ConstructionDefaults) {
  TBoardImage board(nullptr);
  EXPECT_EQ(board.Width(), 105);
  EXPECT_EQ(board.Height(), 105);
  EXPECT_DOUBLE_EQ(board.AspectRatio(), 1.0);
  EXPECT_TRUE(board.AutoSize());
  EXPECT_TRUE(board.Scale());
  EXPECT_TRUE(board.CenterOnForm());
  EXPECT_FALSE(board.Stretch());
  EXPECT_FALSE(board.Center());
  EXPECT_FALSE(board.Transparent());
  EXPECT_EQ(board.Menu(), nullptr);
  EXPECT_EQ(board.First(), nullptr);
  EXPECT_EQ(board.Picture()->Graphic(), nullptr);
}

TEST(BoardImage, FirstPaintRecordsTheLayoutPlaceThenCentresOnTheParentsOuterSize) {
  // Each place is half the difference of the sizes, with the board at 600 x 362: (1032 - 600) / 2
  // = 216 and (748 - 362) / 2 = 193. Integer division drops the fraction toward zero, so (597 -
  // 600) / 2 gives -1, not -2.
  struct Case {
    int ParentW, ParentH, Left, Top;
  } cases[] = {
      {1032, 748, 216, 193},
      {1031, 748, 215, 193},  // odd difference: truncated
      {597, 361, -1, 0},      // narrower than the panel: toward zero
      {599, 360, 0, -1},
  };
  for (const auto& c : cases) {
    TCustomPanel parent(nullptr);
    parent.SetBounds(0, 0, c.ParentW, c.ParentH);
    // A new board for each case, because only the first paint records the place. The parent owns
    // it and frees it at the end of the pass.
    auto* board = new TBoardImage(&parent);
    board->SetParent(&parent);
    board->SetAutoSize(false);
    board->SetBounds(166, 122, 600, 362);
    Paint(*board);
    // The place set by SetBounds, taken before centring overwrote Left and Top.
    EXPECT_EQ(board->LayoutLeft, 166);
    EXPECT_EQ(board->LayoutTop, 122);
    EXPECT_EQ(board->Left(), c.Left) << c.ParentW;
    EXPECT_EQ(board->Top(), c.Top) << c.ParentH;
  }
}

TEST(BoardImage, LaterPaintsRecentreButKeepTheRecordedPlace) {
  TCustomPanel parent(nullptr);
  parent.SetBounds(0, 0, 1032, 748);
  auto* board = new TBoardImage(&parent);
  board->SetParent(&parent);
  board->SetAutoSize(false);
  board->SetBounds(166, 122, 600, 362);
  Paint(*board);
  parent.SetBounds(0, 0, 1280, 1024);
  EXPECT_EQ(board->Left(), 216);  // only a paint centres
  Paint(*board);
  // (1280 - 600) / 2 = 340 and (1024 - 362) / 2 = 331. The recorded place must stay 166, 122 and
  // not become 216, 193, where this paint found the board.
  EXPECT_EQ(board->Left(), 340);
  EXPECT_EQ(board->Top(), 331);
  EXPECT_EQ(board->LayoutLeft, 166);
  EXPECT_EQ(board->LayoutTop, 122);
  board->SetCenterOnForm(false);
  parent.SetBounds(0, 0, 800, 600);
  Paint(*board);
  // Centring in the 800 wide parent would have given 100.
  EXPECT_EQ(board->Left(), 340);
}

TEST(BoardImage, PictureSetsTheAspectRatioAndAutoSize) {
  TBoardImage board(nullptr);
  auto picture = Numbered(600, 362);
  board.Picture()->SetGraphic(picture.get());
  // The ratio is height over width.
  EXPECT_NEAR(board.AspectRatio(), 362.0 / 600.0, 1e-12);
  EXPECT_EQ(board.Width(), 600);  // AutoSize is on by default
  EXPECT_EQ(board.Height(), 362);
  board.Picture()->SetGraphic(nullptr);
  EXPECT_NEAR(board.AspectRatio(), 362.0 / 600.0, 1e-12);  // an empty picture changes nothing
  // Start values other than 0 show that the query really wrote its result.
  int w = 5, h = 5;
  ASSERT_TRUE(board.CanAutoSize(w, h));
  EXPECT_EQ(w, 0);  // an empty picture proposes 0
  EXPECT_EQ(h, 0);
}

TEST(BoardImage, AutoSizeQueryFollowsTheAlignment) {
  TBoardImage board(nullptr);
  auto picture = Numbered(40, 30);
  board.SetAutoSize(false);
  board.Picture()->SetGraphic(picture.get());
  // Alignment to a side fixes one dimension, which the query leaves as passed in: alLeft takes the
  // picture's width of 40 and keeps the height of 7. alClient fixes both.
  struct Case {
    TAlign Align;
    int W, H;
  } cases[] = {{alNone, 40, 30}, {alLeft, 40, 7},   {alRight, 40, 7},
               {alTop, 9, 30},   {alBottom, 9, 30}, {alClient, 9, 7}};
  for (const auto& c : cases) {
    board.SetAlign(c.Align);
    int w = 9, h = 7;
    EXPECT_TRUE(board.CanAutoSize(w, h));
    EXPECT_EQ(w, c.W) << int(c.Align);
    EXPECT_EQ(h, c.H) << int(c.Align);
  }
}

TEST(BoardImage, EqualWritesRepaintNothing) {
  TCountingBoard board(nullptr);
  auto picture = Numbered(20, 10);
  board.Picture()->SetGraphic(picture.get());
  using Setter = void (TBoardImage::*)(bool);
  using Getter = bool (TBoardImage::*)() const;
  // Getter and setter are paired so that the loop can write back the current value, whatever the
  // default: Scale starts true, the others false.
  const std::pair<Getter, Setter> properties[] = {{&TBoardImage::Stretch, &TBoardImage::SetStretch},
                                                  {&TBoardImage::Center, &TBoardImage::SetCenter},
                                                  {&TBoardImage::Scale, &TBoardImage::SetScale},
                                                  {&TBoardImage::Transparent, &TBoardImage::SetTransparent}};
  for (auto [get, set] : properties) {
    board.Invalidates = 0;
    (board.*set)((board.*get)());
    EXPECT_EQ(board.Invalidates, 0);
    (board.*set)(!(board.*get)());
    // Only some repaint request is required; how many a change makes is left open.
    EXPECT_GT(board.Invalidates, 0);
  }
}

TEST(BoardImage, OpaqueOnlyWhenAnOpaquePictureCoversThePanel) {
  struct Case {
    int PictureW, PictureH;
    bool Stretch, Transparent, Opaque;
  } cases[] = {
      {50, 40, false, false, false},  // smaller, unstretched
      {50, 40, true, false, true},    // stretched over the panel
      {100, 80, false, false, true},  // as large as the panel
      {100, 80, false, true, false},  // see-through
      {100, 79, false, false, false},
  };
  for (const auto& c : cases) {
    TBoardImage board(nullptr);
    board.SetAutoSize(false);
    board.SetBounds(0, 0, 100, 80);
    // Both modes are set before the picture arrives, so assigning the picture has to work out the
    // opacity from them.
    board.SetStretch(c.Stretch);
    board.SetTransparent(c.Transparent);
    auto picture = Numbered(c.PictureW, c.PictureH);
    board.Picture()->SetGraphic(picture.get());
    EXPECT_EQ((board.ControlStyle() & csOpaque) != 0, c.Opaque) << c.PictureW << "x" << c.PictureH;
    EXPECT_EQ(board.Picture()->Graphic()->Transparent(), c.Transparent);
    board.Picture()->SetGraphic(nullptr);
    // Without a picture nothing covers the panel, so the flag must go even when Stretch is on.
    EXPECT_EQ(board.ControlStyle() & csOpaque, 0u);
  }
}

TEST(BoardImage, PictureRectInEachMode) {
  TBoardImage board(nullptr);
  board.SetAutoSize(false);
  board.SetBounds(0, 0, 6, 6);
  auto picture = Numbered(11, 10);
  board.Picture()->SetGraphic(picture.get());
  EXPECT_EQ(board.PictureRect(), Rect(0, 0, 11, 10));
  board.SetCenter(true);
  // (6 - 11) / 2 and (6 - 10) / 2 both give -2, the first truncated from -2.5; adding the
  // picture's size gives 9 and 8.
  EXPECT_EQ(board.PictureRect(), Rect(-2, -2, 9, 8));  // larger than the panel: clipped evenly
  board.SetStretch(true);
  // Center is still on here: Stretch takes precedence.
  EXPECT_EQ(board.PictureRect(), Rect(0, 0, 6, 6));
}

TEST(BoardImage, CentredLargePictureIsDrawnClippedEvenly) {
  TBoardImage board(nullptr);
  board.SetCenterOnForm(false);
  board.SetAutoSize(false);
  board.SetBounds(0, 0, 6, 6);
  board.SetCenter(true);
  auto picture = Numbered(10, 10);
  board.Picture()->SetGraphic(picture.get());
  TBitmap backing;
  backing.SetSize(6, 6);
  board.PaintWindow(backing);
  // The picture is 4 pixels larger each way, so 2 are cut off at every side and panel pixel (0, 0)
  // shows picture pixel (2, 2). The mask leaves the spare top byte out of the comparison.
  for (int y = 0; y < 6; ++y)
    for (int x = 0; x < 6; ++x) ASSERT_EQ(backing.ScanLine(y)[x] & 0xFFFFFF, picture->ScanLine(y + 2)[x + 2]);
}

TEST(BoardImage, StartTourEntersClicksAndLeavesFirst) {
  TBoardImage board(nullptr);
  auto* first = new TTourProbe(&board);
  first->SetParent(&board);
  int clicks = 0;
  first->SetOnClick(TNotifyEvent(first, [&](TObject*) { ++clicks; }));
  // No First: the tour touches no circle, not even the only one there is.
  board.Perform(WM_STARTTOUR, 0, 0);
  EXPECT_TRUE(first->Log.empty());
  EXPECT_EQ(clicks, 0);
  board.SetFirst(first);
  board.Perform(WM_STARTTOUR, 0, 0);
  // The circle gets the messages with WParam 0, as for a direct entry, and the click falls between
  // them.
  EXPECT_EQ(first->Log, (std::vector<std::string>{"enter 0", "click", "leave 0"}));
  EXPECT_EQ(clicks, 1);
  delete first;  // the board forgets a destroyed First
  EXPECT_EQ(board.First(), nullptr);
  // Passes if the tour returns without reaching for the deleted circle.
  board.Perform(WM_STARTTOUR, 0, 0);
}
