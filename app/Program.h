// The program start: what the layout needs is registered, the main window is
// built from it and runs on the window system given until it closes.
#pragma once

#include <memory>

class TWindowSystem;

int RunSettings(std::unique_ptr<TWindowSystem> System);
