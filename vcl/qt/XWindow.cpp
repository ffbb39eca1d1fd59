#include "qt/XWindow.h"

#include <QtGui/qguiapplication_platform.h>
#include <QAbstractNativeEventFilter>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QImage>
#include <QPoint>
#include <QRect>
#include <QThread>
#include <QWidget>
#include <QWindow>
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <utility>
#include <vector>

#include <xcb/xcb.h>

namespace vclqt {

namespace {

xcb_connection_t* Connection() {
  auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
  return x11 ? x11->connection() : nullptr;
}

const xcb_visualtype_t* FindVisual(xcb_connection_t* C, xcb_visualid_t Id, uint8_t& Depth) {
  for (auto roots = xcb_setup_roots_iterator(xcb_get_setup(C)); roots.rem; xcb_screen_next(&roots))
    for (auto depths = xcb_screen_allowed_depths_iterator(roots.data); depths.rem; xcb_depth_next(&depths))
      for (auto v = xcb_depth_visuals_iterator(depths.data); v.rem; xcb_visualtype_next(&v))
        if (v.data->visual_id == Id) {
          Depth = depths.data->depth;
          return v.data;
        }
  return nullptr;
}

// The visuals of the program's top-level windows, asked once each.
struct WindowVisual {
  xcb_window_t Window = 0;
  unsigned Request = 0;  // the question, while its answer is unread
  const xcb_visualtype_t* Visual = nullptr;
  uint8_t Depth = 0;
};
constexpr size_t kMaxWindowVisuals = 32;

std::vector<WindowVisual>& WindowVisuals() {
  static std::vector<WindowVisual> visuals;
  return visuals;
}

std::vector<WindowVisual>::iterator Find(xcb_window_t W) {
  auto& visuals = WindowVisuals();
  return std::find_if(visuals.begin(), visuals.end(), [W](const WindowVisual& v) { return v.Window == W; });
}

void Drop(xcb_connection_t* C, std::vector<WindowVisual>::iterator It) {
  if (It->Request) xcb_discard_reply(C, It->Request);
  WindowVisuals().erase(It);
}

WindowVisual& Ask(xcb_connection_t* C, xcb_window_t W) {
  auto& visuals = WindowVisuals();
  if (auto it = Find(W); it != visuals.end()) return *it;
  if (visuals.size() >= kMaxWindowVisuals) Drop(C, visuals.begin());
  visuals.push_back({W, xcb_get_window_attributes(C, W).sequence});
  xcb_flush(C);
  return visuals.back();
}

// The window's visual when it is a true-colour one, and its depth; a round
// trip only for a window whose visual was not asked for before.
const xcb_visualtype_t* TrueColorVisual(xcb_connection_t* C, xcb_window_t W, uint8_t& Depth) {
  WindowVisual& v = Ask(C, W);
  if (v.Request) {
    auto* a =
        xcb_get_window_attributes_reply(C, xcb_get_window_attributes_cookie_t{std::exchange(v.Request, 0u)}, nullptr);
    if (a) v.Visual = FindVisual(C, a->visual, v.Depth);
    free(a);
  }
  Depth = v.Depth;
  return v.Visual && v.Visual->_class == XCB_VISUAL_CLASS_TRUE_COLOR ? v.Visual : nullptr;
}

// The native window of a top-level widget, without making one: winId() would
// mark a window that rides on another native, and Qt then makes every child
// of the other window native too, each an X window without a background.
xcb_window_t NativeWindow(QWidget* Window) {
  if (!Window || !Window->testAttribute(Qt::WA_WState_Created)) return 0;
  QWindow* handle = Window->windowHandle();
  return handle ? static_cast<xcb_window_t>(handle->winId()) : xcb_window_t{0};
}

// An 8-bit channel scaled into the bits of Mask. Into fewer bits it keeps the
// top ones, as Qt's own conversion does for a 16-bit buffer: the server's
// pixels before a paint are then the ones the paint puts there.
uint32_t Channel(uint32_t Value, uint32_t Mask) {
  if (!Mask) return 0;
  int shift = 0;
  while (!((Mask >> shift) & 1)) ++shift;
  const uint32_t max = Mask >> shift;
  if (max < 255) {
    int bits = 0;
    while (max >> bits) ++bits;
    return (Value >> (8 - bits)) << shift;
  }
  return ((Value * max + 127) / 255) << shift;
}

uint32_t PixelOf(const xcb_visualtype_t& V, uint32_t Rgb) {
  return Channel((Rgb >> 16) & 0xFF, V.red_mask) | Channel((Rgb >> 8) & 0xFF, V.green_mask) |
         Channel(Rgb & 0xFF, V.blue_mask);
}

// Tool windows offer the close box only. The Motif hints Qt writes for them
// say so, and most managers follow those; one that ignores them (openbox: it
// still allows minimising and maximising) takes a window pinned open from a
// menu as one that can do neither, while another (fluxbox) gives such a
// window no buttons at all. What a manager makes of the hints shows in the
// actions it allows the first tool window it frames: allowing it to minimise
// against the hints gives that window, and every tool window after it
// before it maps, the menu type first, before Qt's utility type.
class CloseOnlyTools : public QAbstractNativeEventFilter {
 public:
  explicit CloseOnlyTools(xcb_connection_t* C) : FConnection(C) {
    xcb_intern_atom_cookie_t cookies[kAtoms];
    for (size_t i = 0; i < kAtoms; ++i) cookies[i] = xcb_intern_atom(C, 0, strlen(kNames[i]), kNames[i]);
    for (size_t i = 0; i < kAtoms; ++i) {
      xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(C, cookies[i], nullptr);
      FAtom[i] = reply ? reply->atom : xcb_atom_t{XCB_ATOM_NONE};
      free(reply);
    }
  }
  void Showing(QWidget* Window) {
    if (std::find(std::begin(FAtom), std::end(FAtom), xcb_atom_t{XCB_ATOM_NONE}) != std::end(FAtom)) return;
    if (FHints == Hints::Ignored) {
      MarkMenu(NativeWindow(Window));
    } else if (FHints == Hints::Unknown) {
      FWatched.erase(std::remove(FWatched.begin(), FWatched.end(), nullptr), FWatched.end());
      FWatched.push_back(Window);
    }
  }
  bool nativeEventFilter(const QByteArray& Type, void* Message, qintptr*) override {
    if (FWatched.empty() || Type != "xcb_generic_event_t") return false;
    const auto* e = static_cast<const xcb_generic_event_t*>(Message);
    if ((e->response_type & 0x7F) != XCB_PROPERTY_NOTIFY) return false;
    const auto* p = reinterpret_cast<const xcb_property_notify_event_t*>(e);
    if (p->state != XCB_PROPERTY_NEW_VALUE || p->atom != FAtom[kAllowed]) return false;
    const auto it = std::find_if(FWatched.begin(), FWatched.end(),
                                 [&](const QPointer<QWidget>& W) { return W && NativeWindow(W) == p->window; });
    if (it == FWatched.end()) return false;
    bool minimise = false;
    xcb_get_property_reply_t* reply = xcb_get_property_reply(
        FConnection, xcb_get_property(FConnection, 0, p->window, FAtom[kAllowed], XCB_ATOM_ATOM, 0, 64), nullptr);
    if (reply && reply->format == 32) {
      const auto* actions = static_cast<const xcb_atom_t*>(xcb_get_property_value(reply));
      const int count = xcb_get_property_value_length(reply) / 4;
      minimise = std::find(actions, actions + count, FAtom[kMinimize]) != actions + count;
    }
    free(reply);
    FHints = minimise ? Hints::Ignored : Hints::Followed;
    if (minimise)
      for (const QPointer<QWidget>& w : FWatched)
        if (w && w->isVisible()) MarkMenu(NativeWindow(w));
    FWatched.clear();
    return false;
  }

