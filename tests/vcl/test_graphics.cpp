// Canvas pixel rules, block copies, BMP reading and writing, pictures and fonts.
#include <gtest/gtest.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "Graphics.h"

namespace {

// Draws into small in-memory bitmaps through their canvas and compares the pixels with exact
// expectations, then checks BMP bytes, pictures, fonts and text in the same way. MakeBitmap
// supplies a bitmap filled with one known pixel, a test draws on its Canvas, and Art,
// MirrorSymmetric or plain Pixel reads judge the outcome, so a pixel that still equals kBg counts
// as untouched. The BMP tests start from a generated Pattern, save it or lay out the bytes by
// hand, spoil or load them, and compare again. Colours given to a canvas carry red in the low byte
// while stored pixels carry it in bits 16 to 23, so expectations go through ColorToPixel.
constexpr uint32_t kBg = 0x00123456;  // a pixel no drawing colour below produces

// Fills the pixels itself because SetSize leaves new ones white, which Art would report as brush.
// Fill is stored as a whole 32-bit value, fourth byte included; the text test depends on that when
// it passes 0xAB there.
std::unique_ptr<TBitmap> MakeBitmap(int W, int H, uint32_t Fill = kBg) {
  auto b = std::make_unique<TBitmap>();
  b->SetSize(W, H);
  for (int y = 0; y < H; ++y)
    for (int x = 0; x < W; ++x) b->ScanLine(y)[x] = Fill;
  return b;
}

// One character per pixel: '.' background, '#' black (pen), 'o' white (brush),
// 'y' yellow, 'g' grey, '?' anything else.
std::vector<std::string> Art(const TBitmap& B) {
  std::vector<std::string> rows;
  for (int y = 0; y < B.Height(); ++y) {
    std::string row;
    for (int x = 0; x < B.Width(); ++x) {
      uint32_t p = B.Pixel(x, y);
      // The whole 32 bits are compared, so a black pixel with a stray fourth byte shows up as '?'
      // and not as '#'.
      row += p == kBg                      ? '.'
             : p == ColorToPixel(clBlack)  ? '#'
             : p == ColorToPixel(clWhite)  ? 'o'
             : p == ColorToPixel(clYellow) ? 'y'
             : p == ColorToPixel(clGray)   ? 'g'
                                           : '?';
    }
    rows.push_back(row);
  }
  return rows;
}

// The axes are those of the bitmap, not of the shape, so a caller must centre what it draws: in a
// bitmap 34 wide, column 1 is compared with column 32. An untouched bitmap also passes, which is
// why callers check some drawn pixels as well.
bool MirrorSymmetric(const TBitmap& B) {
  for (int y = 0; y < B.Height(); ++y)
    for (int x = 0; x < B.Width(); ++x) {
      uint32_t p = B.Pixel(x, y);
      if (p != B.Pixel(B.Width() - 1 - x, y) || p != B.Pixel(x, B.Height() - 1 - y)) return false;
    }
  return true;
}

}  // namespace

// ---------------------------------------------------------------- shapes

struct ShapeCase {
  // Becomes the last part of the test's name, so it must be unique in the list and hold only
  // letters, digits and underscores.
  const char* Name;
  // Size of the bitmap, which may be larger than the shape so that pixels drawn outside its box
  // are seen.
  int W, H;
  // Runs with a black pen and a white brush already set; a case changes only what it needs to
  // differ.
  std::function<void(TCanvas&)> Draw;
  // H strings of W characters in Art's alphabet, top row first. A row too many or too short fails
  // the comparison like a wrong pixel.
  std::vector<std::string> Expected;
};

class ShapeTest : public ::testing::TestWithParam<ShapeCase> {};

// The colours are set before Draw runs so that a case can override them, as the FrameRect case
// does with its yellow brush. The entire bitmap is compared, not just the shape's box.
TEST_P(ShapeTest, PixelsFollowGdiRules) {
  const ShapeCase& c = GetParam();
  auto b = MakeBitmap(c.W, c.H);
  TCanvas& cv = *b->Canvas();
  cv.Pen()->SetColor(clBlack);
  cv.Brush()->SetColor(clWhite);
  c.Draw(cv);
  EXPECT_EQ(Art(*b), c.Expected);
}

