// Binary PPM pictures (P6, 8 bits a channel), as ImageMagick writes the
// screenshots the real-window helpers read.
#pragma once

#include <cstddef>
#include <fstream>
#include <string>
#include <vector>

struct TPpm {
  int W = 0, H = 0;
  std::vector<unsigned char> Rgb;
  const unsigned char* At(int X, int Y) const { return &Rgb[(static_cast<size_t>(Y) * W + X) * 3]; }
};

// Reads the file into I; false unless it is a whole P6 file of 8-bit
// channels at most 65536 pixels a side (larger is a broken header, no screen).
inline bool LoadPpm(const char* Path, TPpm& I) {
  std::ifstream f(Path, std::ios::binary);
  std::string magic;
  int max = 0;
  f >> magic >> I.W >> I.H >> max;
  f.get();
  if (!f || magic != "P6" || max != 255 || I.W <= 0 || I.H <= 0 || I.W > 65536 || I.H > 65536) return false;
  I.Rgb.resize(static_cast<size_t>(I.W) * I.H * 3);
  return static_cast<bool>(f.read(reinterpret_cast<char*>(I.Rgb.data()), static_cast<std::streamsize>(I.Rgb.size())));
}
