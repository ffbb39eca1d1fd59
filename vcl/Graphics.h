// Graphics: colours, fonts, pens, brushes, bitmaps, pictures and the canvas.
// The canvas follows the Windows GDI drawing rules (exclusive right/bottom
// edges, a 1-pixel pen inside the box) and rasterises every shape with its own
// integer code, so that each pixel is defined; only text goes through Qt.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "Classes.h"
#include "Types.h"

// ---------------------------------------------------------------- colours

// $00BBGGRR; a top byte of $80 names a system colour by the index in the low byte.
using TColor = int32_t;

constexpr TColor clBlack = 0x000000, clMaroon = 0x000080, clGreen = 0x008000, clOlive = 0x008080, clNavy = 0x800000,
                 clPurple = 0x800080, clTeal = 0x808000, clGray = 0x808080, clSilver = 0xC0C0C0, clRed = 0x0000FF,
                 clLime = 0x00FF00, clYellow = 0x00FFFF, clBlue = 0xFF0000, clFuchsia = 0xFF00FF, clAqua = 0xFFFF00,
                 clWhite = 0xFFFFFF;
constexpr TColor clNone = 0x1FFFFFFF, clDefault = 0x20000000;

constexpr TColor SystemColor(int Index) { return static_cast<TColor>(0x80000000u | static_cast<uint32_t>(Index)); }
constexpr TColor clScrollBar = SystemColor(0), clBackground = SystemColor(1), clActiveCaption = SystemColor(2),
                 clInactiveCaption = SystemColor(3), clMenu = SystemColor(4), clWindow = SystemColor(5),
                 clWindowFrame = SystemColor(6), clMenuText = SystemColor(7), clWindowText = SystemColor(8),
                 clCaptionText = SystemColor(9), clActiveBorder = SystemColor(10), clInactiveBorder = SystemColor(11),
                 clAppWorkSpace = SystemColor(12), clHighlight = SystemColor(13), clHighlightText = SystemColor(14),
                 clBtnFace = SystemColor(15), clBtnShadow = SystemColor(16), clGrayText = SystemColor(17),
                 clBtnText = SystemColor(18), clInactiveCaptionText = SystemColor(19), clBtnHighlight = SystemColor(20),
                 cl3DDkShadow = SystemColor(21), cl3DLight = SystemColor(22), clInfoText = SystemColor(23),
                 clInfoBk = SystemColor(24), clHotLight = SystemColor(26), clMenuHighlight = SystemColor(29),
                 clMenuBar = SystemColor(30);

// Resolves a system colour to its fixed value ($00BBGGRR); clDefault gives the
// window colour; any other colour (clNone included) comes back unchanged.
uint32_t ColorToRGB(TColor Color);

// Bitmap pixels are uint32_t whose bytes in memory are B, G, R, X (the value
// 0xXXRRGGBB); X belongs to the program, it is no alpha channel. Colours become
// pixels with X = 0.
uint32_t ColorToPixel(TColor Color);
TColor PixelToColor(uint32_t Pixel);

// ---------------------------------------------------------------- font, pen, brush

enum TFontStyle { fsBold, fsItalic, fsUnderline, fsStrikeOut };
struct TFontStyles {
  bool Bold = false;
  bool Italic = false;
  bool Underline = false;
  bool StrikeOut = false;
  bool operator==(const TFontStyles&) const = default;
};

enum TFontCharset : uint8_t { ANSI_CHARSET = 0, DEFAULT_CHARSET = 1 };

class TFont : public TPersistent {
  VCL_CLASS(TFont)
 public:
  TFont() = default;

  const std::string& Name() const { return FName; }
  void SetName(const std::string& Value);
  // Negative: the character height without internal leading, in pixels (as GDI
  // takes it); positive: the height of the whole character cell.
  int Height() const { return FHeight; }
  void SetHeight(int Value);
  // Points at 96 pixels per inch; negative when Height gives a cell height.
  int Size() const;
  void SetSize(int Value);
  TColor Color() const { return FColor; }
  void SetColor(TColor Value);
  TFontStyles Style() const { return FStyle; }
  void SetStyle(const TFontStyles& Value);
  TFontCharset Charset() const { return FCharset; }
  void SetCharset(TFontCharset Value);

  void Assign(const TPersistent* Source) override;
  // Same name, height, colour, style and character set.
  bool SameAs(const TFont& Other) const;

