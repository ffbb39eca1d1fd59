// Assistive technology: the layer's controls as Qt accessibility interfaces.
// Custom-drawn surfaces list their window-less children after their child
// widgets; each such child gets an interface of its own.
#pragma once

#include "Controls.h"

namespace vclqt {

// Puts the surfaces' interface factory in place; once per process is enough.
void InstallAccessibility();
// A control's accessible face changed (or it is going away): the interfaces
// follow and the client hears of it.
void AccessibleChanged(TControl* Control, TAccessibleChange What);

}  // namespace vclqt
