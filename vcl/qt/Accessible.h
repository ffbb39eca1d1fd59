// Assistive technology: the layer's controls as Qt accessibility interfaces.
// Custom-drawn surfaces list their window-less children after their child
// widgets; each such child gets an interface of its own.
#pragma once

#include "Controls.h"

namespace vclqt {

// Puts the surfaces' interface factory in place; once per process is enough.
void InstallAccessibility();
// Starts Qt's bridge to assistive technology, which Qt starts on the main
// thread the first time anyone asks whether a client listens (at the latest
// when a window shows): for a caller that would otherwise wait idle.
void StartAccessibilityBridge();
// A control's accessible face changed (or it is going away): the interfaces
// follow and the client hears of it.
void AccessibleChanged(TControl* Control, TAccessibleChange What);

}  // namespace vclqt