  TNotifyEvent OnChange;

 private:
  void Changed();
  std::string FName = "MS Sans Serif";
  int FHeight = -11;
  TColor FColor = clWindowText;
  TFontStyles FStyle;
  TFontCharset FCharset = DEFAULT_CHARSET;
};

enum TPenStyle { psSolid, psDash, psDot, psDashDot, psDashDotDot, psClear, psInsideFrame };

class TPen : public TPersistent {
  VCL_CLASS(TPen)
 public:
  TPen() = default;
  TColor Color() const { return FColor; }
  void SetColor(TColor Value);
  int Width() const { return FWidth; }
  void SetWidth(int Value);  // values below 1 are taken as 1
  TPenStyle Style() const { return FStyle; }
  void SetStyle(TPenStyle Value);
  void Assign(const TPersistent* Source) override;
  TNotifyEvent OnChange;

 private:
  void Changed();
  TColor FColor = clBlack;
  int FWidth = 1;
  TPenStyle FStyle = psSolid;
};

enum TBrushStyle { bsSolid, bsClear, bsHorizontal, bsVertical, bsFDiagonal, bsBDiagonal, bsCross, bsDiagCross };

class TBrush : public TPersistent {
  VCL_CLASS(TBrush)
 public:
  TBrush() = default;
  TColor Color() const { return FColor; }
  void SetColor(TColor Value);
  TBrushStyle Style() const { return FStyle; }
  void SetStyle(TBrushStyle Value);
  void Assign(const TPersistent* Source) override;
  TNotifyEvent OnChange;

 private:
  void Changed();
  TColor FColor = clWhite;
  TBrushStyle FStyle = bsSolid;
};

// ---------------------------------------------------------------- graphics

class TCanvas;

// An abstract picture.
class TGraphic : public TPersistent {
  VCL_CLASS(TGraphic)
 public:
  TGraphic() = default;
  virtual int Width() const = 0;
  virtual int Height() const = 0;
  virtual bool Empty() const { return Width() <= 0 || Height() <= 0; }
  virtual void SetWidth(int) {}
  virtual void SetHeight(int) {}
  bool Transparent() const { return FTransparent; }
  virtual void SetTransparent(bool Value);
  bool PaletteModified() const { return FPaletteModified; }
  void SetPaletteModified(bool Value) { FPaletteModified = Value; }
  // HPALETTE; 0 = none: everything here is true colour.
  virtual uintptr_t Palette() const { return 0; }
  virtual bool IsMetafile() const { return false; }
  virtual bool IsIcon() const { return false; }
  // Draws the picture scaled into Dest.
  virtual void Draw(TCanvas& ACanvas, const TRect& Dest) const = 0;
  // Throws EInvalidGraphic naming the fault.
  virtual void LoadFromBytes(const uint8_t* Data, size_t Size) = 0;

  TNotifyEvent OnChange;

 protected:
  void Changed();

 private:
  bool FTransparent = false;
  bool FPaletteModified = false;
};

// Pixel storage, from the layer's pixel memory (vcl/PixelMemory.h).
template <class T>
struct TPixelAllocator {
  using value_type = T;
  TPixelAllocator() = default;
  template <class U>
  TPixelAllocator(const TPixelAllocator<U>&) {}
  T* allocate(size_t N) { return static_cast<T*>(AllocatePixels(N * sizeof(T))); }
  // Every owner writes its pixels before it reads them: a new block is not
  // cleared first, which for a form's face would be megabytes written twice.
  template <class U>
  void construct(U* P) noexcept {
    ::new (static_cast<void*>(P)) U;
  }
  template <class U, class... A>
  void construct(U* P, A&&... Args) {
    ::new (static_cast<void*>(P)) U(std::forward<A>(Args)...);
  }
  void deallocate(T* P, size_t N) { FreePixels(P, N * sizeof(T)); }
  template <class U>
  bool operator==(const TPixelAllocator<U>&) const {
    return true;
  }
  static void* AllocatePixels(size_t Bytes);
  static void FreePixels(void* P, size_t Bytes);
};
using TPixelVector = std::vector<uint32_t, TPixelAllocator<uint32_t>>;

enum TPixelFormat { pfDevice, pf24bit, pf32bit };

// What a BMP file's headers say of its pixels (GraphicsBitmap.cpp).
struct TBmpLayout;