// Boxes leave out their right and bottom edge: Rectangle(1, 1, 6, 4) covers columns 1 to 5 and
// rows 1 to 3. Swapped corners are put in order first, so (4, 3, 1, 0) draws the same as (1, 0, 4,
// 3).
INSTANTIATE_TEST_SUITE_P(
    Canvas, ShapeTest,
    ::testing::Values(
        ShapeCase{"RectanglePenInsideBoxRightBottomExclusive",
                  7,
                  5,
                  [](TCanvas& c) { c.Rectangle(1, 1, 6, 4); },
                  {".......", ".#####.", ".#ooo#.", ".#####.", "......."}},
        ShapeCase{"RectangleClearPenFillsOneShort",
                  7,
                  5,
                  [](TCanvas& c) {
                    // Without a pen the box loses one more column and row: 1 to 6 by 1 to 4 fills
                    // just columns 1 to 4 and rows 1 and 2.
                    c.Pen()->SetStyle(psClear);
                    c.Rectangle(1, 1, 6, 4);
                  },
                  {".......", ".oooo..", ".oooo..", ".......", "......."}},
        ShapeCase{"RectangleClearBrushDrawsOutlineOnly",
                  6,
                  5,
                  [](TCanvas& c) {
                    // A clear brush must leave the inside as it was, here columns 2 and 3 of rows
                    // 2 and 3.
                    c.Brush()->SetStyle(bsClear);
                    c.Rectangle(Rect(1, 1, 5, 5));
                  },
                  {"......", ".####.", ".#..#.", ".#..#.", ".####."}},
        ShapeCase{"RectangleSwappedCornersNormalised",
                  5,
                  4,
                  [](TCanvas& c) { c.Rectangle(4, 3, 1, 0); },
                  {".###.", ".#o#.", ".###.", "....."}},
        ShapeCase{"RectangleWidePenStaysInside",
                  7,
                  7,
                  [](TCanvas& c) {
                    // The second pen pixel grows inwards, so a box of 7 leaves columns and rows 2
                    // to 4 to the brush.
                    c.Pen()->SetWidth(2);
                    c.Rectangle(0, 0, 7, 7);
                  },
                  {"#######", "#######", "##ooo##", "##ooo##", "##ooo##", "#######", "#######"}},
        ShapeCase{"FillRectNoPen",
                  5,
                  4,
                  [](TCanvas& c) { c.FillRect(Rect(1, 1, 4, 3)); },
                  {".....", ".ooo.", ".ooo.", "....."}},
        ShapeCase{"FrameRectInBrushColour",
                  5,
                  4,
                  [](TCanvas& c) {
                    // The pen stays black, so a frame drawn with the pen by mistake would show as
                    // '#'. The inside is not filled.
                    c.Brush()->SetColor(clYellow);
                    c.FrameRect(Rect(0, 0, 5, 4));
                  },
                  {"yyyyy", "y...y", "y...y", "yyyyy"}},
        ShapeCase{"EllipseClearPenSixBoxIsFiveDiscWithoutCorners",
                  8,
                  8,
                  [](TCanvas& c) {
                    // The clear pen shortens the box 1 to 7 to five pixels each way, columns and
                    // rows 1 to 5, and the disc in it lacks only its four corner pixels.
                    c.Pen()->SetStyle(psClear);
                    c.Ellipse(1, 1, 7, 7);
                  },
                  {"........", "..ooo...", ".ooooo..", ".ooooo..", ".ooooo..", "..ooo...", "........", "........"}},
        ShapeCase{"EllipseWithPenOutlineInsideBox",
                  6,
                  6,
                  [](TCanvas& c) { c.Ellipse(0, 0, 6, 6); },
                  {".####.", "#oooo#", "#oooo#", "#oooo#", "#oooo#", ".####."}},
        ShapeCase{"EllipseWideBoxIsThinRing",
                  12,
                  6,
                  [](TCanvas& c) { c.Ellipse(Rect(0, 0, 12, 6)); },
                  {"...######...", ".##oooooo##.", "#oooooooooo#", "#oooooooooo#", ".##oooooo##.", "...######..."}},
        ShapeCase{"LineToLeavesOutEndPoint",
                  6,
                  3,
                  [](TCanvas& c) {
                    // Pixels 0 to 4 are drawn; 5, where the pen ends up, is not.
                    c.MoveTo(0, 1);
                    c.LineTo(5, 1);
                  },
                  {"......", "#####.", "......"}},
        ShapeCase{"DiagonalLine",
                  4,
                  4,
                  [](TCanvas& c) {
                    // The end point (4, 4) lies outside the bitmap, but as it is left out anyway
                    // the diagonal is complete.
                    c.MoveTo(0, 0);
                    c.LineTo(4, 4);
                  },
                  {"#...", ".#..", "..#.", "...#"}}),
    [](const auto& info) { return std::string(info.param.Name); });

TEST(Canvas, JumperExampleRoundRectAndPins) {
  // The default 34 x 18 open jumper: background, rounded base, two pins.
  auto b = MakeBitmap(34, 18);
  TCanvas& c = *b->Canvas();
  // Pixel reads return stored pixels, so the colours are converted once here; clBtnFace is a
  // system colour and is resolved on the way.
  const uint32_t P = ColorToPixel(clBtnFace), K = ColorToPixel(clBlack), G = ColorToPixel(clGray),
                 Y = ColorToPixel(clYellow);
  // Pen and brush share a colour so that the rectangle covers all 34 by 18 pixels without a
  // visible edge. A clear pen would leave the last column and row unpainted.
  c.Pen()->SetColor(clBtnFace);
  c.Brush()->SetColor(clBtnFace);
  c.Rectangle(0, 0, 34, 18);
  for (int y = 0; y < 18; ++y)
    for (int x = 0; x < 34; ++x) ASSERT_EQ(b->Pixel(x, y), P) << x << "," << y;

  c.Pen()->SetColor(clBlack);
  c.Brush()->SetColor(clGray);
  // Covers columns 1 to 32 and rows 1 to 16, which leaves a margin of one pixel on all four sides.
  // That keeps the shape centred, as the symmetry check needs.
  c.RoundRect(1, 1, 33, 17, 9, 9);
  EXPECT_TRUE(MirrorSymmetric(*b));
  // The straight part of the top and bottom edge, clear of the corner curves; 3 and 30 are mirror
  // partners, since 3 + 30 = 33.
  for (int x = 3; x <= 30; ++x) {
    EXPECT_EQ(b->Pixel(x, 1), K) << x;
    EXPECT_EQ(b->Pixel(x, 16), K) << x;
  }
  for (int y = 3; y <= 14; ++y) {
    EXPECT_EQ(b->Pixel(1, y), K) << y;
    EXPECT_EQ(b->Pixel(32, y), K) << y;
  }
  for (auto [x, y] : {std::pair{1, 1}, {2, 1}, {1, 2}, {31, 1}, {32, 16}, {1, 16}})
    EXPECT_EQ(b->Pixel(x, y), P) << "rounded corner " << x << "," << y;
  EXPECT_EQ(b->Pixel(2, 2), K);  // the corner curve is closed
  EXPECT_EQ(b->Pixel(16, 8), G);
  // Directly inside the outline: the fill must reach the curve without leaving a gap of
  // background.
  EXPECT_EQ(b->Pixel(2, 3), G);

  // With the pen clear the pins are pure brush, and each box of 6 draws a disc of 5 pixels: the
  // first one in columns 8 to 12 and rows 6 to 10.
  c.Pen()->SetStyle(psClear);
  c.Brush()->SetColor(clYellow);
  c.Ellipse(8, 6, 14, 12);
  c.Ellipse(20, 6, 26, 12);
  for (int x0 : {8, 20}) {
    // The scan goes one pixel past the disc at the left and top and two at the right and bottom,
    // so a pin that is too wide or misplaced is caught against the grey base.
    for (int y = 5; y <= 12; ++y)
      for (int x = x0 - 1; x <= x0 + 6; ++x) {
        bool inCell = x >= x0 && x <= x0 + 4 && y >= 6 && y <= 10;
        bool corner = (x == x0 || x == x0 + 4) && (y == 6 || y == 10);
        EXPECT_EQ(b->Pixel(x, y), inCell && !corner ? Y : G) << x << "," << y;
      }
  }
}

