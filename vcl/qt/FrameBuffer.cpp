/*
 * Lends out the raw pixels behind a painter when they are a plain 32-bit image, and returns
 * nothing for other targets.
 */
#include "qt/FrameBuffer.h"

#include <QBackingStore>
#include <QPaintEngine>
#include <QWidget>
#include <QWindow>

#include "qt/XWindow.h"

namespace vclqt {

std::optional<FrameBuffer> WritableFrameBuffer(QPainter& Painter) {
  QPaintEngine* engine = Painter.paintEngine();
  QPaintDevice* device = engine ? engine->paintDevice() : nullptr;
  // The type test must precede the cast below, which is unchecked.
  if (!device || device->devType() != QInternal::Image) return std::nullopt;
  auto* image = static_cast<QImage*>(device);
  const QTransform t = Painter.deviceTransform();
  const bool layout = image->format() == QImage::Format_RGB32 || image->format() == QImage::Format_ARGB32 ||
                      image->format() == QImage::Format_ARGB32_Premultiplied;
  // Rows must follow each other without gaps, 400 bytes for a width of 100, as the result carries
  // no stride. A scale or rotation could not be expressed by X and Y alone.
  if (!layout || image->devicePixelRatio() != 1.0 || t.type() > QTransform::TxTranslate ||
      image->bytesPerLine() != qsizetype{4} * image->width())
    return std::nullopt;
  // The pixels stay the image's own, so the result must not outlive it.
  FrameBuffer b;
  // constBits: the frame buffer must not be detached into a copy.
  b.Pixels = reinterpret_cast<uint32_t*>(const_cast<uchar*>(image->constBits()));
  b.Width = image->width();
  b.Height = image->height();
  // The painter's origin within the image; a fractional shift is cut towards zero, 10.6 to 10.
  b.X = static_cast<int>(t.dx());
  b.Y = static_cast<int>(t.dy());
  if (OnX11() && Painter.device()->devType() == QInternal::Widget) {
    // Qt keeps such a buffer in a format with alpha whose bytes are the same.
    const QWidget* window = static_cast<QWidget*>(Painter.device())->window();
    QBackingStore* store = window->backingStore();
    // A widget can also be painted into some other image, whose alpha may matter, hence the
    // comparison with the window's own store.
    b.FourthByteUnused = store && store->paintDevice() == device && window->windowHandle() &&
                         !window->windowHandle()->format().hasAlpha();
  }
  return b;
}

}  // namespace vclqt
