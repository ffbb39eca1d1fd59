// The option popups of the main window's circles, on xcb under a private Xvfb:
// - BM_PopupFirstBuild: a circle's enter until the popup that it builds is on
//   the screen, for each of the three groups of a newly built main window;
// - BM_PopupReshow: a circle's enter until its hidden popup is back on the
//   screen, the three groups in turn.
// "On the screen": the window is mapped and exposed, its widgets have painted
// and the paint pass has sent the pixels (the first event after it), and a
// round trip to the X server has returned, so the server holds them.
// Two yardsticks, made, shown, raised and activated by Qt alone, in the same
// iterations: a bare tool window holding the Qt widgets a popup holds (three
// push buttons, a read-only text box with a vertical scroll bar, a status bar,
// the panel's area), and an empty bare tool window. Each has the size and the
// place of the popup it stands beside: a window that maps under the pointer
// costs Qt and the X server more (Qt asks the X server about the pointer's
// scrolling devices on each enter, two round trips), so a yardstick elsewhere
// would not pay what the popup pays for where it is.
// The median and the 99th percentile of each, and their ratios, come last.
//   popups [benchmark options]
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QtGui/qguiapplication_platform.h>
#include <QApplication>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QMainWindow>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QWidget>
#include <QWindow>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include <xcb/xcb.h>

#include "Forms.h"
#include "Start.h"
#include "Xvfb.h"
#include "qt/QtAccess.h"
#include "template.h"

namespace {

using Clock = std::chrono::steady_clock;

double Micros(Clock::duration D) { return std::chrono::duration<double, std::micro>(D).count(); }

// A round trip to the X server: everything sent before it has been handled.
void XRoundTrip() {
  auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
  if (!x11) return;
  xcb_connection_t* c = x11->connection();
  free(xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr));
}

// Watches one window's first paint pass: when its widgets started painting
// and when the pass was over (the first other event after it).
class PaintPass : public QObject {
 public:
  PaintPass() { qApp->installEventFilter(this); }
  ~PaintPass() override { qApp->removeEventFilter(this); }
  PaintPass(const PaintPass&) = delete;
  PaintPass& operator=(const PaintPass&) = delete;
  // Set once the window exists (a popup being built has none before the enter).
  QWidget* Window = nullptr;
  bool Started = false, Over = false;
  Clock::time_point End;

 protected:
  bool eventFilter(QObject* Watched, QEvent* E) override {
    const bool ours = Window && E->type() == QEvent::Paint && Watched->isWidgetType() &&
                      static_cast<QWidget*>(Watched)->window() == Window;
    if (ours) {
      Started = true;
    } else if (Started && !Over) {
      Over = true;
      End = Clock::now();
    }
    return false;
  }
};

// Runs Action (which shows a window), pumps events until that window's first
// paint pass is over, then waits for the X server. Microseconds, or -1.
double TimeOnScreen(const std::function<QWidget*()>& Action) {
  PaintPass pass;
  const auto t0 = Clock::now();
  pass.Window = Action();
  if (!pass.Window) return -1;
  const auto limit = t0 + std::chrono::seconds(5);
  while (!pass.Over) {
    if (Clock::now() > limit) return -1;
    // An exposed window that has painted leaves the pass over once the loop
    // turns; a loop with nothing else to do does not report it.
    QApplication::processEvents(QEventLoop::AllEvents);
    if (pass.Started && !pass.Over) {
      pass.Over = true;
      pass.End = Clock::now();
    }
  }
  const auto before = Clock::now();
  XRoundTrip();
  const auto trip = Clock::now() - before;
  return Micros(pass.End - t0 + trip);
}

// Pumps events until Window is no longer on the screen.
void UntilHidden(QWidget* Window) {
  const auto limit = Clock::now() + std::chrono::seconds(5);
  while (Window->windowHandle() && Window->windowHandle()->isExposed() && Clock::now() < limit)
    QApplication::processEvents(QEventLoop::AllEvents);
  QApplication::processEvents(QEventLoop::AllEvents);
  XRoundTrip();
}

