// Finds the panels the layer draws inside the main window in a screenshot,
// pixel for pixel: a rectangle one pixel wide of one colour, its edges a
// colour of their own inside it, and below the top edge a caption 18 pixels
// high of another, which ends in the close box at the right.
//   find_panels SCREEN.ppm  ->  one line per panel: LEFT TOP WIDTH HEIGHT CAPTION_RRGGBB
#include <cstdio>
#include <cstring>

#include "Ppm.h"

namespace {

constexpr int kEdge = 4, kCaption = 18;
constexpr int kMinWidth = 100, kMinHeight = 60;

bool Same(const unsigned char* A, const unsigned char* B) { return std::memcmp(A, B, 3) == 0; }

// The length of the run of Colour from (X, Y) on in steps of (DX, DY).
int Run(const TPpm& I, int X, int Y, int DX, int DY, const unsigned char* Colour) {
  int n = 0;
  while (X >= 0 && Y >= 0 && X < I.W && Y < I.H && Same(I.At(X, Y), Colour)) {
    ++n;
    X += DX;
    Y += DY;
  }
  return n;
}

// A panel with its top-left corner at (X, Y): sets its size and caption colour.
bool PanelAt(const TPpm& I, int X, int Y, int& W, int& H, const unsigned char*& Caption) {
  const unsigned char* border = I.At(X, Y);
  // A corner: the line runs right and down, not left or up.
  if (X > 0 && Same(I.At(X - 1, Y), border)) return false;
  if (Y > 0 && Same(I.At(X, Y - 1), border)) return false;
  W = Run(I, X, Y, 1, 0, border);
  H = Run(I, X, Y, 0, 1, border);
  if (W < kMinWidth || H < kMinHeight) return false;
  // Closed on the right and at the bottom.
  if (Run(I, X + W - 1, Y, 0, 1, border) < H || Run(I, X, Y + H - 1, 1, 0, border) < W) return false;
  // The edges inside the line, then the caption across the panel's width
  // up to its close box.
  const unsigned char* edge = I.At(X + 1, Y + 1);
  if (Same(edge, border) || Run(I, X + 1, Y + 1, 0, 1, edge) < kEdge - 1) return false;
  Caption = I.At(X + kEdge + 1, Y + kEdge);
  if (Same(Caption, edge) || Same(Caption, border)) return false;
  if (Run(I, X + kEdge + 1, Y + kEdge, 0, 1, Caption) != kCaption) return false;
  // The title's glyphs start 4 px in; the caption colour runs to them.
  return Run(I, X + kEdge, Y + kEdge + 1, 1, 0, Caption) >= 3;
}

}  // namespace

int main(int argc, char** argv) {
  TPpm screen;
  if (argc != 2 || !LoadPpm(argv[1], screen)) {
    std::fprintf(stderr, "usage: find_panels SCREEN.ppm (binary PPM, 8 bits a channel)\n");
    return 2;
  }
  for (int y = 0; y + kMinHeight <= screen.H; ++y)
    for (int x = 0; x + kMinWidth <= screen.W; ++x) {
      int w = 0, h = 0;
      const unsigned char* caption = nullptr;
      if (!PanelAt(screen, x, y, w, h, caption)) continue;
      std::printf("%d %d %d %d %02x%02x%02x\n", x, y, w, h, caption[0], caption[1], caption[2]);
    }
  return 0;
}
