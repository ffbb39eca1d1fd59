// Draws the top view of the four-port card that the main window shows, with
// the layer's own canvas, and writes it as a 24-bit BMP:
//   make_board_picture <output.bmp> [pixels per inch]
// or writes a picture as the program stores it, a 32-bit top-down BMP whose
// rows the program reads where they lie:
//   make_board_picture --stored <input.bmp> <output.bmp>
// The switch banks, the two jumper blocks and the connectors must stay where
// the main window's highlight circles expect them; the coordinates below are
// picture pixels at 96 dpi. At a higher density the same scene is drawn at
// the device's own pixels (shapes and text by the canvas, textures sampled at
// each device pixel), so that every feature lies where the 96-dpi one does.
// Everything is deterministic, so a rerun gives the same file.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <string>
#include <vector>

#include "Forms.h"
#include "Graphics.h"
#include "qt/QtWindowSystem.h"

namespace {

constexpr int kWidth = 600, kHeight = 362;

// Board outline: the main body, and the bus tab below it whose fingers go into
// the slot. The key slot splits the 16-bit extension from the 8-bit part.
constexpr int kBodyL = 3, kBodyT = 5, kBodyR = 580, kBodyB = 322;
constexpr int kTabL = 140, kTabR = 508, kTabB = 352;
constexpr int kKeyL = 271, kKeyR = 283, kKeyT = 337;
constexpr int kBracketL = 580, kBracketR = 585;

// Row centres of the four ports: switch bank, controller and line driver of a
// port share a row.
constexpr int kRowY[4] = {61, 125, 189, 253};

struct Rgb {
  int R, G, B;
};

TColor Col(Rgb C) { return C.R | (C.G << 8) | (C.B << 16); }
uint32_t Pix(Rgb C) { return static_cast<uint32_t>((C.R << 16) | (C.G << 8) | C.B); }
Rgb FromPix(uint32_t P) {
  return {static_cast<int>((P >> 16) & 0xFF), static_cast<int>((P >> 8) & 0xFF), static_cast<int>(P & 0xFF)};
}
int Clamp8(double V) { return std::clamp(static_cast<int>(std::lround(V)), 0, 255); }
Rgb Scale(Rgb C, double F) { return {Clamp8(C.R * F), Clamp8(C.G * F), Clamp8(C.B * F)}; }
Rgb Mix(Rgb A, Rgb B, double T) {
  return {Clamp8(A.R + (B.R - A.R) * T), Clamp8(A.G + (B.G - A.G) * T), Clamp8(A.B + (B.B - A.B) * T)};
}

// Palette.
constexpr Rgb kMask{26, 104, 50};    // green solder mask over bare laminate
constexpr Rgb kCopper{50, 146, 68};  // mask over copper: lighter
constexpr Rgb kSilk{236, 238, 228};  // silkscreen ink
constexpr Rgb kGold{214, 172, 72};
constexpr Rgb kTin{196, 198, 192};  // tinned pads and leads
constexpr Rgb kChip{34, 34, 38};
constexpr Rgb kSteel{176, 180, 186};

// Integer hash noise so that the texture is repeatable.
uint32_t Hash(uint32_t X, uint32_t Y, uint32_t Seed) {
  uint32_t h = X * 374761393u + Y * 668265263u + Seed * 2246822519u;
  h = (h ^ (h >> 13)) * 1274126177u;
  return h ^ (h >> 16);
}
double Rand01(int X, int Y, uint32_t Seed) {
  return (Hash(static_cast<uint32_t>(X), static_cast<uint32_t>(Y), Seed) & 0xFFFF) / 65535.0;
}
double ValueNoise(double X, double Y, uint32_t Seed) {
  const int x0 = static_cast<int>(std::floor(X)), y0 = static_cast<int>(std::floor(Y));
  const double fx = X - x0, fy = Y - y0;
  const double sx = fx * fx * (3 - 2 * fx), sy = fy * fy * (3 - 2 * fy);
  const double a = Rand01(x0, y0, Seed), b = Rand01(x0 + 1, y0, Seed);
  const double c = Rand01(x0, y0 + 1, Seed), d = Rand01(x0 + 1, y0 + 1, Seed);
  return (a + (b - a) * sx) * (1 - sy) + (c + (d - c) * sx) * sy;
}

// Whether the point (U, V) of the picture (pixel X covers [X, X + 1)) lies on the card.
bool InBoard(double U, double V) {
  const int X = static_cast<int>(std::floor(U)), Y = static_cast<int>(std::floor(V));
  if (U >= kBodyL && U < kBodyR && V >= kBodyT && V < kBodyB) {
    // Rounded corners on the far end; the bracket end is square.
    const int r = 9;
    auto outside = [&](int cx, int cy) {
      const double dx = U - cx, dy = V - cy;
      return dx * dx + dy * dy > r * r;
    };
    if (X < kBodyL + r && Y < kBodyT + r && outside(kBodyL + r, kBodyT + r)) return false;
    if (X < kBodyL + r && Y >= kBodyB - r && outside(kBodyL + r, kBodyB - r)) return false;
    return true;
  }
  if (U >= kTabL && U < kTabR && V >= kBodyB && V < kTabB) {
    if (X >= kKeyL && X < kKeyR && Y >= kKeyT) return false;
    // Chamfered lower corners, as a card's edge is bevelled for the slot.
    const int c = 3;
    if (Y >= kTabB - c && (X < kTabL + (Y - (kTabB - c)) || X >= kTabR - (Y - (kTabB - c)))) return false;
    return true;
  }
  return false;
}

// Picture pixels are logical; the bitmap may be denser. Per-pixel work runs
// over the device pixels, each knowing the picture point at its centre.
class TPainter {
 public:
  explicit TPainter(TBitmap& B) : FB(B), FC(*B.Canvas()), FRatio(B.PixelsPerInch() / 96.0) {}

