// The program start: what the layout needs is registered, the main window is
// built from it and runs until it closes.
#pragma once

int RunSettings();