// A yardstick tool window over a bare main window, filled as it paints; with
// Kids, holding the Qt widgets a popup holds.
class BareTool : public QWidget {
 public:
  BareTool(QWidget* Main, const QRect& Place, bool Kids) : QWidget(Main, Qt::Tool) {
    setAttribute(Qt::WA_OpaquePaintEvent);
    setWindowTitle("Bare");
    resize(Place.size());
    move(Place.topLeft());
    if (!Kids) return;
    const int w = Place.width(), h = Place.height();
    (new QWidget(this))->setGeometry(0, 0, w, h - 110);
    auto* memo = new QPlainTextEdit(this);
    memo->setGeometry(6, h - 108, w - 12, 58);
    memo->setReadOnly(true);
    memo->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    memo->setPlainText(
        "Enter the base address(in hex, from 100 to 3F0) on the top, then set the card's address "
        "switch to match the one on the bottom.");
    const char* captions[] = {"Previous", "Next", "Done"};
    const int lefts[] = {6, (w - 58) / 2, w - 64};
    for (int i = 0; i < 3; ++i) (new QPushButton(captions[i], this))->setGeometry(lefts[i], h - 44, 58, 25);
    auto* bar = new QFrame(this);
    bar->setGeometry(0, h - 19, w, 19);
    (new QHBoxLayout(bar))->addWidget(new QLabel(bar));
  }

 protected:
  void paintEvent(QPaintEvent*) override { QPainter(this).fillRect(rect(), palette().window()); }
};

double ShowBare(QWidget* Tool) {
  return TimeOnScreen([Tool] {
    Tool->show();
    Tool->raise();
    Tool->activateWindow();
    return Tool;
  });
}

struct TSamples {
  std::vector<double> Popup, Same, Empty;  // microseconds
};
TSamples gFirst, gReshow;

double Percentile(std::vector<double> V, double P) {
  if (V.empty()) return 0;
  std::sort(V.begin(), V.end());
  const auto i = static_cast<size_t>(P * static_cast<double>(V.size() - 1) + 0.5);
  return V[std::min(i, V.size() - 1)];
}

// The main window from its stored layout, shown and painted.
TMainForm* NewMainForm() {
  auto* form = new TMainForm(Application);
  Application->SetMainForm(form);
  MainForm = form;
  form->Show();
  for (int i = 0; i < 50; ++i) QApplication::processEvents();
  XRoundTrip();
  return form;
}

void DeleteMainForm(TMainForm* Form) {
  Application->SetMainForm(nullptr);
  MainForm = nullptr;
  delete Form;
  for (int i = 0; i < 20; ++i) QApplication::processEvents();
}

// The popup of a circle's group, whichever member built it.
TPopupForm* PopupOf(const TBoardHighlight* Circle) {
  for (int i = 0; i < Screen->FormCount(); ++i)
    if (auto* p = dynamic_cast<TPopupForm*>(Screen->Forms(i)); p && p->Caption() == Circle->PlainTitle()) return p;
  return nullptr;
}

// A shown popup's place on the screen (its frame's corner) and its size.
QRect PlaceOf(TPopupForm* Popup) {
  const QWidget* w = vclqt::OuterWidget(Popup);
  return {w->pos(), w->size()};
}

double TimeEnter(TBoardHighlight* Circle) {
  return TimeOnScreen([Circle]() -> QWidget* {
    Circle->Perform(CM_MOUSEENTER, 0, 0);
    TPopupForm* popup = PopupOf(Circle);
    return popup ? vclqt::OuterWidget(popup) : nullptr;
  });
}

void ClosePopup(const TBoardHighlight* Circle) {
  if (TPopupForm* p = PopupOf(Circle)) {
    p->Close();
    UntilHidden(vclqt::OuterWidget(p));
  }
}

// One of each yardstick, made and shown anew (first build) or shown again.
bool Yardsticks(QWidget* Main, const QRect& Place, bool Anew, BareTool*& Same, BareTool*& Empty, TSamples& S) {
  for (bool kids : {true, false}) {
    BareTool*& tool = kids ? Same : Empty;
    if (Anew) {
      delete tool;
      tool = new BareTool(Main, Place, kids);
    }
    const double t = ShowBare(tool);
    tool->hide();
    UntilHidden(tool);
    if (t < 0) return false;
    (kids ? S.Same : S.Empty).push_back(t);
  }
  return true;
}