  TCanvas& C() { return FC; }

  // Device pixels: at 96 dpi the same as picture pixels.
  int DeviceWidth() const { return FB.DeviceWidth(); }
  int DeviceHeight() const { return FB.DeviceHeight(); }
  // The picture point at the centre of device pixel D: D + 0.5 at 96 dpi.
  double At(int D) const { return (D + 0.5) / FRatio; }
  int DeviceX(int X) const { return FB.DeviceX(X); }
  int DeviceY(int Y) const { return FB.DeviceY(Y); }
  Rgb GetDevice(int X, int Y) const { return FromPix(FB.Pixel(X, Y)); }
  void PutDevice(int X, int Y, Rgb C) { FB.SetPixel(X, Y, Pix(C)); }

  // A picture pixel reads as its top-left device pixel and is set whole.
  Rgb Get(int X, int Y) const { return GetDevice(FB.DeviceX(X), FB.DeviceY(Y)); }
  void Put(int X, int Y, Rgb C) {
    for (int y = FB.DeviceY(Y); y < FB.DeviceY(Y + 1); ++y)
      for (int x = FB.DeviceX(X); x < FB.DeviceX(X + 1); ++x) PutDevice(x, y, C);
  }
  void ShadeRect(int L, int T, int R, int B, double F) {
    for (int y = FB.DeviceY(T); y < FB.DeviceY(B); ++y)
      for (int x = FB.DeviceX(L); x < FB.DeviceX(R); ++x)
        if (x >= 0 && y >= 0 && x < DeviceWidth() && y < DeviceHeight()) PutDevice(x, y, Scale(GetDevice(x, y), F));
  }
  // A soft drop shadow of a box, thrown to the lower right.
  void Shadow(int L, int T, int R, int B, int D = 2) {
    ShadeRect(L + D, T + D, R + D, B + D, 0.62);
    ShadeRect(L + D + 1, B + D, R + D + 1, B + D + 1, 0.85);
    ShadeRect(R + D, T + D + 1, R + D + 1, B + D, 0.85);
  }
  void Fill(int L, int T, int R, int B, Rgb C) {
    FC.Brush()->SetStyle(bsSolid);
    FC.Brush()->SetColor(Col(C));
    FC.FillRect(TRect{L, T, R, B});
  }
  // A box shaded from a lighter top to a darker bottom, as lit from above.
  void Gradient(int L, int T, int R, int B, Rgb Top, Rgb Bottom) {
    for (int y = FB.DeviceY(T); y < FB.DeviceY(B); ++y) {
      const double t = B - T > 1 ? std::clamp((At(y) - 0.5 - T) / (B - T - 1), 0.0, 1.0) : 0;
      const Rgb c = Mix(Top, Bottom, t);
      for (int x = FB.DeviceX(L); x < FB.DeviceX(R); ++x) PutDevice(x, y, c);
    }
  }
  void Line(int X0, int Y0, int X1, int Y1, Rgb C, int W = 1) {
    FC.Pen()->SetStyle(psSolid);
    FC.Pen()->SetColor(Col(C));
    FC.Pen()->SetWidth(W);
    FC.MoveTo(X0, Y0);
    FC.LineTo(X1, Y1);
    FC.Pen()->SetWidth(1);
  }
  // A polyline, each point joined with the end point included.
  void Path(const std::vector<TPoint>& P, Rgb C, int W = 1) {
    if (P.size() < 2) return;
    FC.Pen()->SetStyle(psSolid);
    FC.Pen()->SetColor(Col(C));
    FC.Pen()->SetWidth(W);
    FC.MoveTo(P[0].X, P[0].Y);
    for (size_t i = 1; i < P.size(); ++i) FC.LineTo(P[i].X, P[i].Y);
    FC.LineTo(P.back().X + 1, P.back().Y);
    FC.Pen()->SetWidth(1);
  }
  void Frame(int L, int T, int R, int B, Rgb C) {
    FC.Brush()->SetStyle(bsSolid);
    FC.Brush()->SetColor(Col(C));
    FC.FrameRect(TRect{L, T, R, B});
  }
  void Disc(int L, int T, int R, int B, Rgb Fill, Rgb Edge) {
    FC.Pen()->SetStyle(psSolid);
    FC.Pen()->SetColor(Col(Edge));
    FC.Brush()->SetStyle(bsSolid);
    FC.Brush()->SetColor(Col(Fill));
    FC.Ellipse(L, T, R, B);
  }
  void Round(int L, int T, int R, int B, int Rad, Rgb Fill, Rgb Edge) {
    FC.Pen()->SetStyle(psSolid);
    FC.Pen()->SetColor(Col(Edge));
    FC.Brush()->SetStyle(bsSolid);
    FC.Brush()->SetColor(Col(Fill));
    FC.RoundRect(L, T, R, B, Rad, Rad);
  }
  void Text(int X, int Y, const std::string& S, Rgb C, int Px, bool Bold = true, const char* Face = "Arial") {
    SetFont(C, Px, Bold, Face);
    FC.Brush()->SetStyle(bsClear);
    FC.TextOut(X, Y, S);
  }
  int TextW(const std::string& S, int Px, bool Bold = true, const char* Face = "Arial") {
    SetFont(kSilk, Px, Bold, Face);
    return FC.TextWidth(S);
  }

