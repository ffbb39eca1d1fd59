#include "BDXWDM.h"

#include "CardCount.h"

// An ISA card cannot be probed without touching its ports, which needs root
// and could upset whatever sits at those addresses. The kernel's own list of
// the serial ports it set up is readable by anyone, so the count comes from
// there: four working UARTs at one card's addresses make one card.
int32_t GetNumCards() { return bdxwdm::CountCardsIn("/sys/class/tty"); }
