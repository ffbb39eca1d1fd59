// Threads that do start-up work beside the main thread (the font
// configuration, a window buffer's pages).
#pragma once

#include <thread>
#include <utility>

namespace vclqt {

// Keeps thread T, just started, off the processor its creator runs on, when
// the process may use another. A new thread starts on its creator's
// processor and waits there until the creator sleeps or the scheduler moves
// it, which can take a millisecond or more; once it runs there, it pushes
// the creator to other processors, whose caches hold nothing of it. Either
// way the main thread's start-up work is what waits.
void KeepOffCreatorsCpu(std::thread& T);

// A thread running Work, kept off the creator's processor.
template <typename F>
std::thread StartHelperThread(F&& Work) {
  std::thread t(std::forward<F>(Work));
  KeepOffCreatorsCpu(t);
  return t;
}

}  // namespace vclqt
