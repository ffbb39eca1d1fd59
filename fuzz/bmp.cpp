// The BMP reader on any bytes, through the picture as a stored layout loads
// it. A refused file leaves the picture empty; an accepted one has pixels and
// reads back the same after being written out.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "Check.h"
#include "Graphics.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size) {
  TPicture picture;
  try {
    picture.LoadFromBytes(Data, Size);
  } catch (const EInvalidGraphic&) {
    FUZZ_CHECK(picture.Graphic() == nullptr);
    return 0;
  }
  TBitmap* b = picture.Bitmap();
  FUZZ_CHECK(b->Width() > 0 && b->Height() > 0);
  const std::vector<uint8_t> saved = b->SaveToBytes24();
  TBitmap again;
  again.LoadFromBytes(saved.data(), saved.size());
  FUZZ_CHECK(again.Width() == b->Width() && again.Height() == b->Height());
  for (int y = 0; y < b->Height(); ++y)
    FUZZ_CHECK(std::memcmp(again.ScanLine(y), b->ScanLine(y), sizeof(uint32_t) * b->Width()) == 0);
  return 0;
}