class TBitmap : public TGraphic {
  VCL_CLASS(TBitmap)
 public:
  TBitmap();
  ~TBitmap() override;

  // The size in logical (96-dpi) pixels: what drawing coordinates refer to.
  int Width() const override { return FLogicalWidth; }
  int Height() const override { return FLogicalHeight; }
  void SetWidth(int Value) override;
  void SetHeight(int Value) override;
  // Negative sizes count as 0. Pixels keep their value where old and new
  // areas overlap; the rest is white (0x00FFFFFF).
  void SetSize(int W, int H);
  // The density: device pixels per inch of 96 logical pixels, 96 to 768 (a
  // screen at 125 % is 120). On a dense bitmap the canvas draws every shape
  // and text at the device's own resolution, each logical edge rounded to a
  // whole device pixel. A change keeps the logical size and leaves the
  // picture white, to be drawn anew.
  int PixelsPerInch() const { return FPixelsPerInch; }
  void SetPixelsPerInch(int Value);
  // The density as whole device pixels per logical pixel, rounded up; SetScale
  // takes 1 to 8.
  int Scale() const { return (FPixelsPerInch + 95) / 96; }
  void SetScale(int Value);
  // The logical point of the surface this bitmap is copied to that its (0, 0)
  // covers. At a fractional density logical pixels are one or two device pixels
  // wide by where they lie; with the offset the bitmap's edges fall on the same
  // device pixels as the surface's, so that a copy to that place is 1:1. It
  // takes effect at the next SetSize.
  TPoint GridOffset() const { return FGridOffset; }
  void SetGridOffset(const TPoint& Value) { FGridOffset = Value; }
  // A logical coordinate of this bitmap in its device pixels.
  int DeviceX(int64_t X) const;
  int DeviceY(int64_t Y) const;
  // The size in device pixels, which ScanLine, Pixel and SetPixel address.
  int DeviceWidth() const { return FWidth; }
  int DeviceHeight() const { return FHeight; }
  // Draws straight into W x H device pixels of memory it does not own, rows
  // one after another (a window's frame buffer), Scale of them to a logical
  // pixel. The memory must outlive the use; a resize makes the bitmap own its
  // pixels again.
  void AttachPixels(uint32_t* Data, int W, int H, int Scale = 1);
  // Storage is always 32-bit; the format is only remembered.
  TPixelFormat PixelFormat() const { return FPixelFormat; }
  void SetPixelFormat(TPixelFormat Value) { FPixelFormat = Value; }

  // Device rows, top-down and contiguous. Throws EInvalidGraphic when Row is out of range.
  uint32_t* ScanLine(int Row);
  const uint32_t* ScanLine(int Row) const;
  // Checked access; outside the bitmap Pixel gives 0 and SetPixel does nothing.
  uint32_t Pixel(int X, int Y) const;
  void SetPixel(int X, int Y, uint32_t P);

  // Created on first use; draws on this bitmap. Drawing does not fire OnChange.
  TCanvas* Canvas();

  // Windows BMP, 24 or 32 bits per pixel, uncompressed.
  void LoadFromBytes(const uint8_t* Data, size_t Size) override;
  // The same from bytes that outlive the bitmap and never change (a stored
  // resource). A file as SaveToBytes32 writes it is read where it lies, not
  // copied, until something writes the pixels (ScanLine, SetPixel, Canvas):
  // then the bitmap takes a copy of its own.
  void LoadFromLastingBytes(const uint8_t* Data, size_t Size);
  // A 24-bit bottom-up BMP file.
  std::vector<uint8_t> SaveToBytes24() const;
  // A 32-bit top-down BMP file whose rows are the bitmap's own pixels, each
  // on a 4-byte boundary when the file is.
  std::vector<uint8_t> SaveToBytes32() const;
  // 1:1 when the sizes match, nearest-neighbour stretch otherwise. A
  // transparent bitmap leaves out the pixels of its bottom-left pixel's colour.
  void Draw(TCanvas& ACanvas, const TRect& Dest) const override;
  // From a bitmap (pixels copied), a picture holding a bitmap, or nullptr (empty).
  void Assign(const TPersistent* Source) override;

