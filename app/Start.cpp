#include "Start.h"

#include "Program.h"
#include "qt/QtWindowSystem.h"

extern "C" {
extern const uint32_t settings_window_icon_begin[];
extern const uint32_t settings_window_icon_end[];
}

void StartSettingsOnQt() {
  // The name of the desktop entry the package installs, whose StartupWMClass
  // it is too, and the card's icon for the windows.
  SetDesktopFileName("com.orvan.QSX44Settings");
  SetWindowIcon(settings_window_icon_begin, static_cast<size_t>(settings_window_icon_end - settings_window_icon_begin));
  StartSettings(CreateQtWindowSystem());
}

int RunSettingsOnQt() {
  StartSettingsOnQt();
  return RunMainWindow();
}
