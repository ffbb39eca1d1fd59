// The program on Qt, with the desktop entry's name and the card's icon: the
// one place that chooses the window system.
#pragma once

// StartSettings on Qt: what the program, the tools and the benchmarks that
// build the main window start with (QT_QPA_PLATFORM chooses the platform).
void StartSettingsOnQt();

// The program on Qt: StartSettingsOnQt, then RunMainWindow.
int RunSettingsOnQt();