 private:
  friend class TCanvas;
  int FWidth = 0;  // device pixels
  int FHeight = 0;
  int FLogicalWidth = 0;
  int FLogicalHeight = 0;
  int FPixelsPerInch = 96;
  TPoint FGridOffset;
  TPixelFormat FPixelFormat = pfDevice;
  // Before a write: lent pixels are copied into pixels of its own.
  void OwnPixels();
  // Copies the pixels of a file whose headers were read.
  void ReadPixels(const TBmpLayout& Layout);
  TPixelVector FPixels;
  uint32_t* FData = nullptr;  // row 0: the owned pixels, or memory attached from outside
  bool FLent = false;         // FData is lasting bytes of a stored file, never written
  std::unique_ptr<TCanvas> FCanvas;
};

class TPicture : public TPersistent {
  VCL_CLASS(TPicture)
 public:
  TPicture();
  ~TPicture() override;

  TGraphic* Graphic() const { return FGraphic.get(); }
  // The graphic is copied (a bitmap into an owned bitmap); nullptr clears.
  void SetGraphic(TGraphic* G);
  // Makes the graphic a bitmap if it is not one and returns it.
  TBitmap* Bitmap();
  int Width() const { return FGraphic ? FGraphic->Width() : 0; }
  int Height() const { return FGraphic ? FGraphic->Height() : 0; }
  // Recognises BMP by its "BM" signature; throws EInvalidGraphic otherwise.
  // On failure the picture keeps what it held.
  void LoadFromBytes(const uint8_t* Data, size_t Size);
  // The same from bytes that outlive the picture and never change, which a
  // bitmap may read where they lie (TBitmap::LoadFromLastingBytes).
  void LoadFromLastingBytes(const uint8_t* Data, size_t Size);
  // From a picture (copy), a graphic, or nullptr (clear).
  void Assign(const TPersistent* Source) override;

  // The same scene drawn for a denser screen: a BMP of the graphic's logical
  // size at PixelsPerInch (its pixel size the device size there). The bytes
  // are not copied and must outlive the picture (embedded data); they are
  // read on first use. A new graphic drops the variants, which belong to the old one.
  void AddDenseVariant(int PixelsPerInch, const uint8_t* Data, size_t Size);
  // The variant made for PixelsPerInch, or nullptr where there is none or
  // its bytes are no BMP of the right size.
  const TBitmap* DenseVariant(int PixelsPerInch);
  // The densities that have a variant, in the order added.
  std::vector<int> DenseVariants() const;

  // Fired after any change, including a change of the graphic itself.
  TNotifyEvent OnChange;

 private:
  struct TVariant {
    int PixelsPerInch;
    const uint8_t* Data;
    size_t Size;
    std::unique_ptr<TBitmap> Read;
    bool Tried = false;
  };
  void Adopt(std::unique_ptr<TGraphic> G);
  void GraphicChanged(TObject* Sender);
  void Changed();
  std::unique_ptr<TGraphic> FGraphic;
  std::vector<TVariant> FVariants;
};

// Fills Dest, whose size and scale are set, with Src resampled bilinearly to
// Dest's device size: a photo enlarged for a dense screen without blocks.
void SmoothStretch(const TBitmap& Src, TBitmap& Dest);

// ---------------------------------------------------------------- canvas

class TCanvas : public TPersistent {
  VCL_CLASS(TCanvas)
 public:
  // Draws on Target, which it does not own.
  explicit TCanvas(TBitmap* Target);
  ~TCanvas() override;

  TBitmap* Target() const { return FTarget; }
  // The target's density: coordinates, pen widths, corners and font sizes are
  // logical and drawn that much larger, each edge on a whole device pixel.
  int PixelsPerInch() const { return FTarget ? FTarget->FPixelsPerInch : 96; }
  int Scale() const { return FTarget ? FTarget->Scale() : 1; }
  TPen* Pen() { return &FPen; }
  TBrush* Brush() { return &FBrush; }
  TFont* Font() { return &FFont; }

  // Logical (0, 0) lies at target pixel (X, Y).
  void SetOrigin(int X, int Y);
  TPoint Origin() const { return FOrigin; }
  // Where logical (0, 0) lies on the surface the target is copied to: the
  // grid offset for a bitmap drawn apart to be copied here 1:1.
  TPoint SurfacePlace() const;
  // R in logical coordinates; drawing is always also clipped to the target.
  // Without a clip rectangle the whole target is drawable.
  void SetClipRect(const TRect& R);
  TRect ClipRect() const;