TEST(Canvas, ShapesAreMirrorSymmetricAndStayInsideTheirBox) {
  // The height step depends on the width: w = 3 tries each height, w = 4 only odd ones, w = 5 the
  // heights 1, 4, 7 and so on. Even and odd sizes are thus mixed without running all pairs.
  for (bool clearPen : {false, true})
    for (int kind = 0; kind < 3; ++kind)
      for (int w = 1; w <= 21; ++w)
        for (int h = 1; h <= 21; h += (w % 3) + 1) {
          // The drawn box is exactly the bitmap; with a clear pen one short.
          const int bw = clearPen ? w - 1 : w, bh = clearPen ? h - 1 : h;
          // A box one pixel wide or high draws nothing with a clear pen, so there would be no
          // pixel to look at.
          if (bw <= 0 || bh <= 0) continue;
          // The bitmap is as large as the drawn box, so symmetry of the bitmap is symmetry of the
          // shape. The pen keeps its default colour, which a check below expects to be black.
          auto b = MakeBitmap(bw, bh);
          TCanvas& c = *b->Canvas();
          if (clearPen) c.Pen()->SetStyle(psClear);
          c.Brush()->SetColor(clWhite);
          if (kind == 0) c.Ellipse(0, 0, w, h);
          // Corners that grow with the box, down to a corner size of 0 when w or h is 1.
          if (kind == 1) c.RoundRect(0, 0, w, h, w / 2, h / 2);
          // Fixed corners, which are larger than the small boxes and must then still give a
          // closed, symmetric shape.
          if (kind == 2) c.RoundRect(0, 0, w, h, 7, 5);
          SCOPED_TRACE(testing::Message() << "kind " << kind << " " << w << "x" << h << " clear " << clearPen);
          EXPECT_TRUE(MirrorSymmetric(*b));
          // Every side of the box is touched, however thin the shape.
          EXPECT_NE(b->Pixel(0, bh / 2), kBg);
          EXPECT_NE(b->Pixel(bw / 2, 0), kBg);
          // In boxes above two pixels each way the middle of the left side must be outline and not
          // fill. Thinner ones need only be touched.
          if (!clearPen && bw > 2 && bh > 2) {
            EXPECT_EQ(b->Pixel(0, bh / 2), ColorToPixel(clBlack));
          }
        }
}

TEST(Canvas, OriginAndClipLimitEveryDrawing) {
  auto b = MakeBitmap(30, 20);
  TCanvas& c = *b->Canvas();
  // With this origin the clip (0, 0, 4, 3) is columns 10 to 13 and rows 5 to 7 of the bitmap. The
  // calls below all reach beyond it, and one scan at the end looks for any damage outside.
  c.SetOrigin(10, 5);
  c.SetClipRect(Rect(0, 0, 4, 3));
  EXPECT_EQ(c.ClipRect(), Rect(0, 0, 4, 3));
  c.Brush()->SetColor(clWhite);
  c.Rectangle(-5, -5, 50, 50);
  c.Ellipse(-20, -20, 40, 40);
  c.RoundRect(-3, -3, 9, 9, 4, 4);
  c.FillRect(Rect(-100, -100, 100, 100));
  c.MoveTo(-10, 1);
  c.LineTo(40, 1);
  c.SetPixel(5, 0, clRed);
  c.SetPixel(-1, 0, clRed);
  // Reading obeys the clip too: (5, 0) is (15, 5) in the bitmap and holds kBg there, yet it reads
  // as 0.
  EXPECT_EQ(c.Pixel(5, 0), 0u);
  auto src = MakeBitmap(40, 40, 0x00FF00FF);
  c.CopyRect(Rect(-10, -10, 30, 30), *src->Canvas(), Rect(0, 0, 40, 40));
  for (int y = 0; y < 20; ++y)
    for (int x = 0; x < 30; ++x) {
      bool inside = x >= 10 && x < 14 && y >= 5 && y < 8;
      if (!inside) {
        EXPECT_EQ(b->Pixel(x, y), kBg) << x << "," << y;
      }
    }
  // The clip is also bounded by the bitmap.
  c.SetClipRect(Rect(-100, -100, 100, 100));
  // The 30 by 20 bitmap as seen from the origin: 0 - 10, 0 - 5, 30 - 10 and 20 - 5.
  EXPECT_EQ(c.ClipRect(), Rect(-10, -5, 20, 15));
}

TEST(Canvas, PixelAndSetPixelSpeakColours) {
  auto b = MakeBitmap(3, 3);
  TCanvas& c = *b->Canvas();
  c.SetPixel(1, 2, clRed);
  EXPECT_EQ(b->Pixel(1, 2), 0x00FF0000u);
  EXPECT_EQ(c.Pixel(1, 2), static_cast<uint32_t>(clRed));
  // A system colour is resolved when it is stored, so the bitmap holds a plain pixel and not the
  // colour's code.
  c.SetPixel(0, 0, clBtnFace);
  EXPECT_EQ(b->Pixel(0, 0), 0x00F0F0F0u);
  // Outside the bitmap a read gives 0 and does not throw.
  EXPECT_EQ(c.Pixel(5, 5), 0u);
}

