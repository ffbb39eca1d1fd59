// One page of a document, for a PDF file, a printer or a picture: texts and
// pictures placed in the page's own pixels (Dpi of them to an inch). The
// window system writes it as PDF or prints it; Render draws it on a bitmap
// with the same fonts, so every form of the page has the same layout.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "Graphics.h"

struct TPageFont {
  std::string Name = "MS Sans Serif";
  int Points = 10;
  bool Bold = false;
};

struct TPageText {
  int X = 0, Y = 0;  // the text cell's top-left
  std::string Text;
  TPageFont Font;
};

struct TPagePicture {
  int X = 0, Y = 0;
  // Placed with one of its device pixels to one of the page's.
  std::shared_ptr<const TBitmap> Bitmap;
  // A photograph may be stored compressed with loss; a drawing keeps every pixel.
  bool Photo = false;
};

class TPage {
 public:
  // The size in points (72 to an inch). The default fits A4 paper at 300
  // dpi with a whole number of pixels each way: 840 points are 3500 pixels,
  // A4's 842 would leave a third of one, and a renderer would then place
  // every picture between pixel rows.
  explicit TPage(int Dpi = 300, int WidthPt = 595, int HeightPt = 840);

  int Dpi() const { return FDpi; }
  int Width() const { return FWidth; }
  int Height() const { return FHeight; }
  int WidthPt() const { return FWidthPt; }
  int HeightPt() const { return FHeightPt; }

  void AddText(int X, int Y, const std::string& Text, const TPageFont& Font);
  void AddPicture(int X, int Y, std::shared_ptr<const TBitmap> Bitmap, bool Photo = false);
  const std::vector<TPageText>& Texts() const { return FTexts; }
  const std::vector<TPagePicture>& Pictures() const { return FPictures; }

  // Gives Target the font in the page's pixels, for measuring and drawing.
  void ApplyFont(const TPageFont& Font, TFont& Target) const;
  int LineHeight(const TPageFont& Font) const;
  // Text broken at blanks into lines no wider than Width; a word wider than
  // that stands on a line of its own.
  std::vector<std::string> Wrap(const std::string& Text, const TPageFont& Font, int Width) const;

  // Draws the page on Target (made Width x Height at scale 1, white).
  void Render(TBitmap& Target) const;

 private:
  int FDpi;
  int FWidthPt, FHeightPt;
  int FWidth, FHeight;
  std::vector<TPageText> FTexts;
  std::vector<TPagePicture> FPictures;
};
