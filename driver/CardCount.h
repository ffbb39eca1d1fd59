// Counting cards from the serial ports the kernel lists, kept apart from the
// exported entry so that tests can point it at a tree of their own.
#pragma once

#include <cstdint>
#include <vector>

namespace bdxwdm {

// Base addresses a card may be set to: multiples of 8 from $100 to $3F0.
constexpr uint32_t MinCardBase = 0x100;
constexpr uint32_t MaxCardBase = 0x3F0;
// A card is four UARTs, 8 bytes of I/O space apart.
constexpr uint32_t UartSpan = 8;
constexpr uint32_t UartsPerCard = 4;

// Cards made of the given UART I/O addresses (order and repeats do not
// matter); no UART belongs to two cards.
int32_t CountCards(std::vector<uint32_t> UartPorts);

// Cards among the working UARTs listed under SysfsRoot (a directory laid out
// like /sys/class/tty). A missing or unreadable tree counts none.
int32_t CountCardsIn(const char* SysfsRoot) noexcept;

}  // namespace bdxwdm
