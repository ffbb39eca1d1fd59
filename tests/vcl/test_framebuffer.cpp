// Which painters the canvas may write into directly: only a buffer of 32-bit
// pixels in our byte order, one device pixel a logical one, rows one after
// another, with the painter moved at most. The question changes nothing.
#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>
#include <functional>
#include <vector>

#include "qt/FrameBuffer.h"

namespace {

TEST(WritableFrameBuffer, OnlyBuffersTheCanvasCanWrite) {
  struct Case {
    const char* Name;
    std::function<QImage()> Make;
    std::function<void(QPainter&)> Move;  // what is done to the painter first, if anything
    bool Writable;
    int X = 0, Y = 0;
  };
  // Rows padded past their pixels: 10 pixels a row, 12 pixels apart.
  static std::vector<uchar> padded(12 * 4 * 8);
  const std::vector<Case> cases = {
      {"RGB32", [] { return QImage(10, 8, QImage::Format_RGB32); }, nullptr, true},
      {"ARGB32", [] { return QImage(10, 8, QImage::Format_ARGB32); }, nullptr, true},
      {"ARGB32 premultiplied", [] { return QImage(10, 8, QImage::Format_ARGB32_Premultiplied); }, nullptr, true},
      {"moved", [] { return QImage(10, 8, QImage::Format_RGB32); }, [](QPainter& P) { P.translate(3, 2); }, true, 3, 2},
      {"16-bit pixels", [] { return QImage(10, 8, QImage::Format_RGB16); }, nullptr, false},
      {"bytes in another order", [] { return QImage(10, 8, QImage::Format_RGBX8888); }, nullptr, false},
      {"scaled", [] { return QImage(10, 8, QImage::Format_RGB32); }, [](QPainter& P) { P.scale(2, 2); }, false},
      {"rotated", [] { return QImage(10, 8, QImage::Format_RGB32); }, [](QPainter& P) { P.rotate(90); }, false},
      {"two device pixels a logical one",
       [] {
         QImage i(20, 16, QImage::Format_RGB32);
         i.setDevicePixelRatio(2);
         return i;
       },
       nullptr, false},
      {"padded rows", [] { return QImage(padded.data(), 10, 8, 12 * 4, QImage::Format_RGB32); }, nullptr, false},
  };
  for (const Case& c : cases) {
    QImage image = c.Make();
    image.fill(0x123456);
    const QImage before = image.copy();
    const uchar* bits = image.constBits();
    QPainter painter(&image);
    if (c.Move) c.Move(painter);
    const std::optional<vclqt::FrameBuffer> b = vclqt::WritableFrameBuffer(painter);
    ASSERT_EQ(b.has_value(), c.Writable) << c.Name;
    if (b) {
      EXPECT_EQ(static_cast<const void*>(b->Pixels), static_cast<const void*>(bits)) << c.Name;
      EXPECT_EQ(b->Width, image.width()) << c.Name;
      EXPECT_EQ(b->Height, image.height()) << c.Name;
      EXPECT_EQ(b->X, c.X) << c.Name;
      EXPECT_EQ(b->Y, c.Y) << c.Name;
      EXPECT_EQ(b->Bytes(), static_cast<size_t>(image.sizeInBytes())) << c.Name;
      // An image is no window's buffer: its fourth byte may be an alpha.
      EXPECT_FALSE(b->FourthByteUnused) << c.Name;
    }
    painter.end();
    // Not detached into a copy, not written.
    EXPECT_EQ(image.constBits(), bits) << c.Name;
    EXPECT_EQ(image, before) << c.Name;
  }
}

}  // namespace
