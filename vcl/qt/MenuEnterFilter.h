// Drops the made-up pointer entering Qt sends a window when one of its menus
// closes where the pointer's place is unknown (Wayland).
#pragma once

namespace vclqt {

// Installs the filter on the application once; safe to call again.
void InstallMenuClosedEnterFilter();

}  // namespace vclqt