// ColorToRGB resolves a system colour but keeps red in the low byte. ColorToPixel also swaps red
// and blue, turning 0xD77800 into 0x0078D7, and PixelToColor swaps back and drops the fourth byte.
TEST(Colors, SystemColoursResolveToFixedValues) {
  EXPECT_EQ(ColorToRGB(clBtnFace), 0xF0F0F0u);
  EXPECT_EQ(ColorToRGB(clHighlight), 0xD77800u);
  EXPECT_EQ(ColorToRGB(clInfoBk), 0xE1FFFFu);
  EXPECT_EQ(ColorToRGB(clMaroon), 0x000080u);
  EXPECT_EQ(ColorToPixel(clMaroon), 0x00800000u);
  EXPECT_EQ(ColorToPixel(clHighlight), 0x000078D7u);
  EXPECT_EQ(PixelToColor(0xAB0078D7u), 0xD77800);
}

// ---------------------------------------------------------------- block copies

namespace {

// Gives each position its own pixel, so a wrong one tells where it came from: (2, 1) is
// 0x00030211. The values stay distinct while both coordinates are below 255, and the low byte 0x11
// keeps them apart from kBg.
uint32_t Marker(int x, int y) { return 0x00010000u * (x + 1) + 0x100u * (y + 1) + 0x11u; }

}  // namespace

TEST(Canvas, BitBltClipsBothSides) {
  struct Case {
    int X, Y, W, H, SX, SY;
  };
  // A 4 by 4 source and a 6 by 5 target, with blocks that stick out of either one on different
  // sides, have no width, or miss the source or the target altogether.
  const Case cases[] = {{0, 0, 4, 4, 0, 0},   {-2, -1, 4, 4, 0, 0},  {3, 4, 10, 10, 0, 0}, {1, 1, 4, 4, -2, -3},
                        {0, 0, 6, 6, 2, 2},   {-5, 2, 20, 3, -7, 1}, {2, 2, 0, 3, 0, 0},   {7, 0, 2, 2, 0, 0},
                        {0, 0, 3, 3, 10, 10}, {1, 0, 3, 2, 1, -1}};
  for (const Case& k : cases) {
    SCOPED_TRACE(testing::Message() << k.X << "," << k.Y << " " << k.W << "x" << k.H << " from " << k.SX << ","
                                    << k.SY);
    auto src = MakeBitmap(4, 4);
    for (int y = 0; y < 4; ++y)
      for (int x = 0; x < 4; ++x) src->SetPixel(x, y, Marker(x, y));
    auto dst = MakeBitmap(6, 5);
    BitBltCanvas(*dst->Canvas(), k.X, k.Y, k.W, k.H, *src->Canvas(), k.SX, k.SY);
    for (int y = 0; y < 5; ++y)
      for (int x = 0; x < 6; ++x) {
        // Works backwards from the target pixel. For the block at (1, 1) read from (-2, -3),
        // target (3, 4) takes source (0, 0), while target (1, 1) would need source (-2, -3) and
        // must stay as it was.
        int sx = k.SX + x - k.X, sy = k.SY + y - k.Y;
        bool copied = x >= k.X && x < k.X + k.W && y >= k.Y && y < k.Y + k.H && sx >= 0 && sx < 4 && sy >= 0 && sy < 4;
        EXPECT_EQ(dst->Pixel(x, y), copied ? Marker(sx, sy) : kBg) << x << "," << y;
      }
  }
}

TEST(Canvas, CopyRectHonoursSourceOriginAndOverlapsWithinOneBitmap) {
  auto b = MakeBitmap(6, 6);
  for (int y = 0; y < 6; ++y)
    for (int x = 0; x < 6; ++x) b->SetPixel(x, y, Marker(x, y));
  // A child's canvas: origin (2, 1). Its (0, 0) is the bitmap's (2, 1).
  TCanvas child(b.get());
  child.SetOrigin(2, 1);
  auto copy = MakeBitmap(2, 2);
  // The source rectangle is in the child's coordinates, so its (1, 1) is the bitmap's (3, 2).
  copy->Canvas()->CopyRect(Rect(0, 0, 2, 2), child, Rect(0, 0, 2, 2));
  EXPECT_EQ(copy->Pixel(0, 0), Marker(2, 1));
  EXPECT_EQ(copy->Pixel(1, 1), Marker(3, 2));

  // Moving a block down-right by one onto itself reads the original pixels.
  BitBltCanvas(*b->Canvas(), 1, 1, 5, 5, *b->Canvas(), 0, 0);
  // A plain copy from the top left would read pixels it had just written and smear (0, 0) down the
  // diagonal. Row 0 and column 0 are not targets.
  for (int y = 1; y < 6; ++y)
    for (int x = 1; x < 6; ++x) EXPECT_EQ(b->Pixel(x, y), Marker(x - 1, y - 1));
}

TEST(Canvas, StretchIsNearestNeighbour) {
  auto src = MakeBitmap(2, 2);
  for (int y = 0; y < 2; ++y)
    for (int x = 0; x < 2; ++x) src->SetPixel(x, y, Marker(x, y));
  auto dst = MakeBitmap(5, 4);
  dst->Canvas()->StretchDraw(Rect(0, 0, 4, 4), src.get());
  // Each source pixel becomes a block of 2 by 2. Column 4 lies outside the target rectangle and
  // keeps its background.
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 5; ++x) EXPECT_EQ(dst->Pixel(x, y), x < 4 ? Marker(x / 2, y / 2) : kBg);
  // Shrinking samples pixel centres.
  auto small = MakeBitmap(1, 1);
  // The centre of a 5 by 4 source is at 2.5 and 2.0, which falls in pixel (2, 2); sampling the top
  // left corner would give (0, 0).
  small->Canvas()->StretchDraw(Rect(0, 0, 1, 1), dst.get());
  EXPECT_EQ(small->Pixel(0, 0), dst->Pixel(2, 2));
}

