#include "qt/Clipboard.h"

#include <QGuiApplication>
#include <QPointer>
#include <QSocketNotifier>
#include <QTimer>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <utility>
#include <vector>

#include <xcb/xcb.h>

#include "qt/XWindow.h"

namespace vclqt {

namespace {

// The targets asked for, in the order Qt's own paste prefers them: text as
// UTF-8 under either of its names, then as Latin-1. An owner refuses those
// it lacks at once.
constexpr const char* kAtomNames[] = {"CLIPBOARD", "UTF8_STRING", "text/plain;charset=utf-8",
                                      "STRING",    "INCR",        "SETTINGS_PASTE"};
enum : int { kClipboard, kUtf8String, kTextPlainUtf8, kString, kIncr, kProperty, kAtomCount };
constexpr int kTargets[] = {kUtf8String, kTextPlainUtf8, kString};
constexpr int kTargetCount = 3;

// Asks the owner of a selection for its text on a connection of its own, so
// that the answer comes through the event loop, which goes on meanwhile.
// Qt's connection cannot be used: Qt reads every event on it.
class XSelectionReader : public QObject {
 public:
  // The reader of the program's display, made at the first paste; null when
  // no connection of its own can be had.
  static XSelectionReader* Get() {
    static QPointer<XSelectionReader> reader;
    static bool failed = false;
    if (!reader && !failed) {
      auto made = std::make_unique<XSelectionReader>();
      if (made->Open())
        reader = made.release();
      else
        failed = true;
    }
    return reader;
  }

  XSelectionReader() : QObject(qApp) {
    FDeadline.setSingleShot(true);
    connect(&FDeadline, &QTimer::timeout, this, [this] { Finish(std::nullopt); });
  }
  ~XSelectionReader() override {
    delete FNotifier;
    if (FConnection) xcb_disconnect(FConnection);
  }
  XSelectionReader(const XSelectionReader&) = delete;
  XSelectionReader& operator=(const XSelectionReader&) = delete;

  void Request(QClipboard::Mode Mode, QObject* Context, std::function<void(std::optional<QString>)> Done) {
    const xcb_atom_t selection = Mode == QClipboard::Selection ? xcb_atom_t{XCB_ATOM_PRIMARY} : FAtoms[kClipboard];
    // A second question about the same selection waits for the same answer.
    if (!FWaiting.empty() && selection == FSelection) {
      FWaiting.push_back({Context, std::move(Done)});
      return;
    }
    FWaiting.clear();
    FWaiting.push_back({Context, std::move(Done)});
    FSelection = selection;
    FTry = 0;
    FIncremental = false;
    FData.clear();
    FDeadline.start(kPasteWaitMs);
    Ask();
  }

 private:
  bool Open() {
    FConnection = xcb_connect(nullptr, nullptr);
    if (!FConnection || xcb_connection_has_error(FConnection)) return false;
    xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(FConnection)).data;
    if (!screen) return false;
    xcb_intern_atom_cookie_t cookies[kAtomCount];
    for (int i = 0; i < kAtomCount; ++i)
      cookies[i] = xcb_intern_atom(FConnection, 0, static_cast<uint16_t>(strlen(kAtomNames[i])), kAtomNames[i]);
    for (int i = 0; i < kAtomCount; ++i) {
      xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(FConnection, cookies[i], nullptr);
      if (!reply) return false;
      FAtoms[i] = reply->atom;
      free(reply);
    }
    // Never mapped; it hears of its property's changes, for answers that
    // come in parts.
    FWindow = xcb_generate_id(FConnection);
    const uint32_t events = XCB_EVENT_MASK_PROPERTY_CHANGE;
    xcb_create_window(FConnection, XCB_COPY_FROM_PARENT, FWindow, screen->root, 0, 0, 1, 1, 0,
                      XCB_WINDOW_CLASS_INPUT_ONLY, XCB_COPY_FROM_PARENT, XCB_CW_EVENT_MASK, &events);
    xcb_flush(FConnection);
    FNotifier = new QSocketNotifier(xcb_get_file_descriptor(FConnection), QSocketNotifier::Read);
    connect(FNotifier, &QSocketNotifier::activated, this, [this] { ReadEvents(); });
    return !xcb_connection_has_error(FConnection);
  }

  void Ask() {
    xcb_convert_selection(FConnection, FWindow, FSelection, FAtoms[kTargets[FTry]], FAtoms[kProperty],
                          XCB_CURRENT_TIME);
    xcb_flush(FConnection);
  }

