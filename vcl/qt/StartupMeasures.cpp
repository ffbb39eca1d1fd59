#include "qt/StartupMeasures.h"

#include <pthread.h>
#include <sched.h>
#include <sys/mman.h>
#include <unistd.h>
#include <QBackingStore>
#include <QImage>
#include <QPointer>
#include <QWidget>
#include <QWindow>

#include <algorithm>
#include <array>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <future>
#include <string_view>
#include <thread>
#include <utility>

#include "qt/Text.h"

namespace vclqt {

namespace {

// ------------------------------------------------------------------ the switch

// In the order of TStartupMeasure.
constexpr std::array<std::string_view, 4> kNames = {"prefault", "font-thread", "affinity", "first-frame"};
static_assert(kNames.size() == static_cast<size_t>(TStartupMeasure::FirstFrame) + 1);
constexpr unsigned kAll = (1u << kNames.size()) - 1;

// One bit a measure, from the variable's words taken in order.
unsigned ReadSwitch(const char* Value) {
  unsigned on = kAll;
  if (!Value) return on;
  std::string_view rest(Value);
  while (!rest.empty()) {
    const size_t comma = rest.find(',');
    std::string_view word = rest.substr(0, comma);
    rest = comma == std::string_view::npos ? std::string_view() : rest.substr(comma + 1);
    if (word.empty()) continue;
    if (word == "none" || word == "all") {
      on = word == "none" ? 0 : kAll;
      continue;
    }
    const bool off = word.front() == '-';
    if (off) word.remove_prefix(1);
    const auto it = std::find(kNames.begin(), kNames.end(), word);
    if (it == kNames.end()) {
      std::fprintf(stderr, "VCL_STARTUP_MEASURES: no start-up measure is called \"%.*s\"\n",
                   static_cast<int>(word.size()), word.data());
      continue;
    }
    const unsigned bit = 1u << (it - kNames.begin());
    on = off ? on & ~bit : on | bit;
  }
  return on;
}

// ------------------------------------------------------------ helper threads

// Keeps thread T, just started, off the processor its creator runs on, when
// the process may use another. A new thread starts on its creator's
// processor and waits there until the creator sleeps or the scheduler moves
// it, which can take a millisecond or more; once it runs there, it pushes
// the creator to other processors, whose caches hold nothing of it. Either
// way the main thread's start-up work is what waits.
void KeepOffCreatorsCpu(std::thread& T) {
  if (!T.joinable() || !StartupMeasureOn(TStartupMeasure::Affinity)) return;
  cpu_set_t allowed;
  CPU_ZERO(&allowed);
  if (sched_getaffinity(0, sizeof allowed, &allowed) != 0) return;
  const int here = sched_getcpu();
  if (here < 0 || !CPU_ISSET(here, &allowed) || CPU_COUNT(&allowed) < 2) return;
  CPU_CLR(here, &allowed);
  // A hint: where it cannot be followed, the thread runs where it is.
  (void)pthread_setaffinity_np(T.native_handle(), sizeof allowed, &allowed);
}

// A thread for start-up work beside the main thread, running Work.
template <typename F>
std::thread StartHelperThread(F&& Work) {
  std::thread t(std::forward<F>(Work));
  KeepOffCreatorsCpu(t);
  return t;
}

// ----------------------------------------------------------- the font thread

std::thread& FontThread() {
  static std::thread thread;
  return thread;
}

// Said once by the main thread to the font thread, after the configuration:
// true when the toolkit is up and the font database may be filled in, false
// when the thread is to end without it.
std::promise<bool>& FontDatabaseGo() {
  static std::promise<bool> go;
  return go;
}
bool gFontDatabaseSaid = false;

void SayFontDatabase(bool Go) {
  if (std::exchange(gFontDatabaseSaid, true)) return;
  FontDatabaseGo().set_value(Go);
}

// ------------------------------------------------------------- the prefault

// Pages of a window's buffer made present on the second thread while the
// program gets the window ready; the buffer is not drawn on until the
// thread has ended.
std::thread& PrefaultThread() {
  static std::thread thread;
  return thread;
}

// Set while the thread is asked to end at once.
std::atomic<bool> gPrefaultStop{false};

// The buffer the thread works on and how far it got: the thread writes Reached
// as it ends, and the thread that joins it reads it after.
struct PrefaultJob {
  uchar* Bits = nullptr;
  size_t Bytes = 0;
  size_t Reached = 0;
};
PrefaultJob gPrefault;

// The buffers whose pages were made present lately, newest first: windows
// take turns at painting, and a buffer already present needs no second pass.
bool SeenBuffer(const void* Pixels, size_t Bytes) {
  struct Seen {
    const void* Pixels;
    size_t Bytes;
  };
  static std::array<Seen, 16> seen{};
  auto it =
      std::find_if(seen.begin(), seen.end(), [&](const Seen& s) { return s.Pixels == Pixels && s.Bytes == Bytes; });
  const bool found = it != seen.end();
  if (!found) it = seen.end() - 1;
  std::rotate(seen.begin(), it, it + 1);
  seen.front() = {Pixels, Bytes};
  return found;
}

// With Stop, gives up as soon as it is set, and the pages not reached yet are
// left to the caller. Returns how many bytes from From it made present.
size_t MakePresent(uchar* From, size_t Bytes, const std::atomic<bool>* Stop = nullptr) {
  const auto page = static_cast<size_t>(sysconf(_SC_PAGESIZE));
  // A few pages at a time: while the kernel fills a range it holds the
  // process's memory map, and a thread that wants memory of its own
  // meanwhile would wait for the whole buffer.
  const size_t step = 16 * page;
  const auto end = reinterpret_cast<uintptr_t>(From) + Bytes;
  volatile uchar* p = From;
  size_t i = 0;
  for (auto at = reinterpret_cast<uintptr_t>(From) & ~(uintptr_t{page} - 1); at < end; at += step) {
    if (Stop && Stop->load(std::memory_order_relaxed)) return std::min(i, Bytes);
    const uintptr_t to = std::min<uintptr_t>(end, at + step);
#ifdef MADV_POPULATE_WRITE
    // Advice only: a system that cannot take it faults the pages in below.
    (void)madvise(reinterpret_cast<void*>(at), to - at, MADV_POPULATE_WRITE);
#endif
    // Written once each, with the byte they hold: some virtual machines map
    // a page for the process only at its first write, at a cost far above
    // the drawing's.
    for (; i < Bytes && reinterpret_cast<uintptr_t>(From) + i < to; i += page) p[i] = p[i];
  }
  if (Bytes) p[Bytes - 1] = p[Bytes - 1];
  return Bytes;
}

// Stops the thread, if one runs, and waits for it. With Complete, a paint is
// due: the pages it did not reach are made present now, in one call, rather
// than by the drawing one page at a time.
void StopPrefault(bool Complete) {
  if (!PrefaultThread().joinable()) return;
  gPrefaultStop = true;
  PrefaultThread().join();
  gPrefaultStop = false;
  const PrefaultJob job = std::exchange(gPrefault, {});
  if (Complete && job.Reached < job.Bytes) MakePresent(job.Bits + job.Reached, job.Bytes - job.Reached);
}

// Ends the prefault at the first event on which Qt may draw into the buffer,
// replace it or free it: an exposure of the window (until the first one Qt
// neither draws nor resizes the buffer, whatever updates and resizes come),
// an update, a hide or close, the end of the native window, or the widget
// leaving its place as a window. Other events (a cursor change, the show, the
// resize and state change of a maximised window) come while the program
// waits for the server to map the window, which is when the prefault gets
// most of its work done.
class PrefaultWatch : public QObject {
 public:
  void Watch(QWidget* Window) {
    Forget();
    FWidget = Window;
    FWindow = Window->windowHandle();
    FWidget->installEventFilter(this);
    if (FWindow) FWindow->installEventFilter(this);
  }
  bool eventFilter(QObject* Object, QEvent* E) override {
    if (Ends(E->type(), Object == FWindow)) {
      Forget();
      StopPrefault(E->type() == QEvent::Expose || E->type() == QEvent::UpdateRequest);
    }
    return false;
  }