 private:
  void SetFont(Rgb C, int Px, bool Bold, const char* Face) {
    FC.Font()->SetName(Face);
    FC.Font()->SetHeight(-Px);
    TFontStyles s;
    s.Bold = Bold;
    FC.Font()->SetStyle(s);
    FC.Font()->SetColor(Col(C));
  }
  TBitmap& FB;
  TCanvas& FC;
  double FRatio;
};

// ---------------------------------------------------------------- board

void DrawBackground(TPainter& P) {
  for (int y = 0; y < P.DeviceHeight(); ++y)
    for (int x = 0; x < P.DeviceWidth(); ++x) {
      const double t = (P.At(y) - 0.5) / kHeight;
      P.PutDevice(x, y, Mix(Rgb{244, 244, 242}, Rgb{226, 227, 225}, t));
    }
  // The card's shadow on the backdrop.
  for (int y = 0; y < P.DeviceHeight(); ++y)
    for (int x = 0; x < P.DeviceWidth(); ++x) {
      const double u = P.At(x), v = P.At(y);
      if (InBoard(u, v)) continue;
      int near = 0;
      for (int d = 1; d <= 4; ++d)
        if (InBoard(u - d, v - d)) near = std::max(near, 5 - d);
      if (near) P.PutDevice(x, y, Scale(P.GetDevice(x, y), 1.0 - 0.07 * near));
    }
}

void DrawLaminate(TPainter& P) {
  for (int y = 0; y < P.DeviceHeight(); ++y)
    for (int x = 0; x < P.DeviceWidth(); ++x)
      if (InBoard(P.At(x), P.At(y))) P.PutDevice(x, y, kMask);
}

// Copper under the mask. Traces run at 0, 45 and 90 degrees.
void Trace(TPainter& P, const std::vector<TPoint>& Pts, int W = 1) { P.Path(Pts, kCopper, W); }

void Via(TPainter& P, int X, int Y) {
  P.Disc(X - 3, Y - 3, X + 4, Y + 4, Rgb{150, 170, 120}, Rgb{60, 140, 70});
  P.Disc(X - 1, Y - 1, X + 2, Y + 2, Rgb{30, 40, 30}, Rgb{30, 40, 30});
}

void DrawPlanes(TPainter& P) {
  // Ground pour along the top edge and the bracket end, as boards of the kind have.
  for (int y = kBodyT + 3; y < kBodyT + 7; ++y)
    for (int x = 20; x < 560; ++x) P.Put(x, y, Mix(kMask, kCopper, 0.55));
  for (int y = kBodyT + 3; y < kBodyB - 4; ++y)
    for (int x = 574; x < 578; ++x) P.Put(x, y, Mix(kMask, kCopper, 0.55));
}

// A route from a pin: a stub to its lane, along the lane to the column XV,
// along the column to row TY, then on to X1; corners cut at 45 degrees.
void Route(TPainter& P, int PinX, int PinY, int LaneY, int XV, int TY, int X1) {
  const int c = 3;
  const int s1 = LaneY < PinY ? -1 : 1;
  const int s2 = TY < LaneY ? -1 : 1;
  std::vector<TPoint> pts{{PinX, PinY}, {PinX, LaneY - s1 * c}, {PinX + c, LaneY}};
  if (std::abs(TY - LaneY) > 2 * c) {
    pts.push_back({XV - c, LaneY});
    pts.push_back({XV, LaneY + s2 * c});
    pts.push_back({XV, TY - s2 * c});
    pts.push_back({XV + c, TY});
  } else {
    pts.push_back({XV - std::abs(TY - LaneY), LaneY});
    pts.push_back({XV, TY});
  }
  pts.push_back({X1, TY});
  Trace(P, pts);
}

void DrawTraces(TPainter& P) {
  // The data bus: from the 8-bit fingers along the bottom, up a riser beside
  // the switch banks, with a tap into each controller's data pins.
  const int c = 3;
  for (int i = 0; i < 8; ++i) {
    const int x = 175 + i * 3;
    const int y = 306 - i * 3;
    const int fx = 289 + (7 - i) * 14;
    Trace(P, {{x, 40}, {x, y - 2 * c}, {x + 2 * c, y}, {fx - 2 * c, y}, {fx, y + 2 * c}, {fx, 326}});
    Via(P, x, 38 - (i % 2) * 6);
  }
  for (int r = 0; r < 4; ++r) {
    const int cy = kRowY[r];
    for (int i = 0; i < 4; ++i) {
      const int px = 222 + (3 - i) * 6;
      const int lane = cy + 29 + i * 3;
      Trace(P, {{px, cy + 20},
                {px, lane - c},
                {px - c, lane},
                {175 + (4 + i) * 3 + c, lane},
                {175 + (4 + i) * 3, lane - c}});
    }
  }
  // Serial lines: controller to line driver, line driver to connector.
  for (int r = 0; r < 4; ++r) {
    const int cy = kRowY[r];
    for (int i = 0; i < 4; ++i) {
      const int px = 336 - i * 6;
      const int lane = cy - 26 - i * 3;
      const int dx = 372 + i * 6;
      Trace(P, {{px, cy - 20}, {px, lane + c}, {px + c, lane}, {dx - c, lane}, {dx, lane + c}, {dx, cy - 13}});
    }
  }
  for (int i = 0; i < 4; ++i) {
    const int pin = 414 - i * 6;
    Route(P, pin, kRowY[0] + 13, kRowY[0] + 17 + i * 3, 440 + i * 3, 62 + i * 6, 545);
    Route(P, pin, kRowY[1] - 13, kRowY[1] - 17 - (3 - i) * 3 - 0, 452 + (3 - i) * 3, 92 + (3 - i) * 6, 545);
    Route(P, pin, kRowY[2] - 13, kRowY[2] - 17 - i * 3, 526 + (3 - i) * 3 - 0, 232 - i * 6, 545);
    Route(P, pin, kRowY[3] + 13, kRowY[3] + 17 + i * 3, 500 + i * 3, 262 + i * 6, 545);
  }
  // The termination network ties to the receive lines of the lower connector.
  for (int i = 0; i < 8; ++i) {
    const int x = 458 + i * 8;
    Trace(P, {{x, 222}, {x, 230}});
  }
  for (int i = 0; i < 4; ++i) Route(P, 514, 232, 240 + i * 3, 518 + i * 3, 244 + i * 6, 545);
  // IRQ lines from the jumper block down to the bus fingers.
  for (int k = 0; k < 11; ++k) {
    const int y = 187 + k * 7;
    const int lane = 68 + k * 3;
    const int drop = 277 + k * 3;
    const int fx = 149 + k * 7;
    Trace(P, {{45, y},
              {lane - c, y},
              {lane, y + c},
              {lane, drop - c},
              {lane + c, drop},
              {fx - 2 * c, drop},
              {fx, drop + 2 * c},
              {fx, 326}});
  }
  // Supply runs: wide, from the power fingers to the bulk capacitors.
  Trace(P, {{499, 326}, {499, 316}, {484, 301}, {484, 290}}, 3);
  Via(P, 484, 288);
  Trace(P, {{464, 48}, {464, 60}}, 3);
  Via(P, 464, 62);
  // Clock from the crystal to the first controller.
  Trace(P, {{240, 24}, {240, 41}});
  Trace(P, {{276, 24}, {276, 41}});
}

void DrawFingers(TPainter& P) {
  // Fingers from the tab edge up to just below the body edge; 18 + 31 at 0.1".
  auto finger = [&](int X) {
    P.Gradient(X, 326, X + 5, kTabB, Rgb{232, 196, 98}, Rgb{188, 146, 58});
    P.Put(X, 326, kGold);
    P.Put(X + 4, 326, kGold);
    for (int y = 327; y < kTabB; ++y) P.Put(X + 1, y, Mix(P.Get(X + 1, y), Rgb{255, 240, 190}, 0.45));
  };
  for (int i = 0; i < 18; ++i) finger(146 + i * 7);
  for (int i = 0; i < 31; ++i) finger(286 + i * 7);
  // Bevel: the very edge of the tab shows laminate.
  for (int y = P.DeviceY(kTabB - 2); y < P.DeviceY(kTabB); ++y)
    for (int x = P.DeviceX(kTabL); x < P.DeviceX(kTabR); ++x)
      if (InBoard(P.At(x), P.At(y))) P.PutDevice(x, y, Mix(P.GetDevice(x, y), Rgb{170, 160, 110}, 0.5));
}

void ApplyTexture(TPainter& P) {
  for (int y = 0; y < P.DeviceHeight(); ++y)
    for (int x = 0; x < P.DeviceWidth(); ++x) {
      // The picture point of the device pixel, measured from its pixel's corner as at 96 dpi.
      const double u = P.At(x), v = P.At(y), px = u - 0.5, py = v - 0.5;
      if (!InBoard(u, v)) continue;
      const Rgb c = P.GetDevice(x, y);
      const bool gold = c.R > 150 && c.G > 120 && c.B < 130;
      // Mask thickness varies slowly; glass weave shows faintly; fine grain.
      double f = 1.0 + 0.07 * (ValueNoise(px / 23.0, py / 23.0, 7) - 0.5) +
                 0.04 * (ValueNoise(px / 6.0, py / 6.0, 11) - 0.5) + 0.035 * (Rand01(x, y, 3) - 0.5);
      const int wx = static_cast<int>(std::floor(px / 3)), wy = static_cast<int>(std::floor(py / 3));
      if (!gold) f += 0.012 * (((wx + wy) % 2) ? 1 : -1);
      // Light from the upper left.
      f *= 1.05 - 0.10 * (px / kWidth * 0.5 + py / kHeight * 0.5);
      P.PutDevice(x, y, Scale(c, f));
    }
  // The board edge: a thin lighter rim of cut laminate, darker inside.
  for (int y = 0; y < P.DeviceHeight(); ++y)
    for (int x = 0; x < P.DeviceWidth(); ++x) {
      const double u = P.At(x), v = P.At(y);
      if (!InBoard(u, v)) continue;
      const bool edge = !InBoard(u - 1, v) || !InBoard(u + 1, v) || !InBoard(u, v - 1) || !InBoard(u, v + 1);
      if (edge) P.PutDevice(x, y, Mix(P.GetDevice(x, y), Rgb{150, 170, 110}, 0.6));
    }
}

// ---------------------------------------------------------------- silkscreen

void SilkBox(TPainter& P, int L, int T, int R, int B) { P.Frame(L, T, R, B, kSilk); }

void DrawSilkscreen(TPainter& P) {
  P.Text(16, 12, "QSX-44", kSilk, 20);
  P.Text(17, 36, "4-PORT SERIAL ADAPTER", kSilk, 8, true);
  // Maker mark: a framed name above the bus tab.
  P.Frame(14, 288, 82, 306, kSilk);
  P.Frame(15, 289, 81, 305, kSilk);
  P.Text(20, 290, "ORVAN", kSilk, 13);
  P.Text(16, 309, "REV C  1994", kSilk, 7, true);

  for (int r = 0; r < 4; ++r) {
    const int cy = kRowY[r];
    const std::string n = std::to_string(r + 1);
    P.Text(92, cy - 6, "SW" + n, kSilk, 9);
    SilkBox(P, 118, cy - 13, 170, cy + 14);
    P.Text(120, cy - 22, "ON", kSilk, 7);
    P.Text(188, cy - 6, "U" + n, kSilk, 9);
    // Outline with the pin-1 notch.
    SilkBox(P, 210, cy - 23, 347, cy + 24);
    P.C().Pen()->SetColor(Col(kSilk));
    P.C().Brush()->SetStyle(bsClear);
    P.C().Ellipse(205, cy - 5, 216, cy + 6);
    for (int y = cy - 4; y <= cy + 4; ++y) P.Put(210, y, kMask);
    P.Text(364, cy - 25, "U" + std::to_string(r + 5), kSilk, 8);
    P.Text(120, cy + 17, "RN" + n, kSilk, 7);
  }
  P.Text(36, 170, "JP1", kSilk, 9);
  P.Text(8, 174, "IRQ", kSilk, 7);
  SilkBox(P, 30, 182, 52, 262);
  const char* irq[11] = {"2", "3", "4", "5", "6", "7", "10", "11", "12", "14", "15"};
  for (int k = 0; k < 11; ++k) {
    const int w = P.TextW(irq[k], 7);
    P.Text(27 - w, 183 + k * 7, irq[k], kSilk, 7);
  }
  P.Text(428, 206, "JP2", kSilk, 9);
  P.Text(428, 218, "LOAD", kSilk, 7);
  SilkBox(P, 451, 203, 523, 222);
  P.Text(547, 20, "J1", kSilk, 9);
  P.Text(547, 178, "J2", kSilk, 9);
  P.Text(206, 12, "Y1", kSilk, 8);
  P.Text(22, 72, "U9", kSilk, 8);
  P.Text(54, 72, "U10", kSilk, 8);
  P.Text(438, 12, "C1", kSilk, 8);
  P.Text(456, 296, "U11", kSilk, 8);
  P.Text(82, 162, "C2", kSilk, 8);
  // Pin-1 marks of the fingers' rows.
  P.Text(148, 312, "B", kSilk, 7);
  P.Text(288, 312, "A1", kSilk, 7);
}

// ---------------------------------------------------------------- parts

void DipChip(TPainter& P, int L, int T, int R, int B, int PinsPerSide, bool Horizontal,
             const std::vector<std::string>& Marks, int MarkPx) {
  // Leads first, poking out of the long sides.
  const int pitch = 6;
  if (Horizontal) {
    const int first = L + ((R - L) - (PinsPerSide - 1) * pitch - 3) / 2;
    for (int i = 0; i < PinsPerSide; ++i) {
      const int x = first + i * pitch;
      P.Shadow(x, T - 3, x + 3, T, 1);
      P.Shadow(x, B, x + 3, B + 3, 1);
      P.Gradient(x, T - 3, x + 3, T, Rgb{226, 228, 224}, Rgb{160, 162, 158});
      P.Gradient(x, B, x + 3, B + 3, Rgb{200, 202, 198}, Rgb{140, 142, 138});
    }
  } else {
    const int first = T + ((B - T) - (PinsPerSide - 1) * pitch - 3) / 2;
    for (int i = 0; i < PinsPerSide; ++i) {
      const int y = first + i * pitch;
      P.Shadow(L - 3, y, L, y + 3, 1);
      P.Shadow(R, y, R + 3, y + 3, 1);
      P.Fill(L - 3, y, L, y + 3, kTin);
      P.Fill(R, y, R + 3, y + 3, Scale(kTin, 0.85));
    }
  }
  P.Shadow(L, T, R, B, 3);
  P.Gradient(L, T, R, B, Rgb{58, 58, 62}, Rgb{26, 26, 30});
  // Moulded edge: a bright top rim, a dark lower rim.
  P.Fill(L, T, R, T + 1, Rgb{86, 86, 92});
  P.Fill(L, T, L + 1, B, Rgb{70, 70, 76});
  P.Fill(L, B - 1, R, B, Rgb{16, 16, 18});
  P.Fill(R - 1, T, R, B, Rgb{20, 20, 22});
  if (Horizontal) {
    const int cy = (T + B) / 2;
    P.Disc(L - 4, cy - 4, L + 5, cy + 5, Rgb{20, 20, 22}, Rgb{16, 16, 18});
    P.Disc(L + 4, B - 8, L + 9, B - 3, Rgb{48, 48, 52}, Rgb{22, 22, 24});
  } else {
    const int cx = (L + R) / 2;
    P.Disc(cx - 4, T - 4, cx + 5, T + 5, Rgb{20, 20, 22}, Rgb{16, 16, 18});
  }
  int y = (T + B) / 2 - static_cast<int>(Marks.size()) * (MarkPx + 2) / 2 - 1;
  for (size_t i = 0; i < Marks.size(); ++i) {
    const int px = i == 0 ? MarkPx : MarkPx - 1;
    const int w = P.TextW(Marks[i], px, i == 0);
    if (Horizontal)
      P.Text((L + R) / 2 - w / 2 + 2, y, Marks[i], Rgb{210, 210, 206}, px, i == 0);
    else
      P.Text((L + R) / 2 - w / 2, y, Marks[i], Rgb{210, 210, 206}, px, i == 0);
    y += px + 3;
  }
}

void SwitchBank(TPainter& P, int Cy, unsigned Bits) {
  const int L = 121, T = Cy - 10, R = 167, B = Cy + 11;
  P.Shadow(L, T, R, B, 2);
  P.Gradient(L, T, R, B, Rgb{222, 52, 52}, Rgb{170, 24, 30});
  P.Fill(L, T, R, T + 1, Rgb{240, 110, 110});
  P.Fill(L, B - 1, R, B, Rgb{120, 14, 18});
  P.Fill(R - 1, T, R, B, Rgb{130, 16, 20});
  for (int i = 0; i < 7; ++i) {
    const int x = L + 3 + i * 6;
    const int st = T + 4, sb = B - 4;
    P.Fill(x, st, x + 5, sb, Rgb{70, 10, 14});
    P.Fill(x, st, x + 5, st + 1, Rgb{40, 4, 8});
    const bool on = (Bits >> i) & 1;
    const int ky = on ? st + 1 : sb - 6;
    P.Gradient(x + 1, ky, x + 4, ky + 5, Rgb{255, 255, 252}, Rgb{200, 200, 196});
    P.Fill(x + 1, ky + 5, x + 4, ky + 6, Rgb{120, 110, 110});
  }
  // Pin-1 mark.
  P.Fill(L + 1, B - 3, L + 3, B - 1, Rgb{250, 220, 220});
}

void ResistorNet(TPainter& P, int L, int T, int R, int B, const std::string& Mark) {
  P.Shadow(L, T, R, B, 2);
  P.Round(L, T, R, B, 4, Rgb{36, 36, 40}, Rgb{22, 22, 24});
  P.Fill(L + 2, T + 1, R - 2, T + 2, Rgb{70, 70, 76});
  P.Disc(L + 2, T + 2, L + 5, T + 5, Rgb{210, 210, 206}, Rgb{210, 210, 206});
  const int w = P.TextW(Mark, 7, false);
  P.Text((L + R) / 2 - w / 2, T - 1, Mark, Rgb{200, 200, 196}, 7, false);
}

void CeramicCap(TPainter& P, int X, int Y, bool Vertical) {
  const int w = Vertical ? 6 : 9, h = Vertical ? 9 : 6;
  P.Shadow(X, Y, X + w, Y + h, 1);
  P.Round(X, Y, X + w, Y + h, 5, Rgb{60, 110, 190}, Rgb{30, 60, 120});
  P.Put(X + 2, Y + 1, Rgb{160, 190, 240});
}

void Electrolytic(TPainter& P, int Cx, int Cy, int D, const std::string& Mark) {
  const int r = D / 2;
  P.Disc(Cx - r + 3, Cy - r + 3, Cx + r + 3, Cy + r + 3, Scale(kMask, 0.55), Scale(kMask, 0.55));
  P.Disc(Cx - r, Cy - r, Cx + r, Cy + r, Rgb{36, 58, 130}, Rgb{20, 30, 70});
  // The aluminium top with its vent.
  const int t = r - 3;
  P.Disc(Cx - t, Cy - t, Cx + t, Cy + t, Rgb{186, 190, 196}, Rgb{140, 144, 150});
  P.Line(Cx - t + 3, Cy, Cx + t - 3, Cy, Rgb{120, 124, 130});
  P.Line(Cx, Cy - t + 3, Cx, Cy + t - 3, Rgb{120, 124, 130});
  P.Disc(Cx - t + 2, Cy - t + 2, Cx - t + 6, Cy - t + 6, Rgb{236, 238, 240}, Rgb{220, 222, 226});
  // The minus stripe on the sleeve.
  for (int y = P.DeviceY(Cy - r); y < P.DeviceY(Cy + r); ++y)
    for (int x = P.DeviceX(Cx + r - 3); x < P.DeviceX(Cx + r); ++x) {
      const double dx = P.At(x) - Cx, dy = P.At(y) - Cy;
      const double d = std::sqrt(dx * dx + dy * dy);
      if (d < r - 0.5 && d > t + 0.5) P.PutDevice(x, y, Rgb{160, 180, 220});
    }
  (void)Mark;
}

void Crystal(TPainter& P, int L, int T, int R, int B) {
  P.Shadow(L, T, R, B, 2);
  const int h = B - T;
  P.Round(L, T, R, B, h, Rgb{196, 200, 204}, Rgb{120, 124, 130});
  for (int x = L + 3; x < R - 3; ++x) {
    P.Put(x, T + 2, Rgb{240, 242, 244});
    P.Put(x, T + 3, Rgb{226, 228, 232});
    P.Put(x, B - 3, Rgb{150, 154, 160});
  }
  P.Text(L + 5, T + 4, "18.432", Rgb{60, 62, 66}, 8, false);
}

void Header(TPainter& P, int L, int T, int Cols, int Rows, int Pitch) {
  const int R = L + Cols * Pitch + 1, B = T + Rows * Pitch + 1;
  P.Shadow(L, T, R, B, 2);
  P.Gradient(L, T, R, B, Rgb{46, 46, 50}, Rgb{22, 22, 24});
  for (int c = 0; c < Cols; ++c)
    for (int r = 0; r < Rows; ++r) {
      const int x = L + 2 + c * Pitch, y = T + 2 + r * Pitch;
      P.Fill(x - 1, y - 1, x + 4, y + 4, Rgb{14, 14, 16});
      P.Gradient(x, y, x + 3, y + 3, Rgb{246, 214, 120}, Rgb{176, 136, 50});
      P.Put(x, y, Rgb{255, 240, 190});
    }
}

// A shunt over two neighbouring pins; along a row when Across.
void Shunt(TPainter& P, int X, int Y, int Pitch, bool Across) {
  const int w = Across ? Pitch + 5 : 5, h = Across ? 5 : Pitch + 5;
  const int L = X - 1, T = Y - 1;
  P.Shadow(L, T, L + w + 1, T + h + 1, 2);
  P.Round(L, T, L + w + 1, T + h + 1, 3, Rgb{30, 70, 170}, Rgb{14, 34, 90});
  P.Fill(L + 1, T + 1, L + w, T + 2, Rgb{100, 140, 230});
  P.Fill(L + (Across ? 2 : 1), T + (Across ? 2 : 2), L + (Across ? w - 1 : w), T + (Across ? 4 : h - 1),
         Rgb{20, 50, 130});
}

void DSub(TPainter& P, int Cy, int Pins) {
  const int half = 44;
  // Plastic body behind the bracket with the solder tails of the pins.
  P.Shadow(538, Cy - half, 572, Cy + half, 3);
  P.Gradient(538, Cy - half, 572, Cy + half, Rgb{70, 72, 78}, Rgb{40, 42, 46});
  P.Fill(538, Cy - half, 572, Cy - half + 1, Rgb{100, 102, 110});
  P.Fill(538, Cy - half, 539, Cy + half, Rgb{96, 98, 104});
  const int rowA = (Pins + 1) / 2, rowB = Pins / 2;
  for (int i = 0; i < rowA; ++i) {
    const int y = Cy - (rowA - 1) * 3 + i * 6;
    P.Fill(544, y - 1, 547, y + 2, kTin);
  }
  for (int i = 0; i < rowB; ++i) {
    const int y = Cy - (rowB - 1) * 3 + i * 6;
    P.Fill(552, y - 1, 555, y + 2, kTin);
  }
  // Steel shell and its feet with board locks.
  for (int s = -1; s <= 1; s += 2) {
    const int y0 = s < 0 ? Cy - half - 16 : Cy + half;
    const int y1 = y0 + 16;
    P.Shadow(548, y0, 578, y1, 2);
    P.Gradient(548, y0, 578, y1, Rgb{210, 214, 220}, Rgb{150, 154, 160});
    P.Frame(548, y0, 578, y1, Rgb{120, 124, 130});
    P.Disc(555, y0 + 4, 563, y0 + 12, Rgb{120, 124, 130}, Rgb{90, 94, 100});
    P.Disc(557, y0 + 6, 561, y0 + 10, Rgb{60, 62, 66}, Rgb{60, 62, 66});
  }
  P.Gradient(572, Cy - half - 16, 580, Cy + half + 16, Rgb{214, 218, 224}, Rgb{160, 164, 170});
  for (int y = Cy - half - 16; y < Cy + half + 16; ++y) {
    P.Put(573, y, Rgb{236, 238, 242});
    P.Put(579, y, Rgb{120, 124, 130});
  }
  // Outside the bracket: the D shell and the two jack screws.
  P.Shadow(586, Cy - half + 6, 594, Cy + half - 6, 2);
  P.Gradient(586, Cy - half + 6, 594, Cy + half - 6, Rgb{206, 210, 216}, Rgb{150, 154, 160});
  for (int y = Cy - half + 6; y < Cy + half - 6; ++y) {
    P.Put(587, y, Rgb{236, 238, 242});
    P.Put(593, y, Rgb{110, 114, 120});
  }
  for (int s = -1; s <= 1; s += 2) {
    const int y = Cy + s * (half + 8);
    P.Shadow(586, y - 5, 597, y + 6, 1);
    P.Gradient(586, y - 5, 597, y + 6, Rgb{226, 228, 232}, Rgb{140, 144, 150});
    P.Frame(586, y - 5, 597, y + 6, Rgb{100, 104, 110});
    P.Line(586, y, 597, y, Rgb{170, 174, 180});
  }
}

void Bracket(TPainter& P) {
  // The steel bracket seen edge-on, with its fold at the top.
  for (int y = 0; y < kHeight - 4; ++y)
    for (int x = kBracketL + 1; x < kBracketR + 1; ++x) {
      const double t = double(x - kBracketL - 1) / (kBracketR - kBracketL);
      P.Put(x, y, Mix(Rgb{226, 230, 234}, Rgb{132, 136, 142}, t));
    }
  P.Gradient(kBracketL + 1, 0, 599, 4, Rgb{230, 232, 236}, Rgb{150, 154, 160});
  P.ShadeRect(kBracketR + 1, 4, kBracketR + 3, kHeight - 4, 0.88);
}

void DrawParts(TPainter& P) {
  // Address switches (one bank a port) with their pull-up networks.
  const unsigned bits[4] = {0x5A, 0x3C, 0x66, 0x19};
  for (int r = 0; r < 4; ++r) {
    SwitchBank(P, kRowY[r], bits[r]);
    ResistorNet(P, 140, kRowY[r] + 16, 168, kRowY[r] + 24, "103");
  }
  // Controllers.
  for (int r = 0; r < 4; ++r)
    DipChip(P, 214, kRowY[r] - 17, 342, kRowY[r] + 17, 20, true, {"QX16C550CP", "9431  ORV"}, 10);
  // Line drivers.
  for (int r = 0; r < 4; ++r) {
    DipChip(P, 370, kRowY[r] - 10, 418, kRowY[r] + 10, 8, true, {"75C232N"}, 8);
    CeramicCap(P, 352, kRowY[r] - 4, true);
    CeramicCap(P, 424, kRowY[r] - 3, false);
  }
  // Bus buffer and address decoder.
  DipChip(P, 22, 88, 44, 152, 10, false, {}, 8);
  DipChip(P, 58, 88, 80, 152, 10, false, {}, 8);
  CeramicCap(P, 30, 156, false);
  CeramicCap(P, 66, 156, false);
  Crystal(P, 234, 10, 282, 26);
  CeramicCap(P, 290, 12, true);
  CeramicCap(P, 222, 12, true);
  Electrolytic(P, 462, 30, 26, "C1");
  // Interrupt sharing logic with its own decoupling.
  DipChip(P, 398, 292, 450, 310, 8, true, {"74HC03N"}, 8);
  CeramicCap(P, 386, 297, true);
  Electrolytic(P, 102, 168, 18, "C2");
  ResistorNet(P, 452, 228, 522, 236, "TERM 120");

  // Interrupt jumpers: eleven two-pin rows, the level 5 one closed.
  Header(P, 33, 184, 2, 11, 7);
  Shunt(P, 35, 186 + 3 * 7, 7, true);
  // Termination: two rows of eight, one closed.
  Header(P, 454, 205, 8, 2, 8);
  Shunt(P, 456 + 2 * 8, 207, 8, false);

  DSub(P, 92, 25);
  DSub(P, 250, 25);
}

bool WriteFile(const char* Path, const std::vector<uint8_t>& Bytes) {
  FILE* f = std::fopen(Path, "wb");
  bool written = f && std::fwrite(Bytes.data(), 1, Bytes.size(), f) == Bytes.size();
  if (f && std::fclose(f) != 0) written = false;
  if (!written) std::fprintf(stderr, "cannot write %s\n", Path);
  return written;
}

int StorePicture(const char* In, const char* Out) {
  std::vector<uint8_t> bytes;
  if (FILE* f = std::fopen(In, "rb")) {
    uint8_t chunk[65536];
    for (size_t n; (n = std::fread(chunk, 1, sizeof chunk, f)) > 0;) bytes.insert(bytes.end(), chunk, chunk + n);
    std::fclose(f);
  } else {
    std::fprintf(stderr, "cannot read %s\n", In);
    return 1;
  }
  try {
    TBitmap bmp;
    bmp.LoadFromBytes(bytes.data(), bytes.size());
    return WriteFile(Out, bmp.SaveToBytes32()) ? 0 : 1;
  } catch (const std::exception& e) {
    std::fprintf(stderr, "make_board_picture: %s: %s\n", In, e.what());
    return 1;
  }
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 4 && std::string(argv[1]) == "--stored") return StorePicture(argv[2], argv[3]);
  const int ppi = argc == 3 ? std::atoi(argv[2]) : 96;
  if ((argc != 2 && argc != 3) || ppi < 96 || ppi > 768) {
    std::fprintf(stderr,
                 "usage: %s <output.bmp> [pixels per inch, 96 to 768]\n"
                 "       %s --stored <input.bmp> <output.bmp>\n",
                 argv[0], argv[0]);
    return 2;
  }
  setenv("QT_QPA_PLATFORM", "offscreen", 1);
  try {
    StartApplication(CreateQtWindowSystem());
    TBitmap bmp;
    bmp.SetPixelFormat(pf24bit);
    bmp.SetPixelsPerInch(ppi);
    bmp.SetSize(kWidth, kHeight);
    TPainter p(bmp);
    DrawBackground(p);
    DrawLaminate(p);
    DrawPlanes(p);
    DrawTraces(p);
    DrawFingers(p);
    ApplyTexture(p);
    DrawSilkscreen(p);
    Bracket(p);
    DrawParts(p);

    if (!WriteFile(argv[1], bmp.SaveToBytes24())) return 1;
  } catch (const std::exception& e) {
    std::fprintf(stderr, "make_board_picture: %s\n", e.what());
    return 1;
  }
  return 0;
}