  void ReadEvents() {
    // Also the events read meanwhile with the replies below.
    while (xcb_generic_event_t* e = xcb_poll_for_event(FConnection)) {
      Handle(e);
      free(e);
    }
    if (xcb_connection_has_error(FConnection)) {
      FNotifier->setEnabled(false);
      Finish(std::nullopt);
    }
  }

  // The property's value, deleted from the window as it is read: the owner
  // of an answer in parts sends the next part then.
  bool TakeProperty(xcb_atom_t& Type, QByteArray& Data) {
    auto cookie =
        xcb_get_property(FConnection, 1, FWindow, FAtoms[kProperty], XCB_GET_PROPERTY_TYPE_ANY, 0, UINT32_MAX / 4);
    xcb_get_property_reply_t* reply = xcb_get_property_reply(FConnection, cookie, nullptr);
    if (!reply) return false;
    Type = reply->type;
    Data = QByteArray(static_cast<const char*>(xcb_get_property_value(reply)),
                      xcb_get_property_value_length(reply) * (reply->format / 8));
    free(reply);
    xcb_flush(FConnection);
    return true;
  }

  void Handle(const xcb_generic_event_t* E) {
    if (FWaiting.empty()) return;
    const uint8_t type = E->response_type & 0x7F;
    if (type == XCB_SELECTION_NOTIFY) {
      const auto* n = reinterpret_cast<const xcb_selection_notify_event_t*>(E);
      // A late answer to a question given up on may still come.
      if (n->requestor != FWindow || n->selection != FSelection || n->target != FAtoms[kTargets[FTry]] || FIncremental)
        return;
      if (n->property == XCB_NONE) {
        // No text of that kind: the next kind, or the owner has no text.
        if (++FTry < kTargetCount)
          Ask();
        else
          Finish(QString());
        return;
      }
      xcb_atom_t valueType = XCB_NONE;
      QByteArray data;
      if (!TakeProperty(valueType, data)) return Finish(std::nullopt);
      if (valueType == FAtoms[kIncr]) {
        FIncremental = true;  // the parts follow, each in a new value
        return;
      }
      return Finish(Decode(data));
    }
    if (type == XCB_PROPERTY_NOTIFY && FIncremental) {
      const auto* p = reinterpret_cast<const xcb_property_notify_event_t*>(E);
      if (p->window != FWindow || p->atom != FAtoms[kProperty] || p->state != XCB_PROPERTY_NEW_VALUE) return;
      xcb_atom_t valueType = XCB_NONE;
      QByteArray part;
      if (!TakeProperty(valueType, part)) return Finish(std::nullopt);
      if (part.isEmpty()) return Finish(Decode(FData));  // an empty part ends the answer
      FData += part;
    }
  }

  QString Decode(QByteArray Data) const {
    // Some owners end the text with a zero, as C strings do.
    if (Data.endsWith('\0')) Data.chop(1);
    return kTargets[FTry] == kString ? QString::fromLatin1(Data) : QString::fromUtf8(Data);
  }

  void Finish(std::optional<QString> Text) {
    FDeadline.stop();
    const auto waiting = std::exchange(FWaiting, {});
    FData.clear();
    FIncremental = false;
    for (const Waiter& w : waiting)
      if (w.Context) w.Done(Text);
  }

  xcb_connection_t* FConnection = nullptr;
  xcb_window_t FWindow = 0;
  xcb_atom_t FAtoms[kAtomCount] = {};
  QSocketNotifier* FNotifier = nullptr;
  QTimer FDeadline;
  // Who waits for the answer to the question asked.
  struct Waiter {
    QPointer<QObject> Context;
    std::function<void(std::optional<QString>)> Done;
  };
  std::vector<Waiter> FWaiting;
  xcb_atom_t FSelection = 0;
  int FTry = 0;
  bool FIncremental = false;
  QByteArray FData;
};

}  // namespace

void RequestClipboardText(QClipboard::Mode Mode, QObject* Context, std::function<void(std::optional<QString>)> Done) {
  QClipboard* clipboard = QGuiApplication::clipboard();
  const bool own = Mode == QClipboard::Selection ? clipboard->ownsSelection() : clipboard->ownsClipboard();
  if (!own && OnX11()) {
    if (XSelectionReader* reader = XSelectionReader::Get()) {
      reader->Request(Mode, Context, std::move(Done));
      return;
    }
  }
  // The program's own text, a window system that keeps it (offscreen), or
  // Qt's answer where no reader of our own exists (on Wayland Qt waits for
  // the owner about a second at most).
  Done(clipboard->text(Mode));
}

}  // namespace vclqt
