// The Qt application, its event loop, posted calls and timers.
#include <dlfcn.h>
#include <QApplication>
#include <QFile>
#include <QHash>
#include <QLibraryInfo>
#include <QObject>
#include <QPointer>
#include <QTimerEvent>
#include <memory>

#include "qt/QtParts.h"
#include "qt/QtWindowSystem.h"
#include "qt/SessionBus.h"
#include "qt/Surface.h"
#include "qt/Text.h"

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

// Loads the X11 window system's plugin before the font thread starts, where
// the toolkit is sure to load that one: from the one plugin folder, on an X
// display and no other. Loading a library maps and protects memory, which,
// with a second thread of the program running, costs a round of interrupts
// to that thread's processor each time; the toolkit then finds the plugin
// loaded. Anything else is left to the toolkit alone.
void LoadX11PluginEarly() {
  if (qEnvironmentVariableIsSet("QT_PLUGIN_PATH") || qEnvironmentVariableIsSet("QT_QPA_PLATFORM_PLUGIN_PATH")) return;
  const QByteArray platform = qgetenv("QT_QPA_PLATFORM");
  const bool x11 = platform.isEmpty()
                       ? qEnvironmentVariableIsSet("DISPLAY") && !qEnvironmentVariableIsSet("WAYLAND_DISPLAY")
                       : platform == "xcb" || platform.startsWith("xcb:");
  if (!x11) return;
  const QString plugin = QLibraryInfo::path(QLibraryInfo::PluginsPath) + QStringLiteral("/platforms/libqxcb.so");
  // Kept for the program's life, as the toolkit keeps it; a failure is the toolkit's to report.
  (void)dlopen(QFile::encodeName(plugin).constData(), RTLD_LAZY | RTLD_LOCAL);
}

}  // namespace

void StartApplication() {
  if (gApp) return;
  static int argc = 1;
  static char name[] = "Settings";
  static char* argv[] = {name, nullptr};
  ForgoUnreachableSessionBus();  // first: it sets the environment
  LoadX11PluginEarly();
  StartFontWarmUp();
  // A window that rides on another and is given its X window (to set its
  // background, say) must not make the other window's children X windows of
  // their own: those have no background and show garbage until painted.
  QCoreApplication::setAttribute(Qt::AA_DontCreateNativeWidgetSiblings);
  gApp = new QApplication(argc, argv);
  InstallStyle();
  ContinueFontWarmUp();
  QApplication::setQuitOnLastWindowClosed(false);
  gTimers = new TimerHost();
}

bool ApplicationStarted() { return gApp != nullptr; }

void StopApplication() {
  FinishFontWarmUp();
  FinishPrefault();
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
void SetDesktopFileName(const std::string& Name) { QGuiApplication::setDesktopFileName(QString::fromStdString(Name)); }