 private:
  enum { kType, kMenu, kUtility, kNormal, kAllowed, kMinimize, kAtoms };
  static constexpr const char* kNames[kAtoms] = {"_NET_WM_WINDOW_TYPE",         "_NET_WM_WINDOW_TYPE_MENU",
                                                 "_NET_WM_WINDOW_TYPE_UTILITY", "_NET_WM_WINDOW_TYPE_NORMAL",
                                                 "_NET_WM_ALLOWED_ACTIONS",     "_NET_WM_ACTION_MINIMIZE"};
  void MarkMenu(xcb_window_t W) {
    if (!W) return;
    // In order of preference: a manager takes the first type it knows.
    xcb_change_property(FConnection, XCB_PROP_MODE_REPLACE, W, FAtom[kType], XCB_ATOM_ATOM, 32, 3, FAtom + kMenu);
    xcb_flush(FConnection);
  }

  enum class Hints { Unknown, Followed, Ignored };
  xcb_connection_t* FConnection;
  xcb_atom_t FAtom[kAtoms];
  Hints FHints = Hints::Unknown;
  std::vector<QPointer<QWidget>> FWatched;
};

void SetBackgroundPixel(xcb_connection_t* C, xcb_window_t W, const xcb_visualtype_t& V, uint32_t Rgb) {
  const uint32_t pixel = PixelOf(V, Rgb);
  xcb_change_window_attributes(C, W, XCB_CW_BACK_PIXEL, &pixel);
  xcb_flush(C);
}

// The application's one filter of the type, made and installed at its first
// use and gone before the application is.
template <class Filter>
Filter& AppFilter(xcb_connection_t* C) {
  static Filter* filter = nullptr;
  if (!filter) {
    filter = new Filter(C);
    qApp->installNativeEventFilter(filter);
    qAddPostRoutine([] { delete std::exchange(filter, nullptr); });
  }
  return *filter;
}

}  // namespace

bool OnX11() { return Connection() != nullptr; }

bool XWindowManagerRunning() {
  xcb_connection_t* c = Connection();
  if (!c) return false;
  // A manager that follows the freedesktop hints names a window of its own on
  // the root, which names itself; one that does not still holds the root's
  // redirection of child window changes, which only one client can have.
  // A manager that has gone leaves its name on the root behind: the window
  // it names is gone or no longer names itself.
  const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(c)).data;
  static const char kCheck[] = "_NET_SUPPORTING_WM_CHECK";
  xcb_intern_atom_reply_t* atom = xcb_intern_atom_reply(c, xcb_intern_atom(c, 1, sizeof kCheck - 1, kCheck), nullptr);
  auto named = [&](xcb_window_t W) -> xcb_window_t {
    xcb_window_t result = XCB_WINDOW_NONE;
    xcb_get_property_reply_t* prop =
        xcb_get_property_reply(c, xcb_get_property(c, 0, W, atom->atom, XCB_ATOM_WINDOW, 0, 1), nullptr);
    if (prop && xcb_get_property_value_length(prop) >= 4)
      result = *static_cast<const xcb_window_t*>(xcb_get_property_value(prop));
    free(prop);
    return result;
  };
  bool found = false;
  if (atom && atom->atom != XCB_ATOM_NONE) {
    const xcb_window_t check = named(screen->root);
    found = check != XCB_WINDOW_NONE && named(check) == check;
  }
  free(atom);
  if (found) return true;
  xcb_get_window_attributes_reply_t* attrs =
      xcb_get_window_attributes_reply(c, xcb_get_window_attributes(c, screen->root), nullptr);
  found = attrs && (attrs->all_event_masks & XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT);
  free(attrs);
  return found;
}

