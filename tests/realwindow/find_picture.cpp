// Finds a picture pixel for pixel in a screenshot, both binary PPM files:
//   find_picture SCREEN.ppm PICTURE.ppm
// Prints "X Y" of the place where every pixel matches and exits 0, or says
// why not and exits 1. A screenshot flattened onto a colour the picture does
// not use shows any see-through pixel as a mismatch.
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

namespace {

struct Image {
  int W = 0, H = 0;
  std::vector<unsigned char> Rgb;
  const unsigned char* At(int X, int Y) const { return &Rgb[(static_cast<size_t>(Y) * W + X) * 3]; }
};

bool Load(const char* Path, Image& I) {
  std::ifstream f(Path, std::ios::binary);
  std::string magic;
  int max = 0;
  f >> magic >> I.W >> I.H >> max;
  f.get();
  if (!f || magic != "P6" || max != 255 || I.W <= 0 || I.H <= 0) return false;
  I.Rgb.resize(static_cast<size_t>(I.W) * I.H * 3);
  return static_cast<bool>(f.read(reinterpret_cast<char*>(I.Rgb.data()), static_cast<std::streamsize>(I.Rgb.size())));
}

bool Same(const unsigned char* A, const unsigned char* B, int N) {
  for (int i = 0; i < N * 3; ++i)
    if (A[i] != B[i]) return false;
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  Image screen, picture;
  if (argc != 3 || !Load(argv[1], screen) || !Load(argv[2], picture)) {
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
