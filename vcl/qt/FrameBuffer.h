// Direct access to the buffer a painter draws into, for a surface that writes
// its pixels there itself instead of through a picture of its own.
#pragma once

#include <QPainter>
#include <cstddef>
#include <cstdint>
#include <optional>

namespace vclqt {

// A frame buffer the canvas can write into as it is: 32-bit pixels in our
// byte order, one device pixel for each logical one, rows one after another.
struct FrameBuffer {
  uint32_t* Pixels = nullptr;
  int Width = 0, Height = 0;
  int X = 0, Y = 0;  // where the painted widget's top-left corner lies in it
  // A window's own buffer that reaches an X server as it is, for a window
  // without alpha (24 bits a pixel): the server has no use for a fourth byte.
  bool FourthByteUnused = false;
  size_t Bytes() const { return size_t{4} * static_cast<size_t>(Width) * static_cast<size_t>(Height); }
};

// The painter's frame buffer when it is one as above and the painter is only
// moved, not scaled; otherwise none. Asks and changes nothing.
std::optional<FrameBuffer> WritableFrameBuffer(QPainter& Painter);

}  // namespace vclqt