bool XWindowGeometry(QWidget* Window, QRect& Geometry) {
  xcb_connection_t* c = Connection();
  if (!c || !Window->testAttribute(Qt::WA_WState_Created) || !Window->windowHandle()) return false;
  const auto w = static_cast<xcb_window_t>(Window->windowHandle()->winId());
  const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
  auto* g = xcb_get_geometry_reply(c, xcb_get_geometry(c, w), nullptr);
  auto* t = xcb_translate_coordinates_reply(c, xcb_translate_coordinates(c, w, root, 0, 0), nullptr);
  const bool ok = g && t;
  if (ok) {
    const qreal ratio = Window->devicePixelRatioF();
    Geometry =
        QRect(qRound(t->dst_x / ratio), qRound(t->dst_y / ratio), qRound(g->width / ratio), qRound(g->height / ratio));
  }
  free(g);
  free(t);
  return ok;
}

void AskXVisual(QWidget* Window) {
  xcb_connection_t* c = Connection();
  if (const xcb_window_t w = c ? NativeWindow(Window) : 0) Ask(c, w);
}

void ForgetXWindow(QWidget* Window) {
  xcb_connection_t* c = Connection();
  const xcb_window_t w = c ? NativeWindow(Window) : 0;
  if (auto it = Find(w); w && it != WindowVisuals().end()) Drop(c, it);
}

