// Measures that exist only to make the program reach its first complete
// paint sooner; with every one off the program behaves and draws the same.
// Each is kept because the start-up benchmark (bench/startup, --without)
// shows it pays, with and without a window manager:
// - prefault: the pages of a window's buffer are made present on a second
//   thread while the pictures are drawn, and a buffer new to the process is
//   made present in one call before it is drawn into. A page's first write
//   is a fault of its own, dear on virtual machines.
// - font-thread: the font configuration, the largest single cost of
//   start-up, is read on a second thread while the toolkit starts; the same
//   thread makes present the memory the first large pictures are drawn into.
// - early-bridge: the main thread starts the accessibility bridge while it
//   would otherwise wait for that thread.
// - early-x11-plugin: the X11 plugin is loaded before any second thread
//   runs; loading a library with a second thread running costs a round of
//   interrupts to that thread's processor for each mapping.
// - affinity: a second thread starts off its creator's processor, where it
//   would wait for the creator or push it onto a processor with cold caches.
// - first-frame: a window maps with its pictures as X window backgrounds
//   (XFirstFrame, prepared by the form window), so that its first frame on
//   the screen is its final one.
// One environment variable switches them, read here:
//   VCL_STARTUP_MEASURES=none            every measure off
//   VCL_STARTUP_MEASURES=-prefault,...   all on but the ones named
//   VCL_STARTUP_MEASURES=none,prefault   only the ones named
// Unset, every measure is on. An unknown word is reported once on stderr and
// otherwise ignored.
#pragma once

#include <QWidget>
#include <cstddef>
#include <cstdint>
#include <thread>
#include <utility>

namespace vclqt {

enum class TStartupMeasure { Prefault, FontThread, EarlyBridge, EarlyX11Plugin, Affinity, FirstFrame };

// Whether the measure is on for this process; the variable is read at the first call.
bool StartupMeasureOn(TStartupMeasure Measure);

// Before the application object exists / once it does / when it ends (every
// thread of start-up work has ended then).
void BeginStartupMeasures();
void ContinueStartupMeasures();
void EndStartupMeasures();

// Before the first use of fonts: waits for the font thread, so that the
// toolkit never reads the font configuration twice at once.
void AwaitFontWarmUp();

// Has the pages of the buffer that top-level Window will be drawn into made
// present on a second thread, with what the processor has to spare, before
// its first paint needs them; the thread stops at the first event on which
// Qt may draw into the buffer, replace it or free it, at a paint or at
// FinishPrefault, whichever comes first. When a paint follows, the pages it
// did not reach are made present before it, in one go.
void PrefaultWindowBuffer(QWidget* Window);
void FinishPrefault();
// Before the program writes Bytes of a window buffer at Pixels itself: a
// buffer not among the last few seen is made present in one call.
void MakeBufferPresentOnce(uint32_t* Pixels, size_t Bytes);

// Keeps thread T, just started, off the processor its creator runs on.
void KeepOffCreatorsCpu(std::thread& T);

// A thread for start-up work beside the main thread, running Work.
template <typename F>
std::thread StartHelperThread(F&& Work) {
  std::thread t(std::forward<F>(Work));
  KeepOffCreatorsCpu(t);
  return t;
}

}  // namespace vclqt
