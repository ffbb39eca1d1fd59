// One paint of each hardware pictogram, upright and turned, onto a surface
// the size of the control. Each run also counts the operator-new calls and
// bytes of one paint, at the normal size and at twice the width and height:
// a paint may allocate a fixed amount, but nothing that grows with the pixels.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <memory>
#include <new>
#include <type_traits>

#include "BaseAddress.h"
#include "Forms.h"
#include "TwoJumper.h"
#include "qt/QtWindowSystem.h"

namespace {
bool gCounting = false;
long gAllocations = 0;
long gBytes = 0;
}  // namespace

void* operator new(std::size_t Size) {
  if (gCounting) {
    ++gAllocations;
    gBytes += static_cast<long>(Size);
  }
  if (void* p = std::malloc(Size ? Size : 1)) return p;
  throw std::bad_alloc();
}
// Out of line, so that the compiler does not pair a visible new with free().
[[gnu::noinline]] static void Release(void* P) noexcept { std::free(P); }
void operator delete(void* P) noexcept { Release(P); }
void operator delete(void* P, std::size_t) noexcept { Release(P); }

namespace {

struct Cost {
  long Allocations, Bytes;
};

// A control painted onto its own surface, as its parent window would do it.
template <class T>
struct Stage {
  Stage(TOrientationType O, int Scale) : Control(new T(nullptr)) {
    const int w = Control->Width() * Scale, h = Control->Height() * Scale;
    Control->SetBounds(0, 0, IsSideways(O) ? h : w, IsSideways(O) ? w : h);
    Control->SetOrientation(O);
    Surface.SetSize(Control->Width(), Control->Height());
    Paint();  // sizes the off-screen bitmaps once
  }
  void Paint() { Control->PaintTo(*Surface.Canvas()); }
  Cost Measure() {
    gAllocations = gBytes = 0;
    gCounting = true;
    Paint();
    gCounting = false;
    return {gAllocations, gBytes};
  }
  std::unique_ptr<T> Control;
  TBitmap Surface;
};

template <class T>
void BM_Paint(benchmark::State& State) {
  const auto o = static_cast<TOrientationType>(State.range(0));
  Stage<T> stage(o, 1);
  if constexpr (std::is_same_v<T, TBaseAddress>) stage.Control->SetBaseAddressStr("2A0");
  for (auto _ : State) {
    stage.Paint();
    benchmark::DoNotOptimize(stage.Surface.ScanLine(0));
  }
  const Cost normal = stage.Measure();
  const Cost large = Stage<T>(o, 2).Measure();
  State.counters["allocs"] = static_cast<double>(normal.Allocations);
  State.counters["bytes"] = static_cast<double>(normal.Bytes);
  State.counters["bytes_x4_area"] = static_cast<double>(large.Bytes);
  if (large.Allocations != normal.Allocations || large.Bytes != normal.Bytes)
    State.SkipWithError("a paint allocates in proportion to its pixels");
}

BENCHMARK_TEMPLATE(BM_Paint, TTwoJumper)->ArgName("orientation")->DenseRange(otUp, otRight);
BENCHMARK_TEMPLATE(BM_Paint, TBaseAddress)->ArgName("orientation")->DenseRange(otUp, otRight);

}  // namespace

int main(int argc, char** argv) {
  // The options are read before the start: an end right after it would
  // leave the layer's threads running.
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  StartApplication(CreateQtWindowSystem());
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
