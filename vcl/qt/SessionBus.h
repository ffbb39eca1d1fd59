// Whether the desktop's session message bus can be found at all, and telling
// Qt not to look for one where it cannot.
#pragma once

#include <string>

namespace vclqt {

// As the bus library looks for the session bus: the address in the
// environment (Address, null when unset; any value, even an empty one, is
// its to read), the user's bus socket in RuntimeDir (null when unset), or the
// bus launcher, "dbus-launch", in one of the colon-separated directories of
// SearchPath. True unless none of these is there.
bool SessionBusMayBeFound(const char* Address, const char* RuntimeDir, const std::string& SearchPath);

// Where no session bus can be found, tells the bus library so before Qt asks
// for it: Qt's accessibility bridge and menu bar ask at start-up, and the
// library's search ends, after a fork and a failed launch, in the same
// answer, ten milliseconds later on a virtual machine. Must run before any
// other thread starts, as it sets the environment.
void ForgoUnreachableSessionBus();

}  // namespace vclqt