void SetXBackgroundColor(QWidget* Window, uint32_t Rgb) {
  xcb_connection_t* c = Connection();
  const xcb_window_t w = c ? NativeWindow(Window) : 0;
  if (!w) return;
  uint8_t depth = 0;
  if (const xcb_visualtype_t* v = TrueColorVisual(c, w, depth)) SetBackgroundPixel(c, w, *v, Rgb);
}

void OfferCloseOnly(QWidget* Window) {
  xcb_connection_t* c = Connection();
  if (!c || !NativeWindow(Window)) return;
  AppFilter<CloseOnlyTools>(c).Showing(Window);
}

bool XFirstFrame::Add(const QPoint& At, const QImage& Picture) {
  if (Picture.isNull()) return false;
  const QImage image = Picture.convertToFormat(QImage::Format_RGB32);
  return Add(At, reinterpret_cast<const uint32_t*>(image.constBits()), image.width(), image.height(),
             static_cast<int>(image.bytesPerLine() / 4));
}

bool XFirstFrame::Add(const QPoint& At, const uint32_t* Rows, int Width, int Height, int Stride) {
  xcb_connection_t* c = Connection();
  if (!c || !Rows || Width <= 0 || Height <= 0 || Stride < Width || !FWindow ||
      !FWindow->testAttribute(Qt::WA_WState_Created))
    return false;
  if (Width > 32767 || Height > 32767 || std::abs(At.x()) > 32767 || std::abs(At.y()) > 32767) return false;
  const auto parent = static_cast<xcb_window_t>(FWindow->winId());
  if (FNative && FNative != parent) return false;
  uint8_t depth = 0;
  const xcb_visualtype_t* v = TrueColorVisual(c, parent, depth);
  if (!v) return false;
  // Pixels of 32 bits are all this writes.
  const xcb_setup_t* setup = xcb_get_setup(c);
  bool bits32 = false;
  for (auto f = xcb_setup_pixmap_formats_iterator(setup); f.rem; xcb_format_next(&f))
    if (f.data->depth == depth) bits32 = f.data->bits_per_pixel == 32;
  if (!bits32) return false;

  // The rows go as they are to a little-endian server of the usual masks
  // that ignores the fourth byte; any other server gets each pixel converted.
  const bool asIs = depth == 24 && v->red_mask == 0xFF0000 && v->green_mask == 0xFF00 && v->blue_mask == 0xFF &&
                    setup->image_byte_order == XCB_IMAGE_ORDER_LSB_FIRST &&
                    QSysInfo::ByteOrder == QSysInfo::LittleEndian;
  const bool swap =
      setup->image_byte_order == XCB_IMAGE_ORDER_MSB_FIRST && QSysInfo::ByteOrder == QSysInfo::LittleEndian;
  const uint32_t alpha = depth == 32 ? 0xFF000000u : 0;

  const xcb_pixmap_t pixmap = xcb_generate_id(c);
  xcb_create_pixmap(c, depth, pixmap, parent, static_cast<uint16_t>(Width), static_cast<uint16_t>(Height));
  const xcb_gcontext_t gc = xcb_generate_id(c);
  xcb_create_gc(c, gc, pixmap, 0, nullptr);
  // The rows go in bands that each fit one request.
  const size_t rowBytes = static_cast<size_t>(Width) * 4;
  const size_t maxBytes = static_cast<size_t>(xcb_get_maximum_request_length(c)) * 4 - 64;
  const int band = static_cast<int>(std::clamp<size_t>(maxBytes / rowBytes, 1, static_cast<size_t>(Height)));
  std::vector<uint32_t> converted;
  for (int top = 0; top < Height; top += band) {
    const int rows = std::min(band, Height - top);
    const uint32_t* data = Rows + static_cast<size_t>(top) * Stride;
    if (!asIs || Stride != Width) {
      converted.resize(static_cast<size_t>(rows) * Width);
      for (int y = 0; y < rows; ++y) {
        const uint32_t* src = data + static_cast<size_t>(y) * Stride;
        uint32_t* dst = converted.data() + static_cast<size_t>(y) * Width;
        for (int x = 0; x < Width; ++x) dst[x] = asIs ? src[x] : PixelOf(*v, src[x] & 0xFFFFFF) | alpha;
      }
      // A big-endian server reads each pixel's bytes the other way round.
      if (swap)
        for (uint32_t& p : converted) p = __builtin_bswap32(p);
      data = converted.data();
    }
    xcb_put_image(c, XCB_IMAGE_FORMAT_Z_PIXMAP, pixmap, gc, static_cast<uint16_t>(Width), static_cast<uint16_t>(rows),
                  0, static_cast<int16_t>(top), 0, depth, static_cast<uint32_t>(rows * rowBytes),
                  reinterpret_cast<const uint8_t*>(data));
  }
  xcb_free_gc(c, gc);
  // A window of the parent's depth and visual, mapped now and so shown with
  // its parent; it takes no input of its own, so events reach the parent.
  const xcb_window_t part = xcb_generate_id(c);
  const uint32_t values[] = {pixmap};
  xcb_create_window(c, XCB_COPY_FROM_PARENT, part, parent, static_cast<int16_t>(At.x()), static_cast<int16_t>(At.y()),
                    static_cast<uint16_t>(Width), static_cast<uint16_t>(Height), 0, XCB_WINDOW_CLASS_INPUT_OUTPUT,
                    XCB_COPY_FROM_PARENT, XCB_CW_BACK_PIXMAP, values);
  // The window holds the pixmap as long as it is its background.
  xcb_free_pixmap(c, pixmap);
  xcb_map_window(c, part);
  xcb_flush(c);
  FNative = parent;
  FParts.push_back(part);
  return true;
}

