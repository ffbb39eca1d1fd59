// Who the program's windows are on X11: their class, by which desktops tie
// them to the desktop entry, and their icon. Qt names the class after the
// program's file ("Settings", which says nothing) and gives no icon.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace vclqt {

// The class every top-level window gets; its instance is the program's file name.
void SetXWindowClass(const std::string& Class);
// The icon's pictures as the window system takes them (_NET_WM_ICON).
void SetXWindowIcon(const uint32_t* Pictures, size_t Count);
// From now on, each top-level window made on an X display gets the class as
// its X window is made, before it is mapped, and the icon once the program
// has painted for the first time. Nothing happens on other systems.
void InstallXWindowIdentity();

}  // namespace vclqt
