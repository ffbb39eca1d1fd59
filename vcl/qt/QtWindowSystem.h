// The window system on Qt 6 Widgets (X11 or Wayland). The program chooses it
// at start: SetWindowSystem(CreateQtWindowSystem()). This header names no Qt type.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "WindowSystem.h"

std::unique_ptr<TWindowSystem> CreateQtWindowSystem();

// The program's desktop entry, without ".desktop": on Wayland it becomes the
// windows' application id, by which the compositor finds the program's name
// and icon; on X11 the class of every window (WM_CLASS), by which desktops
// match the windows to the entry's StartupWMClass. Call it before the first
// window is made.
void SetDesktopFileName(const std::string& Name);

// The icon the windows show where the window system takes it from the
// window (X11): pictures of several sizes, one after another, each its
// width, its height and then its pixels 0xAARRGGBB row by row; Count
// numbers in all. The data must last as long as the program. Call it
// before the first window is made.
void SetWindowIcon(const uint32_t* Pictures, size_t Count);
