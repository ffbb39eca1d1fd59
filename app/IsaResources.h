// What a standard PC of the card's era (an AT-class ISA machine) keeps at
// each I/O address and on each interrupt level: the one table the resource
// hints read. Sources are named in the README.
#pragma once

#include <cstdint>
#include <span>

struct TIsaIoRange {
  uint16_t First, Last;  // inclusive
  const char* What;      // as a hint says it: "COM2 on most PCs"
  const char* Short;     // where room is short: "COM2"
};

struct TIsaIrq {
  int Level;
  const char* What;   // null: free on most PCs
  const char* Short;  // where room is short: "COM1/COM3"
};

// In ascending order of First; ranges do not overlap.
std::span<const TIsaIoRange> IsaIoRanges();
// Levels 0 to 15, in order.
std::span<const TIsaIrq> IsaIrqs();
