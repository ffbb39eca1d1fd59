// The program start: what the layout needs is registered, the main window is
// built from it and runs until it closes.
#pragma once

#include <memory>

class TWindowSystem;

// Starts the application on the window system given with everything the main
// window's layout names: the layer's classes, the setup controls, the main
// window's class and its resources. The program, its tools and its
// benchmarks all start this way; DoneApplication ends it.
void StartSettings(std::unique_ptr<TWindowSystem> System);

// Builds the main window of a started application and runs it until it
// closes, then ends the application; the program's exit code.
int RunMainWindow();
