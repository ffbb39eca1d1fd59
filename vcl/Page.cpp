/*
 * Collects texts and pictures placed in page pixels and draws them on a bitmap. Adding only
 * appends to two lists; Render replays them, pictures first, so texts lie on top. Measuring and
 * drawing both take their font from ApplyFont, which keeps wrapped widths in step with the drawn
 * text.
 */
#include "Page.h"

#include <algorithm>
#include <cmath>

#include "WindowSystem.h"

// The pixel sizes are worked out from the members before them, so their declaration order matters.
// At 300 dpi, 595 points give 2479.17, rounded to 2479 pixels.
TPage::TPage(int Dpi, int WidthPt, int HeightPt)
    : FDpi(Dpi > 0 ? Dpi : 300),
      FWidthPt(std::max(WidthPt, 1)),
      FHeightPt(std::max(HeightPt, 1)),
      FWidth(static_cast<int>(std::lround(FWidthPt * FDpi / 72.0))),
      FHeight(static_cast<int>(std::lround(FHeightPt * FDpi / 72.0))) {}

void TPage::AddText(int X, int Y, const std::string& Text, const TPageFont& Font) {
  FTexts.push_back({X, Y, Text, Font});
}

// A null bitmap is dropped here because Render follows the pointer unchecked.
void TPage::AddPicture(int X, int Y, std::shared_ptr<const TBitmap> Bitmap, bool Photo) {
  if (Bitmap) FPictures.push_back({X, Y, std::move(Bitmap), Photo});
}

// At 300 dpi, 10 points are 41.67 pixels, so the height becomes -42.
void TPage::ApplyFont(const TPageFont& Font, TFont& Target) const {
  Target.SetName(Font.Name);
  // A negative height is the characters' height, as a point size gives it.
  Target.SetHeight(-static_cast<int>(std::lround(Font.Points * FDpi / 72.0)));
  TFontStyles style;
  style.Bold = Font.Bold;
  Target.SetStyle(style);
  Target.SetColor(clBlack);
}

namespace {
std::shared_ptr<const TTextFace> FaceFor(const TPage& Page, const TPageFont& Font) {
  TFont f;
  Page.ApplyFont(Font, f);
  return WindowSystem().TextFace(f);
}
}  // namespace

int TPage::LineHeight(const TPageFont& Font) const { return FaceFor(*this, Font)->Height(); }

std::vector<std::string> TPage::Wrap(const std::string& Text, const TPageFont& Font, int Width) const {
  const auto face = FaceFor(*this, Font);
  std::vector<std::string> lines;
  std::string line;
  size_t i = 0;
  while (i < Text.size()) {
    while (i < Text.size() && Text[i] == ' ') ++i;
    const size_t end = std::min(Text.find(' ', i), Text.size());
    if (end == i) break;
    const std::string word = Text.substr(i, end - i);
    i = end;
    std::string longer = line;
    if (!longer.empty()) longer += ' ';
    longer += word;
    // A line's first word is taken unmeasured, so one wider than Width still gets placed.
    if (line.empty() || face->TextWidth(longer) <= Width) {
      line = longer;
    } else {
      lines.push_back(line);
      line = word;
    }
  }
  if (!line.empty()) lines.push_back(line);
  return lines;
}

void TPage::Render(TBitmap& Target) const {
  Target.SetScale(1);
  Target.SetSize(0, 0);
  Target.SetSize(FWidth, FHeight);
  for (const TPagePicture& p : FPictures)
    for (int y = 0; y < p.Bitmap->DeviceHeight(); ++y) {
      // Pictures may hang over the page's edges; rows outside are skipped here, columns below.
      if (p.Y + y < 0 || p.Y + y >= FHeight) continue;
      const uint32_t* src = p.Bitmap->ScanLine(y);
      uint32_t* dst = Target.ScanLine(p.Y + y);
      for (int x = 0; x < p.Bitmap->DeviceWidth(); ++x)
        if (p.X + x >= 0 && p.X + x < FWidth) dst[p.X + x] = src[x];
    }
  TCanvas& c = *Target.Canvas();
  c.Brush()->SetStyle(bsClear);
  for (const TPageText& t : FTexts) {
    ApplyFont(t.Font, *c.Font());
    c.TextOut(t.X, t.Y, t.Text);
  }
}
