// The real window system with two things a test may change: the height of
// the screen, and whether timers are granted. In force while the object lives.
#pragma once

#include "WindowSystem.h"

class TSystemSeams {
 public:
  // ScreenHeight 0 keeps the real screen.
  explicit TSystemSeams(int ScreenHeight, bool RefuseTimers = false);
  ~TSystemSeams();
  TSystemSeams(const TSystemSeams&) = delete;
  TSystemSeams& operator=(const TSystemSeams&) = delete;
};
