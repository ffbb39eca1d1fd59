// The readers of /proc/ioports and /proc/interrupts on any bytes, and the
// hints made from what they read: nothing crashes, a read range is ordered
// and named, a level is an ISA level, and every hint says something.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "Check.h"
#include "LocalResources.h"
#include "ResourceHints.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size) {
  const std::string_view text(reinterpret_cast<const char*>(Data), Size);
  TLocalResources local{ParseIoPorts(text), ParseInterrupts(text)};
  if (local.IoPorts)
    for (const TIoPortUse& u : *local.IoPorts) FUZZ_CHECK(u.First <= u.Last && !u.Name.empty());
  if (local.Irqs)
    for (const auto& [level, names] : *local.Irqs) FUZZ_CHECK(level >= 0 && level < 16);
  for (uint32_t base = 0x100; base <= 0x3F0; base += 0x48) {
    const auto ladder = BaseAddressHints(base, &local);
    FUZZ_CHECK(!ladder.empty());
    for (const std::string& hint : ladder) FUZZ_CHECK(!hint.empty());
  }
  for (int level = 0; level < 16; ++level) FUZZ_CHECK(!IrqHints(level, &local).empty());
  return 0;
}
