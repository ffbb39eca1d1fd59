// Counting cards from the serial ports the kernel lists, kept apart from the
// exported entry so that tests can point it at a tree of their own.
#pragma once

#include <cstdint>

namespace bdxwdm {

// Cards among the working UARTs listed under SysfsRoot (a directory laid out
// like /sys/class/tty). A missing or unreadable tree counts none.
int32_t CountCardsIn(const char* SysfsRoot) noexcept;

}  // namespace bdxwdm
