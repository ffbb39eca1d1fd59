// The real window system with what a test may change: the height of the
// screen, whether timers are granted, whether the system can say where the
// pointer is and whether it lets the program place its windows (as on
// Wayland, where it does neither); and a log of what controls tell it about
// their accessible faces. In force while the object lives.
#pragma once

#include <functional>

#include "WindowSystem.h"

using TAccessibleLog = std::function<void(TControl*, TAccessibleChange)>;

class TSystemSeams {
 public:
  // ScreenHeight 0 keeps the real screen.
  explicit TSystemSeams(int ScreenHeight, bool RefuseTimers = false, bool UnplacedPointer = false,
                        TAccessibleLog AccessibleLog = nullptr, bool UnplacedWindows = false);
  ~TSystemSeams();
  TSystemSeams(const TSystemSeams&) = delete;
  TSystemSeams& operator=(const TSystemSeams&) = delete;
};
