// The Qt application, its event loop, posted calls and timers.
#include <QApplication>
#include <QHash>
#include <QObject>
#include <QPointer>
#include <QTimerEvent>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "qt/QtParts.h"
#include "qt/QtWindowSystem.h"
#include "qt/SessionBus.h"
#include "qt/StartupMeasures.h"
#include "qt/WindowIdentity.h"

namespace vclqt {

namespace {

QApplication* gApp = nullptr;

// Receives the timer events of every timer of the layer and runs their ticks.
class TimerHost : public QObject {
 public:
  uintptr_t Start(uint32_t Milliseconds, std::function<void()> Tick) {
    if (Milliseconds > static_cast<uint32_t>(INT32_MAX)) return 0;
    const int id = startTimer(static_cast<int>(Milliseconds), Qt::PreciseTimer);
    if (id <= 0) return 0;
    FTicks.insert(id, std::make_shared<std::function<void()>>(std::move(Tick)));
    return static_cast<uintptr_t>(id);
  }
  void Stop(uintptr_t Timer) {
    const int id = static_cast<int>(Timer);
    // The tick that is running may stop its own timer: it keeps its callback
    // alive through its own reference until it returns.
    if (FTicks.remove(id) > 0) killTimer(id);
  }

 protected:
  void timerEvent(QTimerEvent* E) override {
    const auto tick = FTicks.value(E->timerId());
    if (tick && *tick) (*tick)();
  }

 private:
  QHash<int, std::shared_ptr<std::function<void()>>> FTicks;
};

QPointer<TimerHost> gTimers;

// Which window system the program tried, for the message that none could
// be opened: the toolkit's choice from QT_QPA_PLATFORM, DISPLAY and
// WAYLAND_DISPLAY.
std::string NoDisplayMessage() {
  const auto value = [](const char* Name) {
    const char* v = std::getenv(Name);
    return v ? std::string(Name) + " is \"" + v + "\"" : std::string(Name) + " is not set";
  };
  std::string text = std::string(program_invocation_short_name) + ": no display could be opened (";
  if (const char* platform = std::getenv("QT_QPA_PLATFORM"); platform && *platform)
    text += std::string("QT_QPA_PLATFORM names the window system \"") + platform + "\", which could not start; ";
  return text + value("DISPLAY") + ", " + value("WAYLAND_DISPLAY") + ").\n";
}

// What the toolkit says while it connects to the window system. A start
// that finds none ends in a fatal message that blames the installation,
// then an abort; the program says instead which display it tried and ends
// with code 1. The toolkit's warnings before it repeat the same failure and
// are dropped then; after a start that succeeds they pass on as they came.
class StartMessages {
 public:
  StartMessages() : FPrevious(qInstallMessageHandler(&StartMessages::Handle)) { gCurrent = this; }
  ~StartMessages() {
    qInstallMessageHandler(FPrevious);
    gCurrent = nullptr;
    for (const Held& m : FHeld) {
      const QMessageLogContext context(m.File, m.Line, m.Function, m.Category);
      if (FPrevious)
        FPrevious(m.Type, context, m.Text);
      else
        qt_message_output(m.Type, context, m.Text);
    }
  }
  StartMessages(const StartMessages&) = delete;
  StartMessages& operator=(const StartMessages&) = delete;

 private:
  struct Held {
    QtMsgType Type;
    const char* File;  // the context's strings are the toolkit's literals
    int Line;
    const char* Function;
    const char* Category;
    QString Text;
  };
  static void Handle(QtMsgType Type, const QMessageLogContext& Context, const QString& Text) {
    if (Type != QtFatalMsg) {
      gCurrent->FHeld.push_back({Type, Context.file, Context.line, Context.function, Context.category, Text});
      return;
    }
    const std::string message = NoDisplayMessage();
    std::fputs(message.c_str(), stderr);
    std::fflush(stderr);
    std::_Exit(1);
  }
  static inline StartMessages* gCurrent = nullptr;
  QtMessageHandler FPrevious;
  std::vector<Held> FHeld;
};

}  // namespace

void StartApplication() {
  if (gApp) return;
  static int argc = 1;
  static char name[] = "Settings";
  static char* argv[] = {name, nullptr};
  ForgoUnreachableSessionBus();  // first: it sets the environment
  BeginStartupMeasures();
  // A window that rides on another and is given its X window (to set its
  // background, say) must not make the other window's children X windows of
  // their own: those have no background and show garbage until painted.
  QCoreApplication::setAttribute(Qt::AA_DontCreateNativeWidgetSiblings);
  {
    StartMessages messages;
    gApp = new QApplication(argc, argv);
  }
  InstallStyle();
  InstallXWindowIdentity();
  ContinueStartupMeasures();
  QApplication::setQuitOnLastWindowClosed(false);
  gTimers = new TimerHost();
}

bool ApplicationStarted() { return gApp != nullptr; }

void StopApplication() {
  EndStartupMeasures();
  delete gTimers.data();
  delete gApp;
  gApp = nullptr;
}

void RunLoop() {
  if (gApp) QApplication::exec();
}

void QuitLoop() {
  // Not quit(): that first asks every shown window to close and gives up
  // when one refuses, and a form's window always refuses, closing through
  // its form instead (a popup hides). The program ends whatever is open.
  if (gApp) QApplication::exit(0);
}

void ProcessPending() {
  if (gApp) QApplication::processEvents();
}

void PostCall(std::function<void()> Call) {
  if (!gApp) return;
  QMetaObject::invokeMethod(gApp, std::move(Call), Qt::QueuedConnection);
}

uintptr_t StartTimer(uint32_t Milliseconds, std::function<void()> Tick) {
  return gTimers ? gTimers->Start(Milliseconds, std::move(Tick)) : 0;
}

void StopTimer(uintptr_t Timer) {
  if (gTimers) gTimers->Stop(Timer);
}

}  // namespace vclqt

// Declared in QtWindowSystem.h; Qt keeps it even when set before the application exists.
void SetDesktopFileName(const std::string& Name) {
  QGuiApplication::setDesktopFileName(QString::fromStdString(Name));
  vclqt::SetXWindowClass(Name);
}
