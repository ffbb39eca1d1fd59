/*
 * Builds a whole PNG file in memory and writes it in one go. SaveBitmapPng turns the pixels into
 * raw rows, wraps these in a zlib stream and frames header and stream as chunks; the helpers
 * append to the buffer they are given.
 */
#include "PngWriter.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdio>
#include <vector>

// A plain PNG: 8-bit RGB rows without filtering, in stored (uncompressed)
// deflate blocks. Developer pictures only, so size does not matter and no
// compression library is needed.
namespace {

// The inversion on entry undoes the one on exit, so passing an earlier result as Crc continues
// that checksum over further bytes.
uint32_t Crc(const uint8_t* Data, size_t Size, uint32_t Crc = 0) {
  static const std::array<uint32_t, 256> table = [] {
    std::array<uint32_t, 256> t{};
    for (uint32_t n = 0; n < 256; ++n) {
      uint32_t c = n;
      for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
      t[n] = c;
    }
    return t;
  }();
  Crc = ~Crc;
  for (size_t i = 0; i < Size; ++i) Crc = table[(Crc ^ Data[i]) & 0xFF] ^ (Crc >> 8);
  return ~Crc;
}

void Put32(std::vector<uint8_t>& Out, uint32_t V) {
  for (int shift = 24; shift >= 0; shift -= 8) Out.push_back(static_cast<uint8_t>(V >> shift));
}

void Chunk(std::vector<uint8_t>& Out, const char* Type, const std::vector<uint8_t>& Data) {
  Put32(Out, static_cast<uint32_t>(Data.size()));
  // An index, not a pointer, because the inserts may move the buffer. The checksum covers type and
  // data but not the length.
  const size_t start = Out.size();
  Out.insert(Out.end(), Type, Type + 4);
  Out.insert(Out.end(), Data.begin(), Data.end());
  Put32(Out, Crc(&Out[start], Out.size() - start));
}

}  // namespace

bool SaveBitmapPng(const TBitmap& Bitmap, const std::string& Path) {
  // Every device pixel: a dense bitmap is saved at its full resolution.
  const int w = Bitmap.DeviceWidth(), h = Bitmap.DeviceHeight();
  if (w <= 0 || h <= 0) return false;
  std::vector<uint8_t> raw;
  raw.reserve(static_cast<size_t>(h) * (1 + 3 * static_cast<size_t>(w)));
  for (int y = 0; y < h; ++y) {
    raw.push_back(0);  // no filter
    const uint32_t* row = Bitmap.ScanLine(y);
    for (int x = 0; x < w; ++x) {
      // Red goes first: pixel 0x00123456 is stored as 12, 34, 56 in hex.
      raw.push_back(static_cast<uint8_t>(row[x] >> 16));
      raw.push_back(static_cast<uint8_t>(row[x] >> 8));
      raw.push_back(static_cast<uint8_t>(row[x]));
    }
  }
  std::vector<uint8_t> z = {0x78, 0x01};
  // Adler-32 of the uncompressed bytes. Reducing at each step keeps both sums below 65521, so they
  // fit the 16-bit halves joined below.
  uint32_t a = 1, b = 0;
  for (uint8_t c : raw) {
    a = (a + c) % 65521;
    b = (b + a) % 65521;
  }
  size_t at = 0;
  do {
    // A stored block's length field has 16 bits, so 70000 bytes become a block of 65535 with flag
    // 0 and a last one of 4465 with flag 1. The length goes low byte first, followed by its
    // complement.
    const size_t n = std::min<size_t>(65535, raw.size() - at);
    z.push_back(at + n == raw.size() ? 1 : 0);
    z.push_back(static_cast<uint8_t>(n));
    z.push_back(static_cast<uint8_t>(n >> 8));
    z.push_back(static_cast<uint8_t>(~n));
    z.push_back(static_cast<uint8_t>(~n >> 8));
    z.insert(z.end(), raw.begin() + static_cast<std::ptrdiff_t>(at), raw.begin() + static_cast<std::ptrdiff_t>(at + n));
    at += n;
  } while (at < raw.size());
  Put32(z, (b << 16) | a);

  std::vector<uint8_t> header;
  Put32(header, static_cast<uint32_t>(w));
  Put32(header, static_cast<uint32_t>(h));
  header.insert(header.end(), {8, 2, 0, 0, 0});  // 8 bits, RGB, deflate, no filter method, no interlace
  std::vector<uint8_t> file = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  Chunk(file, "IHDR", header);
  Chunk(file, "IDAT", z);
  Chunk(file, "IEND", {});
  FILE* f = std::fopen(Path.c_str(), "wb");
  if (!f) return false;
  const bool written = std::fwrite(file.data(), 1, file.size(), f) == file.size();
  // Closing flushes buffered bytes and can fail too, so both results count; the file is closed
  // even after a short write.
  return std::fclose(f) == 0 && written;
}
