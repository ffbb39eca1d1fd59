// Compares a screenshot of a 24-bit screen with one of a 16-bit screen, both
// binary PPM files of the same size:
//   depth_compare DEEP.ppm SHALLOW.ppm STEPS [--diff OUT.ppm] [X,Y,W,H ...]
// Each 8-bit channel of both is cut to its top bits (5 red, 6 green, 5 blue),
// as a 16-bit screen keeps them, and the two must agree within STEPS of
// those units in every channel, outside the rectangles given. Prints how
// many pixels differ beyond that and where, the largest difference, and
// exits 0 when none does, 1 when some do, 2 on bad input. OUT.ppm shows the
// shallow screenshot dimmed, with the pixels that differ in red.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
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
  if (!f || magic != "P6" || max != 255 || I.W <= 0 || I.H <= 0 || I.W > 65536 || I.H > 65536) return false;
  I.Rgb.resize(static_cast<size_t>(I.W) * I.H * 3);
  return static_cast<bool>(f.read(reinterpret_cast<char*>(I.Rgb.data()), static_cast<std::streamsize>(I.Rgb.size())));
}

struct Box {
  int X = 0, Y = 0, W = 0, H = 0;
  bool Holds(int Px, int Py) const { return Px >= X && Px < X + W && Py >= Y && Py < Y + H; }
};

bool ParseBox(const char* Text, Box& B) {
  char tail = 0;
  return std::sscanf(Text, "%d,%d,%d,%d%c", &B.X, &B.Y, &B.W, &B.H, &tail) == 4 && B.W > 0 && B.H > 0;
}

}  // namespace

int main(int argc, char** argv) {
  Image deep, shallow;
  if (argc < 4) {
    std::fprintf(stderr, "usage: depth_compare DEEP.ppm SHALLOW.ppm STEPS [--diff OUT.ppm] [X,Y,W,H ...]\n");
    return 2;
  }
  if (!Load(argv[1], deep) || !Load(argv[2], shallow)) {
    std::fprintf(stderr, "depth_compare: %s and %s must both be binary PPM files with 8-bit channels\n", argv[1],
                 argv[2]);
    return 2;
  }
  if (deep.W != shallow.W || deep.H != shallow.H) {
    std::fprintf(stderr, "depth_compare: the screenshots are %dx%d and %dx%d\n", deep.W, deep.H, shallow.W, shallow.H);
    return 2;
  }
  char* end = nullptr;
  const long steps = std::strtol(argv[3], &end, 10);
  if (*end || steps < 0 || steps > 63) {
    std::fprintf(stderr, "depth_compare: STEPS must be a whole number from 0 to 63, not '%s'\n", argv[3]);
    return 2;
  }
  std::vector<Box> skip;
  const char* diffPath = nullptr;
  for (int i = 4; i < argc; ++i) {
    if (std::string(argv[i]) == "--diff" && i + 1 < argc) {
      diffPath = argv[++i];
      continue;
    }
    Box b;
    if (!ParseBox(argv[i], b)) {
      std::fprintf(stderr, "depth_compare: '%s' is no rectangle X,Y,W,H\n", argv[i]);
      return 2;
    }
    skip.push_back(b);
  }
  Image diff = shallow;
  for (unsigned char& c : diff.Rgb) c = static_cast<unsigned char>(c / 4);
  static const int kBits[3] = {5, 6, 5};
  long differing = 0;
  int worst = 0;
  int left = deep.W, top = deep.H, right = -1, bottom = -1;
  for (int y = 0; y < deep.H; ++y)
    for (int x = 0; x < deep.W; ++x) {
      if (std::any_of(skip.begin(), skip.end(), [&](const Box& b) { return b.Holds(x, y); })) continue;
      const unsigned char* a = deep.At(x, y);
      const unsigned char* b = shallow.At(x, y);
      int d = 0;
      for (int c = 0; c < 3; ++c) d = std::max(d, std::abs((a[c] >> (8 - kBits[c])) - (b[c] >> (8 - kBits[c]))));
      worst = std::max(worst, d);
      if (d <= steps) continue;
      ++differing;
      unsigned char* mark = &diff.Rgb[(static_cast<size_t>(y) * diff.W + x) * 3];
      mark[0] = 255;
      mark[1] = mark[2] = 0;
      left = std::min(left, x);
      top = std::min(top, y);
      right = std::max(right, x);
      bottom = std::max(bottom, y);
    }
  if (diffPath) {
    std::ofstream out(diffPath, std::ios::binary);
    out << "P6\n" << diff.W << ' ' << diff.H << "\n255\n";
    out.write(reinterpret_cast<const char*>(diff.Rgb.data()), static_cast<std::streamsize>(diff.Rgb.size()));
    if (!out) std::fprintf(stderr, "depth_compare: could not write %s\n", diffPath);
  }
  if (!differing) {
    std::printf("all pixels within %ld step(s) of 5-6-5 colour (largest difference %d)\n", steps, worst);
    return 0;
  }
  std::printf("%ld pixel(s) differ by more than %ld step(s) of 5-6-5 colour (up to %d), within %dx%d at %d,%d\n",
              differing, steps, worst, right - left + 1, bottom - top + 1, left, top);
  return 1;
}
