// Finds a picture pixel for pixel in a screenshot, both binary PPM files:
//   find_picture SCREEN.ppm PICTURE.ppm
// Prints "X Y" of the place where every pixel matches and exits 0, or says
// why not and exits 1. A screenshot flattened onto a colour the picture does
// not use shows any see-through pixel as a mismatch.
#include <cstdio>

#include "Ppm.h"

namespace {

bool Same(const unsigned char* A, const unsigned char* B, int N) {
  for (int i = 0; i < N * 3; ++i)
    if (A[i] != B[i]) return false;
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  TPpm screen, picture;
  if (argc != 3 || !LoadPpm(argv[1], screen) || !LoadPpm(argv[2], picture)) {
    std::fprintf(stderr, "usage: find_picture SCREEN.ppm PICTURE.ppm (binary PPM, 8 bits)\n");
    return 2;
  }
  int bestRows = -1, bestX = 0, bestY = 0;
  for (int y = 0; y + picture.H <= screen.H; ++y)
    for (int x = 0; x + picture.W <= screen.W; ++x) {
      if (!Same(screen.At(x, y), picture.At(0, 0), 1)) continue;
      int rows = 0;
      while (rows < picture.H && Same(screen.At(x, y + rows), picture.At(0, rows), picture.W)) ++rows;
      if (rows == picture.H) {
        std::printf("%d %d\n", x, y);
        return 0;
      }
      if (rows > bestRows) {
        bestRows = rows;
        bestX = x;
        bestY = y;
      }
    }
  if (bestRows > 0)
    std::printf("not found; best place %d,%d matches only the first %d of %d rows\n", bestX, bestY, bestRows,
                picture.H);
  else
    std::printf("not found; no row of the picture appears on the screen\n");
  return 1;
}