TEST(Bitmap, TransparentDrawLeavesOutBottomLeftColour) {
  auto g = MakeBitmap(2, 2, 0x00000000);
  g->SetPixel(1, 0, 0x00FF0000);
  // The bottom left pixel is black, so all three black pixels are skipped in the draw and only the
  // red one arrives.
  g->SetTransparent(true);
  auto dst = MakeBitmap(2, 2);
  dst->Canvas()->Draw(0, 0, g.get());
  EXPECT_EQ(dst->Pixel(0, 0), kBg);
  EXPECT_EQ(dst->Pixel(1, 0), 0x00FF0000u);
}

TEST(Bitmap, SizeKeepsOverlapAndScanLineIsChecked) {
  auto b = MakeBitmap(3, 2);
  b->SetSize(4, 3);
  EXPECT_EQ(b->Pixel(2, 1), kBg);
  EXPECT_EQ(b->Pixel(3, 1), 0x00FFFFFFu);
  EXPECT_EQ(b->Pixel(0, 2), 0x00FFFFFFu);
  // A negative width counts as 0 and makes the bitmap empty; it is not refused.
  b->SetSize(-5, 2);
  EXPECT_EQ(b->Width(), 0);
  EXPECT_TRUE(b->Empty());
  EXPECT_THROW(b->ScanLine(2), EInvalidGraphic);
  EXPECT_THROW(b->ScanLine(-1), EInvalidGraphic);
}

// Large bitmaps share blocks of pixel memory: none may overlap another, and a
// block given back must hold no live bitmap.
TEST(Bitmap, LargeBitmapsKeepTheirPixelsWhileOthersComeAndGo) {
  struct Live {
    std::unique_ptr<TBitmap> Bitmap;
    // The value given to all pixels of this bitmap and to no other bitmap in the list, so
    // overlapping memory shows at once.
    uint32_t Fill;
  };
  std::vector<Live> live;
  // Samples both ends of the first, middle and last row, where a neighbour in the same block would
  // intrude first.
  auto check = [&] {
    for (const Live& l : live) {
      const TBitmap& b = *l.Bitmap;
      for (int y : {0, b.Height() / 2, b.Height() - 1})
        for (int x : {0, b.Width() - 1}) ASSERT_EQ(b.Pixel(x, y), l.Fill) << b.Width() << "x" << b.Height();
    }
  };
  const int sizes[][2] = {{600, 362}, {300, 300}, {1000, 600}, {600, 362}, {256, 256}, {800, 800}, {700, 500}};
  uint32_t fill = 1;
  for (int round = 0; round < 3; ++round) {
    for (const auto& s : sizes) {
      live.push_back({MakeBitmap(s[0], s[1], fill), fill});
      ++fill;
      check();
    }
    // Free every other one, oldest first, then resize a survivor.
    for (size_t i = 0; i < live.size(); ++i) live.erase(live.begin() + static_cast<std::ptrdiff_t>(i));
    // Erasing at i moves the next bitmap into i and the loop then steps over it, so of the first
    // seven three are left. They stay alive into the next round among the new ones.
    check();
    Live& grown = live.front();
    const int w = grown.Bitmap->Width(), h = grown.Bitmap->Height();
    // Growing must keep the old pixels and make the new ones white, even when the pixels have to
    // move.
    grown.Bitmap->SetSize(w + 200, h + 100);
    EXPECT_EQ(grown.Bitmap->Pixel(w - 1, h - 1), grown.Fill);
    EXPECT_EQ(grown.Bitmap->Pixel(w + 199, h + 99), 0x00FFFFFFu);
    // Back to the old size before the check, which expects the fill in the last row and column and
    // would find white there otherwise.
    grown.Bitmap->SetSize(w, h);
    check();
  }
  live.clear();
  // With all blocks given back, a new large bitmap must still get usable memory.
  auto again = MakeBitmap(600, 362, 77);
  EXPECT_EQ(again->Pixel(599, 361), 77u);
}

// ---------------------------------------------------------------- BMP files

namespace {

// The factor 0x010305 makes the three colour bytes change at different rates, so swapped or lost
// bytes are noticed: (1, 0) is 37 * 0x010305 = 0x00256FB9. The fourth byte stays 0, which a
// picture must have to be read in place later on.
std::unique_ptr<TBitmap> Pattern(int W, int H) {
  auto b = MakeBitmap(W, H);
  for (int y = 0; y < H; ++y)
    for (int x = 0; x < W; ++x) b->SetPixel(x, y, (x * 37 + y * 101) * 0x010305u & 0x00FFFFFFu);
  return b;
}

// Writes the low byte first whatever the machine's own order. The vector is not grown, so at + 3
// must lie inside it.
void Put32(std::vector<uint8_t>& v, size_t at, uint32_t x) {
  for (int i = 0; i < 4; ++i) v[at + i] = static_cast<uint8_t>(x >> (8 * i));
}

// A 32-bit top-down file of the same picture, written by hand.
std::vector<uint8_t> TopDown32(const TBitmap& b) {
  // 14 bytes of file header, 40 of info header, then four bytes a pixel, which need no padding.
  std::vector<uint8_t> f(54 + 4 * b.Width() * b.Height());
  f[0] = 'B', f[1] = 'M';
  Put32(f, 2, static_cast<uint32_t>(f.size()));
  Put32(f, 10, 54);
  Put32(f, 14, 40);
  Put32(f, 18, static_cast<uint32_t>(b.Width()));
  // A negative height marks the rows as stored from the top down; the cast keeps its bit pattern.
  Put32(f, 22, static_cast<uint32_t>(-b.Height()));
  f[26] = 1, f[28] = 32;
  // The fourth byte is filled with 0xEE to show that loading drops it, since the pixels are later
  // compared in full.
  for (int y = 0; y < b.Height(); ++y)
    for (int x = 0; x < b.Width(); ++x) Put32(f, 54 + 4 * (y * b.Width() + x), b.Pixel(x, y) | 0xEE000000u);
  return f;
}

}  // namespace

