#include "PngWriter.h"

#include <QImage>
#include <QString>

bool SaveBitmapPng(const TBitmap& Bitmap, const std::string& Path) {
  if (Bitmap.Width() <= 0 || Bitmap.Height() <= 0) return false;
  // Bitmap rows are 0xXXRRGGBB, which is Qt's RGB32 layout once X is ignored.
  QImage image(Bitmap.Width(), Bitmap.Height(), QImage::Format_RGB32);
  for (int y = 0; y < Bitmap.Height(); ++y) {
    const uint32_t* src = Bitmap.ScanLine(y);
    auto* dst = reinterpret_cast<QRgb*>(image.scanLine(y));
    for (int x = 0; x < Bitmap.Width(); ++x) dst[x] = 0xFF000000u | (src[x] & 0x00FFFFFFu);
  }
  return image.save(QString::fromStdString(Path), "PNG");
}
