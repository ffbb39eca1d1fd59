// Compares a screenshot of a 16-bit screen with screenshots of a 24-bit one,
// all binary PPM files of the same size:
//   depth_compare STEPS SHALLOW.ppm DEEP.ppm... [--diff OUT.ppm]
// Each 8-bit channel is cut to its top bits (5 red, 6 green, 5 blue), as a
// 16-bit screen keeps them, and the shallow screenshot must agree with one of
// the deep ones within STEPS of those units in every channel of every pixel.
// Prints, for the deep screenshot closest to it, how many pixels differ
// beyond that and where, and the largest difference; exits 0 when one
// agrees, 1 when none does, 2 on bad input. OUT.ppm shows the shallow
// screenshot dimmed, with the pixels that differ from the closest in red.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "Ppm.h"

namespace {

struct Result {
  long Differing = 0;
  int Worst = 0;
  int Left = 0, Top = 0, Right = -1, Bottom = -1;
  std::vector<bool> Marks;  // the pixels that differ beyond the steps
};

Result Compare(const TPpm& Shallow, const TPpm& Deep, int Steps) {
  static const int kBits[3] = {5, 6, 5};
  Result r;
  r.Left = Shallow.W;
  r.Top = Shallow.H;
  r.Marks.assign(static_cast<size_t>(Shallow.W) * Shallow.H, false);
  for (int y = 0; y < Shallow.H; ++y)
    for (int x = 0; x < Shallow.W; ++x) {
      const unsigned char* a = Deep.At(x, y);
      const unsigned char* b = Shallow.At(x, y);
      int d = 0;
      for (int c = 0; c < 3; ++c) d = std::max(d, std::abs((a[c] >> (8 - kBits[c])) - (b[c] >> (8 - kBits[c]))));
      r.Worst = std::max(r.Worst, d);
      if (d <= Steps) continue;
      ++r.Differing;
      r.Marks[static_cast<size_t>(y) * Shallow.W + x] = true;
      r.Left = std::min(r.Left, x);
      r.Top = std::min(r.Top, y);
      r.Right = std::max(r.Right, x);
      r.Bottom = std::max(r.Bottom, y);
    }
  return r;
}

}  // namespace

int main(int argc, char** argv) {
  const char* diffPath = nullptr;
  std::vector<const char*> paths;
  for (int i = 2; i < argc; ++i) {
    if (std::string(argv[i]) == "--diff" && i + 1 < argc)
      diffPath = argv[++i];
    else
      paths.push_back(argv[i]);
  }
  if (paths.size() < 2) {
    std::fprintf(stderr, "usage: depth_compare STEPS SHALLOW.ppm DEEP.ppm... [--diff OUT.ppm]\n");
    return 2;
  }
  char* end = nullptr;
  const long steps = std::strtol(argv[1], &end, 10);
  if (*end || end == argv[1] || steps < 0 || steps > 63) {
    std::fprintf(stderr, "depth_compare: STEPS must be a whole number from 0 to 63, not '%s'\n", argv[1]);
    return 2;
  }
  TPpm shallow;
  if (!LoadPpm(paths[0], shallow)) {
    std::fprintf(stderr, "depth_compare: %s is no binary PPM file with 8-bit channels\n", paths[0]);
    return 2;
  }
  Result best;
  const char* bestPath = nullptr;
  for (size_t i = 1; i < paths.size(); ++i) {
    TPpm deep;
    if (!LoadPpm(paths[i], deep)) {
      std::fprintf(stderr, "depth_compare: %s is no binary PPM file with 8-bit channels\n", paths[i]);
      return 2;
    }
    if (deep.W != shallow.W || deep.H != shallow.H) {
      std::fprintf(stderr, "depth_compare: %s is %dx%d, %s %dx%d\n", paths[0], shallow.W, shallow.H, paths[i], deep.W,
                   deep.H);
      return 2;
    }
    Result r = Compare(shallow, deep, static_cast<int>(steps));
    if (!bestPath || r.Differing < best.Differing) {
      best = std::move(r);
      bestPath = paths[i];
    }
  }
  if (diffPath) {
    TPpm diff = shallow;
    for (size_t p = 0; p < best.Marks.size(); ++p) {
      unsigned char* c = &diff.Rgb[p * 3];
      if (best.Marks[p]) {
        c[0] = 255;
        c[1] = c[2] = 0;
      } else {
        for (int k = 0; k < 3; ++k) c[k] = static_cast<unsigned char>(c[k] / 4);
      }
    }
    std::ofstream out(diffPath, std::ios::binary);
    out << "P6\n" << diff.W << ' ' << diff.H << "\n255\n";
    out.write(reinterpret_cast<const char*>(diff.Rgb.data()), static_cast<std::streamsize>(diff.Rgb.size()));
    if (!out) std::fprintf(stderr, "depth_compare: could not write %s\n", diffPath);
  }
  if (!best.Differing) {
    std::printf("all pixels within %ld step(s) of 5-6-5 colour of %s (largest difference %d)\n", steps, bestPath,
                best.Worst);
    return 0;
  }
  std::printf(
      "%ld pixel(s) differ by more than %ld step(s) of 5-6-5 colour (up to %d) from the closest, %s, "
      "within %dx%d at %d,%d\n",
      best.Differing, steps, best.Worst, bestPath, best.Right - best.Left + 1, best.Bottom - best.Top + 1, best.Left,
      best.Top);
  return 1;
}
