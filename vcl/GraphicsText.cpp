// The canvas's text: faces from the window system, drawn onto the bitmap's
// pixels with the fourth byte kept.
#include "Graphics.h"
#include "GraphicsPrivate.h"

using graphics_detail::DeviceCoord;

std::shared_ptr<const TTextFace> TCanvas::TTextCache::For(const TFont& F, int Ppi) {
  std::shared_ptr<const TTextFace> e = Entry.lock();
  if (!e || F.Height() != Height || Ppi != PixelsPerInch || !(F.Style() == Style) || F.Name() != Name) {
    TWindowSystem& system = WindowSystem();
    if (!system.Started()) throw EInvalidOperation("Text needs the application to be initialised");
    if (Ppi == 96) {
      e = system.TextFace(F);
    } else {
      // The same font asked for at the device's pixel size; 0 means the default 11.
      TFont dense;
      dense.Assign(&F);
      dense.SetHeight(DeviceCoord(F.Height() != 0 ? F.Height() : -11, Ppi));
      e = system.TextFace(dense);
    }
    Entry = e;
    Name = F.Name();
    Height = F.Height();
    PixelsPerInch = Ppi;
    Style = F.Style();
  }
  return e;
}

namespace {
// A device measure in logical pixels, rounded up so that a cell covers its text.
int ToLogical(int Device, int PixelsPerInch) {
  return PixelsPerInch == 96 ? Device : static_cast<int>((int64_t{Device} * 96 + PixelsPerInch - 1) / PixelsPerInch);
}
}  // namespace

int TCanvas::TextWidth(const std::string& Text) {
  return ToLogical(FText->For(FFont, PixelsPerInch())->TextWidth(Text), PixelsPerInch());
}

int TCanvas::TextHeight(const std::string&) {
  return ToLogical(FText->For(FFont, PixelsPerInch())->Height(), PixelsPerInch());
}

TPoint TCanvas::TextExtent(const std::string& Text) { return {TextWidth(Text), TextHeight(Text)}; }

void TCanvas::TextOut(int X, int Y, const std::string& Text) {
  // As with GDI's updating text alignment, the pen moves on to the end of the text.
  FPenPos = {X + DrawText(X, Y, Text, nullptr), Y};
}

void TCanvas::TextRect(const TRect& R, int X, int Y, const std::string& Text) {
  if (!FTarget) return;
  const TRect dev = Scale() == 1
                        ? TRect{R.Left + FOrigin.X, R.Top + FOrigin.Y, R.Right + FOrigin.X, R.Bottom + FOrigin.Y}
                        : ToDevice(R.Left, R.Top, R.Right, R.Bottom);
  if (FBrush.Style() != bsClear) FillDeviceRect(dev, ColorToPixel(FBrush.Color()), DeviceClip());
  DrawText(X, Y, Text, &dev);
}

int TCanvas::DrawText(int X, int Y, const std::string& Text, const TRect* Clip) {
  const int scale = Scale(), ppi = PixelsPerInch();
  const std::shared_ptr<const TTextFace> entry = FText->For(FFont, ppi);
  const TTextFace& font = *entry;
  // Device pixels below; the caller gets the logical width.
  const int dw = font.TextWidth(Text);
  const int width = ToLogical(dw, ppi);
  TRect clip = DeviceClip();
  if (Clip) clip = IntersectRect(clip, *Clip);
  if (!FTarget || clip.IsEmpty()) return width;
  const int x = scale == 1 ? X + FOrigin.X : FTarget->DeviceX(static_cast<int64_t>(X) + FOrigin.X);
  const int y = scale == 1 ? Y + FOrigin.Y : FTarget->DeviceY(static_cast<int64_t>(Y) + FOrigin.Y);
  // The cell covers whole logical pixels, as its logical measures say.
  const TRect cell = scale == 1 ? TRect{x, y, x + width, y + font.Height()}
                                : ToDevice(X, Y, int64_t{X} + width, int64_t{Y} + ToLogical(font.Height(), ppi));
  // TextRect fills its whole rectangle itself; TextOut fills the text cell.
  if (!Clip && FBrush.Style() != bsClear) FillDeviceRect(cell, ColorToPixel(FBrush.Color()), clip);
  if (Text.empty()) return width;

  // Glyphs may overhang their cell (italics, accents); the face may write into
  // the fourth byte of every pixel it touches, and that byte is ours: keep it.
  const int margin = font.Height();
  const TRect touched =
      IntersectRect(TRect{cell.Left - margin, cell.Top - margin, cell.Right + margin, cell.Bottom + margin}, clip);
  if (touched.IsEmpty()) return width;
  const int w = FTarget->FWidth;
  auto& saved = FText->SavedX;
  saved.resize(static_cast<size_t>(touched.Width()) * touched.Height());
  size_t i = 0;
  for (int yy = touched.Top; yy < touched.Bottom; ++yy) {
    const uint32_t* row = &FTarget->FData[static_cast<size_t>(yy) * w];
    for (int xx = touched.Left; xx < touched.Right; ++xx) saved[i++] = static_cast<uint8_t>(row[xx] >> 24);
  }
  font.DrawText(*FTarget, x, y, touched, ColorToRGB(FFont.Color()), Text);
  i = 0;
  for (int yy = touched.Top; yy < touched.Bottom; ++yy) {
    uint32_t* row = &FTarget->FData[static_cast<size_t>(yy) * w];
    for (int xx = touched.Left; xx < touched.Right; ++xx)
      row[xx] = (row[xx] & 0x00FFFFFFu) | (static_cast<uint32_t>(saved[i++]) << 24);
  }
  return width;
}
