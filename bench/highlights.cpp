// The highlight circles of the main window's board, on the card picture:
// - BM_BuildLooks: the board's first paint, which builds the six circles'
//   plain looks (the lit and bright ones wait until a circle first shows
//   them), against a later paint of the same board, which only copies them;
// - BM_LookChange: one circle changing its look, from the request through the
//   paint to the screen, against a bare Qt widget repainting a rectangle of the
//   circle's size the same way. Both alternate in each iteration.
// Each reports its ratio as a counter and again as a last line.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QImage>
#include <QPainter>
#include <QWidget>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <vector>

#include "BoardHighlight.h"
#include "BoardImage.h"
#include "Forms.h"
#include "LayoutReader.h"
#include "Start.h"
#include "template.h"

namespace {

using Clock = std::chrono::steady_clock;

double Seconds(Clock::duration D) { return std::chrono::duration<double>(D).count(); }

// Counts its paints; it keeps the class name, so the circles take it for a board image.
class TCountingBoard : public TBoardImage {
 public:
  using TBoardImage::TBoardImage;
  int Paints = 0;

 protected:
  void Paint() override {
    ++Paints;
    TBoardImage::Paint();
  }
};

struct TCircle {
  int Left, Top, Width, Height;
  const char* Title;
};
// The main window's six circles.
constexpr TCircle kCircles[] = {{120, 50, 48, 23, "&Base Address"},  {5, 181, 60, 84, "&IRQ Level"},
                                {452, 204, 69, 17, "&Load"},         {120, 114, 48, 23, "&Base Address"},
                                {120, 178, 48, 23, "&Base Address"}, {120, 242, 48, 23, "&Base Address"}};
constexpr int kIrq = 1;

// The card picture on a board of its size, at the board's place in the layout.
TCountingBoard* NewBoard(TComponent* Owner) {
  auto* board = new TCountingBoard(Owner);
  board->SetAutoSize(false);
  board->SetStretch(true);
  board->SetCenterOnForm(false);
  board->SetBounds(8, 8, 600, 362);
  const uint8_t* data = nullptr;
  size_t size = 0;
  if (!FindResource("board.bmp", data, size)) throw Exception("the board picture is not registered");
  board->Picture()->LoadFromBytes(data, size);
  return board;
}

std::vector<TBoardHighlight*> AddCircles(TBoardImage* Board) {
  std::vector<TBoardHighlight*> out;
  for (const TCircle& c : kCircles) {
    auto* h = new TBoardHighlight(Board);
    h->SetTitle(c.Title);
    h->SetBounds(c.Left, c.Top, c.Width, c.Height);
    h->SetParent(Board);
    out.push_back(h);
  }
  return out;
}

struct TRatio {
  double Subject = 0, Reference = 0;
  double Value() const { return Reference > 0 ? Subject / Reference : 0; }
};
TRatio gBuild, gChange;

void BM_BuildLooks(benchmark::State& State) {
  std::unique_ptr<TCountingBoard> board(NewBoard(nullptr));
  TBitmap backing;
  backing.SetSize(board->Width(), board->Height());
  TRatio r;
  for (auto _ : State) {
    std::vector<TBoardHighlight*> circles = AddCircles(board.get());
    const auto t0 = Clock::now();
    board->PaintWindow(backing);  // first paint: every circle builds its looks
    const auto t1 = Clock::now();
    board->PaintWindow(backing);  // the looks are ready: block copies only
    const auto t2 = Clock::now();
    benchmark::DoNotOptimize(backing.ScanLine(0));
    for (TBoardHighlight* h : circles)
      if (!h->Prepared()) State.SkipWithError("a circle was not prepared by the first paint");
    for (TBoardHighlight* h : circles) delete h;
    State.SetIterationTime(Seconds(t1 - t0));
    r.Subject += Seconds(t1 - t0);
    r.Reference += Seconds(t2 - t1);
  }
  const double n = static_cast<double>(State.iterations());
  State.counters["looks_us"] = (r.Subject - r.Reference) / n * 1e6;
  State.counters["later_paint_us"] = r.Reference / n * 1e6;
  State.counters["ratio"] = r.Value();
  gBuild = r;
}
BENCHMARK(BM_BuildLooks)->UseManualTime()->Unit(benchmark::kMicrosecond);

// The yardstick: a widget of the board's size that repaints one rectangle
// from a prepared picture, two pictures taking turns.
class TBareWidget : public QWidget {
 public:
  explicit TBareWidget(const QRect& R)
      : FRect(R), FLooks{QImage(R.size(), QImage::Format_RGB32), QImage(R.size(), QImage::Format_RGB32)} {
    setAttribute(Qt::WA_OpaquePaintEvent);
    FLooks[0].fill(Qt::darkGreen);
    FLooks[1].fill(Qt::yellow);
    resize(600, 362);
  }
  void Toggle() {
    FWhich ^= 1;
    update(FRect);
  }
  int Paints = 0;

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter(this).drawImage(FRect.topLeft(), FLooks[FWhich]);
    ++Paints;
  }

 private:
  QRect FRect;
  QImage FLooks[2];
  int FWhich = 0;
};

// Handles events until Counter moves on: the paint and its flush are done.
bool PumpUntilChanged(const int& Counter) {
  const int before = Counter;
  for (int i = 0; i < 10000 && Counter == before; ++i) QApplication::processEvents();
  return Counter != before;
}

void BM_LookChange(benchmark::State& State) {
  auto form = std::make_unique<TForm>(nullptr);
  form->HandleNeeded();
  form->SetBounds(0, 0, 640, 420);
  TCountingBoard* board = NewBoard(form.get());
  board->SetParent(form.get());
  std::vector<TBoardHighlight*> circles = AddCircles(board);
  TBoardHighlight* circle = circles[kIrq];  // a group of its own: one look changes
  form->Show();
  TBareWidget bare(QRect(circle->Left(), circle->Top(), circle->Width(), circle->Height()));
  bare.show();
  for (int i = 0; i < 50; ++i) QApplication::processEvents();
  if (!circle->Prepared()) State.SkipWithError("the board did not paint");

  TRatio r;
  for (auto _ : State) {
    const auto t0 = Clock::now();
    if (circle->Entered())
      circle->ClearEntered();
    else
      circle->Perform(CM_MOUSEENTER, 0, 0);
    const bool painted = PumpUntilChanged(board->Paints);
    const auto t1 = Clock::now();
    bare.Toggle();
    const bool barePainted = PumpUntilChanged(bare.Paints);
    const auto t2 = Clock::now();
    if (!painted || !barePainted) {
      State.SkipWithError("a repaint did not arrive");
      break;
    }
    State.SetIterationTime(Seconds(t1 - t0));
    r.Subject += Seconds(t1 - t0);
    r.Reference += Seconds(t2 - t1);
  }
  const double n = static_cast<double>(State.iterations());
  State.counters["bare_qt_us"] = n > 0 ? r.Reference / n * 1e6 : 0;
  State.counters["ratio"] = r.Value();
  gChange = r;
}
BENCHMARK(BM_LookChange)->UseManualTime()->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
  // The options are read before the start: an end right after it would
  // leave the layer's threads running.
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  StartSettingsOnQt();
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  if (gBuild.Reference > 0)
    std::printf("first paint with the plain looks built / later paint of the board: %.2f\n", gBuild.Value());
  if (gChange.Reference > 0)
    std::printf("one look change on screen / bare Qt rectangle repaint: %.2f\n", gChange.Value());
  DoneApplication();
  return 0;
}
