// Measures that exist only to make the program reach its first complete
// paint sooner; with every one off the program behaves and draws the same.
// Each stays because the start-up benchmark (bench/startup --without) shows
// that it buys more than the runs' noise, with and without a window manager:
// - prefault: the pages of a window's buffer are made present on a second
//   thread while the pictures are drawn, and a buffer new to the process is
//   made present in one call before the program draws into it: a page's
//   first write is a fault of its own, dear on virtual machines above all.
// - font-thread: the font configuration, the largest single cost of
//   start-up, is read on a second thread while the toolkit starts.
// - affinity: those two threads start off their creator's processor, where
//   they would wait for the creator or push it onto a processor whose caches
//   hold nothing of it.
// - first-frame: a window maps with its pictures as X window backgrounds
//   (XFirstFrame, prepared by the form window), so that its first frame on
//   the screen is its final one. It costs the first paint a few percent and
//   is what makes the window map with its final picture.
// Tried and dropped, as they paid less than the noise: huge pages for pixel
// memory, an idle scheduling class for the prefault thread, the
// accessibility bridge started while the font thread works, the X11 plugin
// loaded before any second thread, and the X notice of Qt's own window
// state left unread.
// One environment variable switches them, read here:
//   VCL_STARTUP_MEASURES=none            every measure off
//   VCL_STARTUP_MEASURES=-prefault,...   all on but the ones named
//   VCL_STARTUP_MEASURES=none,prefault   only the ones named
// Unset, every measure is on. A word that names no measure is reported on
// stderr and otherwise ignored.
#pragma once

#include <cstddef>
#include <cstdint>

class QWidget;

namespace vclqt {

enum class TStartupMeasure { Prefault, FontThread, Affinity, FirstFrame };

// Whether the measure is on for this process; the variable is read at the first call.
bool StartupMeasureOn(TStartupMeasure Measure);
// Whether it is on under Switch, a value of the variable (null: unset).
bool StartupMeasureOn(TStartupMeasure Measure, const char* Switch);

// Before the application object exists / once it does / when it ends (every
// thread of start-up work has ended then).
void BeginStartupMeasures();
void ContinueStartupMeasures();
void EndStartupMeasures();

// Before the first use of fonts: waits for the font thread, so that the
// toolkit never reads the font configuration twice at once.
void AwaitFontWarmUp();

// Has the pages of the buffer that top-level Window will be drawn into made
// present on a second thread before its first paint needs them; the thread stops at the first event on which
// Qt may draw into the buffer, replace it or free it, at a paint or at
// FinishPrefault, whichever comes first. When a paint follows, the pages it
// did not reach are made present before it, in one go.
void PrefaultWindowBuffer(QWidget* Window);
void FinishPrefault();
// Before the program writes Bytes of a window buffer at Pixels itself: a
// buffer not among the last few seen is made present in one call.
void MakeBufferPresentOnce(uint32_t* Pixels, size_t Bytes);

}  // namespace vclqt