void XFirstFrame::Release(uint32_t Rgb) {
  if (FParts.empty()) return;
  xcb_connection_t* c = Connection();
  std::vector<uint32_t> parts;
  parts.swap(FParts);
  // The parts went with their window if the window system made it anew.
  if (!c || !FWindow || !FWindow->testAttribute(Qt::WA_WState_Created) || FWindow->winId() != FNative) return;
  const auto parent = static_cast<xcb_window_t>(FNative);
  // Without a background the server leaves the uncovered pixels as they are;
  // the program's repaint of them is the same picture.
  const uint32_t none = XCB_BACK_PIXMAP_NONE;
  xcb_change_window_attributes(c, parent, XCB_CW_BACK_PIXMAP, &none);
  for (uint32_t part : parts) xcb_destroy_window(c, part);
  // The visual is known from the pictures' Add: no round trip, which would
  // wait while the server is still busy with the first paint.
  uint8_t depth = 0;
  if (const xcb_visualtype_t* v = TrueColorVisual(c, parent, depth))
    SetBackgroundPixel(c, parent, *v, Rgb);
  else
    xcb_flush(c);
}

XFirstFrame::~XFirstFrame() {
  // Only the X windows: the background stays as it is.
  xcb_connection_t* c = Connection();
  if (!c || FParts.empty() || !FWindow || !FWindow->testAttribute(Qt::WA_WState_Created) || FWindow->winId() != FNative)
    return;
  for (uint32_t part : FParts) xcb_destroy_window(c, part);
  xcb_flush(c);
}

}  // namespace vclqt
