#include "BDXWDM.h"

// An ISA card is not enumerable from user space on the systems this program
// runs on, so the library reports none.
int32_t GetNumCards() { return 0; }
