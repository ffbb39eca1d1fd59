// What the fuzz targets share: a check that stops the run like a crash, so
// that libFuzzer keeps the input, and a strict UTF-8 test.
#pragma once

#include <cstdio>
#include <cstdlib>
#include <string_view>

#define FUZZ_CHECK(Cond)                                                            \
  do {                                                                              \
    if (!(Cond)) {                                                                  \
      std::fprintf(stderr, "%s:%d: check failed: %s\n", __FILE__, __LINE__, #Cond); \
      std::abort();                                                                 \
    }                                                                               \
  } while (0)

// Well-formed UTF-8: shortest forms, no surrogates, nothing past U+10FFFF.
inline bool IsUtf8(std::string_view S) {
  for (size_t i = 0; i < S.size();) {
    const auto b = static_cast<unsigned char>(S[i]);
    size_t n;
    unsigned long code;
    if (b < 0x80) {
      ++i;
      continue;
    } else if ((b & 0xE0) == 0xC0) {
      n = 2, code = b & 0x1Fu;
    } else if ((b & 0xF0) == 0xE0) {
      n = 3, code = b & 0x0Fu;
    } else if ((b & 0xF8) == 0xF0) {
      n = 4, code = b & 0x07u;
    } else {
      return false;
    }
    if (i + n > S.size()) return false;
    for (size_t k = 1; k < n; ++k) {
      const auto c = static_cast<unsigned char>(S[i + k]);
      if ((c & 0xC0) != 0x80) return false;
      code = code << 6 | (c & 0x3Fu);
    }
    const unsigned long least = n == 2 ? 0x80 : n == 3 ? 0x800 : 0x10000;
    if (code < least || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) return false;
    i += n;
  }
  return true;
}