 private:
  static bool Ends(QEvent::Type Type, bool OnWindow) {
    if (!OnWindow) return Type == QEvent::ParentAboutToChange;
    switch (Type) {
      case QEvent::Expose:
      case QEvent::UpdateRequest:
      case QEvent::Hide:
      case QEvent::Close:
      case QEvent::PlatformSurface:
      case QEvent::ScreenChangeInternal: return true;
      default: return false;
    }
  }
  void Forget() {
    if (FWidget) FWidget->removeEventFilter(this);
    if (FWindow) FWindow->removeEventFilter(this);
    FWidget = nullptr;
    FWindow = nullptr;
  }
  QPointer<QWidget> FWidget;
  QPointer<QWindow> FWindow;
};

}  // namespace

bool StartupMeasureOn(TStartupMeasure Measure) {
  static const unsigned on = ReadSwitch(std::getenv("VCL_STARTUP_MEASURES"));
  return on & (1u << static_cast<unsigned>(Measure));
}

bool StartupMeasureOn(TStartupMeasure Measure, const char* Switch) {
  return ReadSwitch(Switch) & (1u << static_cast<unsigned>(Measure));
}

void BeginStartupMeasures() {
  if (FontThread().joinable() || !StartupMeasureOn(TStartupMeasure::FontThread)) return;
  // The configuration at once; with the toolkit up, its font database
  // (thread-safe) and the faces outside fontconfig's path, on the same thread.
  FontDatabaseGo() = std::promise<bool>();
  gFontDatabaseSaid = false;
  FontThread() = StartHelperThread([go = FontDatabaseGo().get_future()]() mutable {
    LoadFontConfiguration();
    if (go.get()) LoadFontDatabase();
  });
}

void ContinueStartupMeasures() {
  if (FontThread().joinable()) SayFontDatabase(true);
}

void EndStartupMeasures() {
  AwaitFontWarmUp();
  FinishPrefault();
}

void AwaitFontWarmUp() {
  if (!FontThread().joinable()) return;
  // Fonts wanted before the toolkit said it was up: the toolkit fills its
  // database itself.
  SayFontDatabase(false);
  FontThread().join();
}

void PrefaultWindowBuffer(QWidget* Window) {
  FinishPrefault();
  if (!StartupMeasureOn(TStartupMeasure::Prefault)) return;
  if (!Window->isWindow() || !Window->testAttribute(Qt::WA_WState_Created) || !Window->windowHandle()) return;
  QBackingStore* store = Window->backingStore();
  if (!store) return;
  // The size the first paint would give it: made now, the buffer stays.
  if (store->size() != Window->size()) store->resize(Window->size());
  QPaintDevice* device = store->paintDevice();
  if (!device || device->devType() != QInternal::Image) return;
  auto* image = static_cast<QImage*>(device);
  auto* bits = const_cast<uchar*>(image->constBits());
  const auto bytes = static_cast<size_t>(image->sizeInBytes());
  if (image->isNull() || SeenBuffer(bits, bytes)) return;
  static PrefaultWatch watch;
  watch.Watch(Window);
  gPrefault = {bits, bytes, 0};
  PrefaultThread() =
      StartHelperThread([] { gPrefault.Reached = MakePresent(gPrefault.Bits, gPrefault.Bytes, &gPrefaultStop); });
}

void FinishPrefault() { StopPrefault(false); }

void MakeBufferPresentOnce(uint32_t* Pixels, size_t Bytes) {
  if (StartupMeasureOn(TStartupMeasure::Prefault) && !SeenBuffer(Pixels, Bytes))
    MakePresent(reinterpret_cast<uchar*>(Pixels), Bytes);
}

}  // namespace vclqt
