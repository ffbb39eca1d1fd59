// The program on Qt, with the desktop entry's name and the card's icon: the
// one place that chooses the window system.
#pragma once

int RunSettingsOnQt();