  // Box right/bottom exclusive; a pen draws inside the box and the brush fills
  // inside the outline; with a clear pen the fill stops one pixel short of the
  // right and bottom edges; a clear brush fills nothing.
  void Rectangle(int L, int T, int R, int B);
  void Rectangle(const TRect& R) { Rectangle(R.Left, R.Top, R.Right, R.Bottom); }
  // Brush over [Left, Right) x [Top, Bottom), no pen.
  void FillRect(const TRect& R);
  // A 1-pixel frame in the brush colour.
  void FrameRect(const TRect& R);
  // Corners are quarters of a CornerW x CornerH ellipse.
  void RoundRect(int L, int T, int R, int B, int CornerW, int CornerH);
  void Ellipse(int L, int T, int R, int B);
  void Ellipse(const TRect& R) { Ellipse(R.Left, R.Top, R.Right, R.Bottom); }
  // A line leaves out its end point.
  void MoveTo(int X, int Y);
  void LineTo(int X, int Y);
  TPoint PenPos() const { return FPenPos; }

  // (X, Y) is the top-left of the text cell; UTF-8. Unless the brush is clear
  // the cell's background is filled with the brush colour.
  void TextOut(int X, int Y, const std::string& Text);
  int TextWidth(const std::string& Text);
  int TextHeight(const std::string& Text);
  TPoint TextExtent(const std::string& Text);
  // Like TextOut, clipped to R; unless the brush is clear R is filled first.
  void TextRect(const TRect& R, int X, int Y, const std::string& Text);

  // Plain copy when the sizes match, nearest-neighbour stretch otherwise.
  // Source's origin applies to Src; whatever lies outside either bitmap is left out.
  void CopyRect(const TRect& Dest, TCanvas& Source, const TRect& Src);
  void Draw(int X, int Y, const TGraphic* G);
  void StretchDraw(const TRect& R, const TGraphic* G);

  // The colour ($00BBGGRR) at a logical point, so that Pixel and SetPixel
  // round-trip; 0 outside the clip. For raw pixels use TBitmap::Pixel/ScanLine.
  uint32_t Pixel(int X, int Y) const;
  void SetPixel(int X, int Y, TColor C);

  // For graphics drawing themselves: copies a block of Src's pixels, given in
  // Src's own coordinates, into the logical rectangle Dest (stretching when the
  // sizes differ). With UseKey, source pixels equal to Key (X byte ignored) are skipped.
  void BlitFrom(const TRect& Dest, const TBitmap& Src, const TRect& SrcRect, bool UseKey = false, uint32_t Key = 0);

 private:
  struct TSpan {
    int L, R;  // inclusive; L > R = empty
  };
  TRect DeviceClip() const;
  void FillDeviceRect(const TRect& R, uint32_t Pixel, const TRect& Clip);
  void BrushDeviceRect(const TRect& R, const TRect& Clip);
  void BrushSpan(int Y, int X0, int X1, const TRect& Clip);
  void PlotPen(int X, int Y, uint32_t Pixel, const TRect& Clip);
  // Logical box (L, T, R, B) at the canvas origin, in device pixels.
  TRect ToDevice(int64_t L, int64_t T, int64_t R, int64_t B) const;
  // Rectangle, RoundRect and Ellipse: the logical box in any order of its edges.
  void DrawBox(int L, int T, int R, int B, int CornerW, int CornerH, bool IsEllipse);
  // ShortW and ShortH: the device width of the logical pixel a clear pen's fill leaves out.
  void DrawShape(int L, int T, int W, int H, int CornerW, int CornerH, bool IsEllipse, int ShortW = 1, int ShortH = 1);
  // Returns the text's width.
  int DrawText(int X, int Y, const std::string& Text, const TRect* Clip);

  TBitmap* FTarget;
  TPen FPen;
  TBrush FBrush;
  TFont FFont;
  TPoint FOrigin;
  TPoint FPenPos;
  TRect FClip;
  bool FHasClip = false;
  // Reused so that drawing does not allocate per shape.
  std::vector<TSpan> FOuter;
  std::vector<uint32_t> FScratch;
  std::vector<int> FScratchX;
  struct TTextCache;
  std::unique_ptr<TTextCache> FText;
};

// Block copy from Src (SX, SY) to Dest (X, Y), W x H, plain source copy,
// clipped on both sides; coordinates are each canvas's logical ones.
void BitBltCanvas(TCanvas& Dest, int X, int Y, int W, int H, TCanvas& Src, int SX, int SY);
