// What the canvas's sources share and nothing outside the canvas needs: the
// pixel-run fill, the logical-to-device mapping and the canvas's text cache.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cwchar>
#include <memory>
#include <string>
#include <vector>

#include "Graphics.h"
#include "WindowSystem.h"

namespace graphics_detail {

// Pixel runs are most of what a paint writes (a form's face alone is several
// megabytes); the C library's wide fill is vectorised where a plain loop at
// this build's optimisation level is not. wchar_t is 32 bits on this platform.
static_assert(sizeof(wchar_t) == sizeof(uint32_t), "pixel runs are filled as wide characters");
inline void FillRun(uint32_t* From, uint32_t* To, uint32_t Pixel) {
  if (To > From) wmemset(reinterpret_cast<wchar_t*>(From), static_cast<wchar_t>(Pixel), static_cast<size_t>(To - From));
}

// A logical coordinate in device pixels at PixelsPerInch, rounded half away
// from zero as GDI's MulDiv does, so that the mapping is symmetric about 0 (a
// picture turned on its device pixels keeps its edges on whole pixels). Kept
// inside int: whatever lies that far out is off every bitmap anyway.
inline int DeviceCoord(int64_t Logical, int PixelsPerInch) {
  constexpr int64_t kFar = int64_t{1} << 30;
  Logical = std::clamp(Logical, -kFar, kFar);
  if (PixelsPerInch == 96) return static_cast<int>(Logical);
  const int64_t n = Logical * PixelsPerInch;
  const int64_t q = ((n < 0 ? -n : n) + 48) / 96;
  return static_cast<int>(std::clamp(n < 0 ? -q : q, -kFar, kFar));
}

}  // namespace graphics_detail

struct TCanvas::TTextCache {
  std::string Name;
  int Height = 0;
  int PixelsPerInch = 96;
  TFontStyles Style;
  // Weak: the window system owns its faces and lets them go when it stops,
  // even while a canvas still lives.
  std::weak_ptr<const TTextFace> Entry;
  std::vector<uint8_t> SavedX;  // the fourth pixel bytes under a text, which the face may overwrite

  // The face for F on a bitmap of density Ppi.
  std::shared_ptr<const TTextFace> For(const TFont& F, int Ppi);
};