TEST(Bitmap, BmpRoundTripBottomUpAndTopDown) {
  auto b = Pattern(5, 3);  // 15 bytes a row: padding in use
  std::vector<uint8_t> file = b->SaveToBytes24();
  // Three rows of 15 bytes, each padded to 16, after 54 bytes of headers: 102 in all.
  ASSERT_EQ(file.size(), 54u + 16 * 3);
  EXPECT_EQ(file[28], 24);
  // Horizontal and vertical resolution in pixels per metre; 96 per inch is 96 / 0.0254, or 3779
  // without the fraction.
  EXPECT_EQ(file[38] | file[39] << 8, 3779);
  EXPECT_EQ(file[42] | file[43] << 8, 3779);
  // Bottom-up: the first stored row is the picture's last.
  EXPECT_EQ(file[54], static_cast<uint8_t>(b->Pixel(0, 2)));

  for (const auto& bytes : {file, TopDown32(*b)}) {
    TBitmap c;
    c.LoadFromBytes(bytes.data(), bytes.size());
    ASSERT_EQ(c.Width(), 5);
    ASSERT_EQ(c.Height(), 3);
    for (int y = 0; y < 3; ++y)
      for (int x = 0; x < 5; ++x) EXPECT_EQ(c.Pixel(x, y), b->Pixel(x, y)) << x << "," << y;
  }
}

