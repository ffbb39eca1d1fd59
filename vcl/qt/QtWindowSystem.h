// The window system on Qt 6 Widgets (X11 or Wayland). The program chooses it
// at start: SetWindowSystem(CreateQtWindowSystem()). This header names no Qt type.
#pragma once

#include <memory>
#include <string>

#include "WindowSystem.h"

std::unique_ptr<TWindowSystem> CreateQtWindowSystem();

// The program's desktop entry, without ".desktop": on Wayland it becomes the
// windows' application id, by which the compositor finds the program's name
// and icon. Call it before the first window is made.
void SetDesktopFileName(const std::string& Name);
