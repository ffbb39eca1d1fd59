// What the layer asks of the X server itself, beside Qt, for a top-level
// window: its background, which the server shows wherever the program has
// not painted, from the window's mapping to its first paint, and on any
// exposure while the program is busy. Nothing happens on other window systems.
#pragma once

#include <QPointer>
#include <QWidget>
#include <cstdint>
#include <vector>

class QImage;
class QPoint;
class QRect;

namespace vclqt {

// The program runs on an X server.
bool OnX11();
// A window manager runs on that server: it places new windows and frames them.
bool XWindowManagerRunning();
// The place (on the screen) and size of the window inside its frame as the
// X server has them now, in the window's logical pixels; false when it
// cannot tell. A round trip: Qt's own idea may lag behind a window manager.
bool XWindowGeometry(QWidget* Window, QRect& Geometry);
// Asks the X server for the visual of the window, which has its native
// window, without waiting for the answer: what needs the visual later reads
// it then, without a round trip of its own.
void AskXVisual(QWidget* Window);
// Forgets what was asked of the window, whose native window is going.
void ForgetXWindow(QWidget* Window);
// A plain colour, 0xRRGGBB.
void SetXBackgroundColor(QWidget* Window, uint32_t Rgb);
// Says that Qt is about to map the tool window Window, which is to offer its
// close box only (no minimise, no maximise) and stay resizable.
void OfferCloseOnly(QWidget* Window);

// Pictures that a window shows from the moment the X server maps it, before
// the program has painted: small X windows of our own inside it, each with a
// part's picture as its background, over a background of the window's colour.
// Only the parts that differ from that colour cost memory and transfer.
class XFirstFrame {
 public:
  explicit XFirstFrame(QWidget* Window) : FWindow(Window) {}
  ~XFirstFrame();
  XFirstFrame(const XFirstFrame&) = delete;
  XFirstFrame& operator=(const XFirstFrame&) = delete;
  // Puts Picture (device pixels) at At (device pixels) of the window, which
  // must have its native window and not be mapped yet; false when the
  // server or the window's visual cannot take it.
  bool Add(const QPoint& At, const QImage& Picture);
  // The same from rows of 32-bit pixels 0x??RRGGBB whose fourth byte is no
  // alpha, Stride pixels apart.
  bool Add(const QPoint& At, const uint32_t* Rows, int Width, int Height, int Stride);
  bool Empty() const { return FParts.empty(); }
  // Takes the pictures away without a flash: where the program has not
  // painted over them yet, their pixels stay until it does. Then the window's
  // background is the colour Rgb again.
  void Release(uint32_t Rgb);

 private:
  QPointer<QWidget> FWindow;
  uintptr_t FNative = 0;  // the X window the parts were made in
  std::vector<uint32_t> FParts;
};

}  // namespace vclqt