// A stored picture is read where it lies, in memory that cannot be written
// (a write there would end the test), until something writes its pixels.
TEST(Bitmap, AStoredPictureIsReadWhereItLiesUntilItsPixelsAreWritten) {
  auto b = Pattern(5, 3);
  const std::vector<uint8_t> stored = b->SaveToBytes32();
  const size_t page = static_cast<size_t>(sysconf(_SC_PAGESIZE));
  // Rounded up because memory can only be protected in whole pages: with pages of 4096 bytes,
  // anything from 1 to 4096 takes one.
  const size_t span = (stored.size() + page - 1) / page * page;
  void* map = mmap(nullptr, span, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  ASSERT_NE(map, MAP_FAILED);
  auto* lasting = static_cast<uint8_t*>(map);
  std::memcpy(lasting, stored.data(), stored.size());
  // Must follow the copy; from here on a write into the picture faults.
  ASSERT_EQ(mprotect(map, span, PROT_READ), 0);

  // Reads through a const bitmap, so the comparison itself does not make the bitmap take a copy.
  const auto samePicture = [&](const TBitmap& c) {
    for (int y = 0; y < 3; ++y)
      for (int x = 0; x < 5; ++x)
        if (c.Pixel(x, y) != b->Pixel(x, y)) return false;
    return c.Width() == 5 && c.Height() == 3;
  };
  // The const parameter matters: ScanLine on a bitmap that is not const counts as a write and
  // would itself end the lending.
  const auto lent = [&](const TBitmap& c) {
    const auto* row = reinterpret_cast<const uint8_t*>(c.ScanLine(0));
    return row >= lasting && row < lasting + stored.size();
  };
  // Three ways to reach the pixels, all of which must leave 0x123456 at (1, 1). The canvas takes a
  // colour, so it is given the same value with red and blue swapped.
  const struct {
    const char* Write;
    std::function<void(TBitmap&)> Do;
  } writes[] = {
      {"SetPixel", [](TBitmap& c) { c.SetPixel(1, 1, 0x123456); }},
      {"ScanLine", [](TBitmap& c) { c.ScanLine(1)[1] = 0x123456; }},
      {"Canvas", [](TBitmap& c) { c.Canvas()->SetPixel(1, 1, 0x563412); }},
  };
  for (const auto& w : writes) {
    SCOPED_TRACE(w.Write);
    TBitmap c;
    c.LoadFromLastingBytes(lasting, stored.size());
    EXPECT_TRUE(lent(c));
    EXPECT_TRUE(samePicture(c));
    w.Do(c);
    EXPECT_FALSE(lent(c));
    EXPECT_EQ(c.Pixel(1, 1), 0x123456u);
    // Puts the original pixel back so that the full comparison can show that the rest was copied
    // too.
    c.SetPixel(1, 1, b->Pixel(1, 1));
    EXPECT_TRUE(samePicture(c)) << "the copy holds the picture";
  }
  // Any other layout, or a fourth byte in use, is read into pixels of its own.
  for (const auto& other : {b->SaveToBytes24(), TopDown32(*b)}) {
    TBitmap c;
    c.LoadFromLastingBytes(other.data(), other.size());
    EXPECT_TRUE(samePicture(c));
    // Const again, since an ordinary ScanLine would make a copy and hide a buffer that had wrongly
    // been lent.
    const auto* row = reinterpret_cast<const uint8_t*>(static_cast<const TBitmap&>(c).ScanLine(0));
    EXPECT_FALSE(row >= other.data() && row < other.data() + other.size());
  }
  // Only here, after the bitmaps that read from this memory have gone out of scope.
  munmap(map, span);
}

TEST(Bitmap, MalformedFilesAreRefusedByName) {
  const std::vector<uint8_t> good = Pattern(3, 2)->SaveToBytes24();
  struct Case {
    const char* Fault;
    std::function<void(std::vector<uint8_t>&)> Spoil;
    const char* Message;
  };
  // The inner function captures by value because it runs long after at and v are gone.
  auto set32 = [](size_t at, uint32_t v) { return [=](std::vector<uint8_t>& f) { Put32(f, at, v); }; };
  // Each case breaks one thing in a good file of 78 bytes: 54 of headers and two rows of 9 bytes
  // padded to 12. A claimed header size of 124 is thus cut short by the end of the file, while 12
  // is refused for the size itself.
  const Case cases[] = {
      {"empty", [](auto& f) { f.clear(); }, "truncated file header"},
      {"ten bytes", [](auto& f) { f.resize(10); }, "truncated file header"},
      {"bad signature", [](auto& f) { f[1] = 'X'; }, "bad signature"},
      {"info header cut", [](auto& f) { f.resize(30); }, "truncated info header"},
      {"header size lies", set32(14, 124), "truncated info header"},
      {"core header", set32(14, 12), "unsupported header size"},
      {"huge header size", set32(14, 0xFFFFFFF0u), "unsupported header size"},
      {"8-bit", [](auto& f) { f[28] = 8; }, "unsupported bit count 8"},
      {"compressed", set32(30, 1), "compressed"},
      {"bad planes", [](auto& f) { f[26] = 2; }, "bad plane count"},
      {"zero width", set32(18, 0), "bad width"},
      {"negative width", set32(18, 0xFFFFFFFEu), "bad width"},
      {"zero height", set32(22, 0), "bad height"},
      {"most negative height", set32(22, 0x80000000u), "bad height"},
      {"huge width", set32(18, 0x7FFFFFFFu), "dimensions too large"},
      {"huge top-down height", set32(22, static_cast<uint32_t>(-100000)), "dimensions too large"},
      {"width times height overflows",
       [](auto& f) {
         // 65536 times 65536 is 0 in 32 bits, so a product taken in that width would slip under a
         // size limit.
         Put32(f, 18, 0x10000);
         Put32(f, 22, 0x10000);
       },
       "dimensions too large"},
      {"pixel data truncated", [](auto& f) { f.resize(f.size() - 4); }, "pixel data truncated"},
      {"larger picture than data", set32(22, 200), "pixel data truncated"},
      {"offset beyond file", set32(10, 0xFFFFFFF0u), "pixel data truncated"},
      {"offset inside header", set32(10, 20), "bad pixel data offset"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Fault);
    std::vector<uint8_t> f = good;
    c.Spoil(f);
    TBitmap b;
    // A known size to compare with after the refusal.
    b.SetSize(1, 1);
    try {
      b.LoadFromBytes(f.data(), f.size());
      ADD_FAILURE() << "accepted";
    } catch (const EInvalidGraphic& e) {
      EXPECT_NE(e.Message().find("Bitmap image is not valid: "), std::string::npos) << e.Message();
      EXPECT_NE(e.Message().find(c.Message), std::string::npos) << e.Message();
    }
    EXPECT_EQ(b.Width(), 1);  // a failed load changes nothing
  }
}

TEST(Bitmap, RandomlySpoiledHeadersLoadOrThrowNeverCrash) {
  // Run under the address sanitizer this proves no read beyond the data.
  const std::vector<uint8_t> good = Pattern(5, 3)->SaveToBytes24();
  // A fixed seed, so a failing round comes back on the next run.
  uint32_t seed = 12345;
  auto next = [&] { return seed = seed * 1664525u + 1013904223u; };
  for (int round = 0; round < 3000; ++round) {
    std::vector<uint8_t> f = good;
    // Changes one to four bytes among the first 58, which are the headers and the first four pixel
    // bytes.
    for (int n = next() % 4 + 1; n > 0; --n) f[next() % 58] = static_cast<uint8_t>(next() >> 24);
    // Cuts the file to anything from nothing to its full length.
    f.resize(next() % (f.size() + 1));
    TBitmap b;
    try {
      b.LoadFromBytes(f.data(), f.size());
      EXPECT_GT(b.Width() * b.Height(), 0);
    } catch (const EInvalidGraphic&) {
    }
  }
}

// ---------------------------------------------------------------- pictures

TEST(Picture, OnChangeFiresForLoadAssignAndGraphicChanges) {
  TPicture pic;
  int changes = 0;
  // The sender must be the picture, even when the change began in the graphic it holds.
  pic.OnChange = TNotifyEvent(nullptr, [&](TObject* s) {
    EXPECT_EQ(s, &pic);
    ++changes;
  });
  auto file = Pattern(4, 3)->SaveToBytes24();
  pic.LoadFromBytes(file.data(), file.size());
  EXPECT_EQ(changes, 1);
  EXPECT_EQ(pic.Width(), 4);
  EXPECT_EQ(pic.Height(), 3);

  pic.Graphic()->SetTransparent(true);
  EXPECT_EQ(changes, 2);
  pic.Bitmap()->SetSize(7, 2);
  EXPECT_EQ(changes, 3);
  EXPECT_EQ(pic.Width(), 7);

  auto other = Pattern(2, 2);
  pic.Assign(other.get());
  EXPECT_EQ(changes, 4);
  EXPECT_NE(pic.Graphic(), other.get());  // copied, not taken
  EXPECT_EQ(pic.Bitmap()->Pixel(1, 1), other->Pixel(1, 1));
  other->SetSize(9, 9);
  EXPECT_EQ(pic.Width(), 2);

  TPicture copy;
  copy.Assign(&pic);
  EXPECT_EQ(copy.Width(), 2);

  const uint8_t junk[] = {'G', 'I', 'F', '8'};
  try {
    pic.LoadFromBytes(junk, sizeof junk);
    ADD_FAILURE();
  } catch (const EInvalidGraphic& e) {
    EXPECT_EQ(e.Message(), "Unknown picture format");
  }
  // These 20 bytes begin with a valid signature, so they fail later than the junk above, inside
  // the bitmap reader.
  EXPECT_THROW(pic.LoadFromBytes(file.data(), 20), EInvalidGraphic);
  // Neither refusal may fire the event or replace the picture that was there.
  EXPECT_EQ(changes, 4);
  EXPECT_EQ(pic.Width(), 2);

  pic.Assign(nullptr);
  EXPECT_EQ(changes, 5);
  EXPECT_EQ(pic.Graphic(), nullptr);
  EXPECT_EQ(pic.Width(), 0);
}

// ---------------------------------------------------------------- fonts and text

TEST(Font, SizeAndHeightConvertAtNinetySixDpi) {
  TFont f;
  EXPECT_EQ(f.Name(), "MS Sans Serif");
  EXPECT_EQ(f.Height(), -11);
  EXPECT_EQ(f.Size(), 8);
  // Height is minus size times 96 / 72, rounded: 8 gives -10.67 and so -11, 10 gives -13.33 and so
  // -13. A negative size turns into a positive height.
  struct {
    int Size, Height;
  } const table[] = {{8, -11}, {10, -13}, {12, -16}, {9, -12}, {-11, 15}};
  for (auto [size, height] : table) {
    f.SetSize(size);
    EXPECT_EQ(f.Height(), height) << size;
    EXPECT_EQ(f.Size(), size) << height;
  }
  int changes = 0;
  f.OnChange = TNotifyEvent(nullptr, [&](TObject*) { ++changes; });
  // The table leaves the height at 15, so this is a real change. Height -11 is then the same size
  // again, and the repeated colour and style count once each, which makes three.
  f.SetSize(8);
  f.SetHeight(-11);
  f.SetColor(clRed);
  f.SetColor(clRed);
  f.SetStyle(TFontStyles{.Bold = true});
  f.SetStyle(TFontStyles{.Bold = true});
  EXPECT_EQ(changes, 3);
  TFont g;
  g.Assign(&f);
  EXPECT_TRUE(g.SameAs(f));
}

TEST(Text, MsSansSerifEightPointCellIsThirteenPixels) {
  TBitmap b;
  b.SetSize(40, 20);
  TCanvas& c = *b.Canvas();
  c.Font()->SetName("MS Sans Serif");
  c.Font()->SetSize(8);
  EXPECT_EQ(c.TextHeight("Ag"), 13);
  EXPECT_GT(c.TextWidth("Ag"), c.TextWidth("A"));
  EXPECT_EQ(c.TextExtent("Ag"), Point(c.TextWidth("Ag"), 13));
  c.Font()->SetHeight(13);  // the same font asked for by its cell height
  EXPECT_EQ(c.TextHeight("Ag"), 13);
  // A positive height asks for the whole cell, in any face and size.
  for (const char* face : {"Arial", "Verdana", "MS Sans Serif"}) {
    c.Font()->SetName(face);
    c.Font()->SetHeight(24);
    // One pixel of slack, as a face need not have a size with exactly this cell.
    EXPECT_NEAR(c.TextHeight("Ag"), 24, 1) << face;
    // A negative height leaves the space above the letters out of the count, so the whole cell
    // comes out taller than 24.
    c.Font()->SetHeight(-24);
    EXPECT_GT(c.TextHeight("Ag"), 24) << face;
  }
}

TEST(Text, DrawnOnlyInsideTheClipAndFourthByteKept) {
  auto b = MakeBitmap(60, 30, 0xAB000000u | ColorToPixel(clWhite));
  TCanvas& c = *b->Canvas();
  c.Font()->SetColor(clBlack);
  // No text background, so a changed pixel can only come from the letters.
  c.Brush()->SetStyle(bsClear);
  c.SetOrigin(5, 5);
  // In the bitmap this is columns 5 to 16 and rows 5 to 24; six letters W are wider than that and
  // must be cut.
  c.SetClipRect(Rect(0, 0, 12, 20));
  c.TextOut(0, 0, "WWWWWW");
  int inked = 0;
  for (int y = 0; y < 30; ++y)
    for (int x = 0; x < 60; ++x) {
      uint32_t p = b->Pixel(x, y);
      EXPECT_EQ(p >> 24, 0xABu) << x << "," << y;
      bool inside = x >= 5 && x < 17 && y >= 5 && y < 25;
      if (!inside) {
        EXPECT_EQ(p & 0x00FFFFFFu, 0x00FFFFFFu) << x << "," << y;
      }
      // Any shade other than white counts, so smoothed edges are included.
      if (inside && (p & 0x00FFFFFFu) != 0x00FFFFFFu) ++inked;
    }
  EXPECT_GT(inked, 10);
}

TEST(Text, OpaqueBackgroundCoversTheCellAndTextRectClips) {
  auto b = MakeBitmap(80, 30);
  TCanvas& c = *b->Canvas();
  c.Brush()->SetColor(clYellow);
  c.Font()->SetColor(clBlack);
  const int w = c.TextWidth("Hello");
  c.TextOut(2, 3, "Hello");
  EXPECT_EQ(b->Pixel(2, 3), ColorToPixel(clYellow));
  // The last pixel of the cell, which is 13 high: row 15 is still background colour and row 16 is
  // untouched.
  EXPECT_EQ(b->Pixel(2 + w - 1, 3 + 12), ColorToPixel(clYellow));
  EXPECT_EQ(b->Pixel(2 + w, 3), kBg);
  EXPECT_EQ(b->Pixel(2, 3 + 13), kBg);
  // TextOut moves the pen to the right end of the text, at the same height.
  EXPECT_EQ(c.PenPos(), Point(2 + w, 3));

  auto d = MakeBitmap(80, 30);
  TCanvas& e = *d->Canvas();
  e.Brush()->SetStyle(bsClear);
  // The text starts at column 0, left of the rectangle, so it has to be clipped on both sides to
  // columns 10 to 13.
  e.TextRect(Rect(10, 0, 14, 30), 0, 0, "MMMMMMMM");
  for (int y = 0; y < 30; ++y)
    for (int x = 0; x < 80; ++x)
      if (x < 10 || x >= 14) {
        EXPECT_EQ(d->Pixel(x, y), kBg) << x << "," << y;
      }
}