void BM_PopupFirstBuild(benchmark::State& State) {
  QMainWindow bareMain;
  bareMain.resize(400, 300);
  bareMain.show();
  BareTool *same = nullptr, *empty = nullptr;
  TSamples samples;
  for (auto _ : State) {
    TMainForm* form = NewMainForm();
    double total = 0;
    for (TBoardHighlight* circle : {form->BaseA, form->IRQ, form->Load}) {
      const double t = TimeEnter(circle);
      TPopupForm* popup = PopupOf(circle);
      if (t < 0 || !popup) {
        State.SkipWithError("a popup did not reach the screen");
        break;
      }
      const QRect place = PlaceOf(popup);
      ClosePopup(circle);
      samples.Popup.push_back(t);
      total += t;
      if (!Yardsticks(&bareMain, place, true, same, empty, samples)) {
        State.SkipWithError("a bare tool window did not reach the screen");
        break;
      }
    }
    DeleteMainForm(form);
    State.SetIterationTime(total / 3e6);
  }
  delete same;
  delete empty;
  State.counters["median_us"] = Percentile(samples.Popup, 0.5);
  gFirst = samples;
}
BENCHMARK(BM_PopupFirstBuild)->UseManualTime()->Unit(benchmark::kMicrosecond)->Iterations(10);

void BM_PopupReshow(benchmark::State& State) {
  TMainForm* form = NewMainForm();
  const std::vector<TBoardHighlight*> circles = {form->BaseA, form->IRQ, form->Load};
  // Each group's popup is built before the timing starts.
  for (TBoardHighlight* circle : circles) {
    if (TimeEnter(circle) < 0) State.SkipWithError("a popup did not reach the screen");
    ClosePopup(circle);
  }
  QMainWindow bareMain;
  bareMain.resize(400, 300);
  bareMain.show();
  std::vector<BareTool*> same(circles.size(), nullptr), empty(circles.size(), nullptr);
  TSamples warm;
  for (size_t i = 0; i < circles.size(); ++i)
    if (TPopupForm* p = PopupOf(circles[i])) Yardsticks(&bareMain, PlaceOf(p), true, same[i], empty[i], warm);

  TSamples samples;
  size_t next = 0;
  for (auto _ : State) {
    const size_t i = next++ % circles.size();
    const double t = TimeEnter(circles[i]);
    ClosePopup(circles[i]);
    if (t < 0 || !Yardsticks(&bareMain, QRect(), false, same[i], empty[i], samples)) {
      State.SkipWithError("a window did not reach the screen");
      break;
    }
    samples.Popup.push_back(t);
    State.SetIterationTime(t / 1e6);
  }
  for (size_t i = 0; i < circles.size(); ++i) {
    delete same[i];
    delete empty[i];
  }
  DeleteMainForm(form);
  State.counters["median_us"] = Percentile(samples.Popup, 0.5);
  State.counters["p99_us"] = Percentile(samples.Popup, 0.99);
  gReshow = samples;
}
BENCHMARK(BM_PopupReshow)->UseManualTime()->Unit(benchmark::kMicrosecond)->Iterations(300);

void Report(const char* What, const TSamples& S) {
  if (S.Popup.empty() || S.Same.empty() || S.Empty.empty()) return;
  for (double p : {0.5, 0.99}) {
    const double popup = Percentile(S.Popup, p), same = Percentile(S.Same, p), empty = Percentile(S.Empty, p);
    std::printf(
        "%s, %s of %zu: popup %.0f us; bare with the same widgets %.0f us, ratio %.2f; empty bare %.0f us, "
        "ratio %.2f\n",
        What, p == 0.5 ? "median" : "99th percentile", S.Popup.size(), popup, same, popup / same, empty, popup / empty);
  }
}

}  // namespace

int main(int argc, char** argv) {
  // The options are read before the start: an end right after it would
  // leave the layer's threads running.
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  int code = 0;
  try {
    Xvfb server;
    setenv("DISPLAY", server.Display().c_str(), 1);
    setenv("QT_QPA_PLATFORM", "xcb", 1);
    unsetenv("WAYLAND_DISPLAY");
    StartSettingsOnQt();
    // No message box may wait for an answer in a benchmark.
    Application->SetMessageBoxResponder([](const std::string& Text, const std::string&, uint32_t) {
      std::fprintf(stderr, "report: %s\n", Text.c_str());
      return 1;
    });
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    Report("first build", gFirst);
    Report("re-show", gReshow);
    DoneApplication();
  } catch (const std::exception& e) {
    std::fprintf(stderr, "popups: %s\n", e.what());
    code = 1;
  }
  return code;
}
