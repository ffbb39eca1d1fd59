// The window system on Qt 6 Widgets (X11 or Wayland). The program chooses it
// at start: SetWindowSystem(CreateQtWindowSystem()). This header names no Qt type.
#pragma once

#include <memory>

#include "WindowSystem.h"

std::unique_ptr<TWindowSystem> CreateQtWindowSystem();
