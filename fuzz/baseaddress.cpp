// The base-address entry on any bytes, as typed keys and as a pasted text.
// A commit always shows a valid address, committing it again changes nothing,
// and on short texts the one-pass reading equals deleting one character at a
// time.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "BaseAddressEntry.h"
#include "Check.h"

namespace {

int Hex(char C) {
  if (C >= '0' && C <= '9') return C - '0';
  if (C >= 'A' && C <= 'F') return C - 'A' + 10;
  if (C >= 'a' && C <= 'f') return C - 'a' + 10;
  return -1;
}

uint32_t ReadOneAtATime(std::string Text) {
  for (;;) {
    uint64_t value = 0;
    size_t at = 0;
    while (at < Text.size() && Hex(Text[at]) >= 0 && value <= 0x0FFFFFFF) value = value * 16 + Hex(Text[at++]);
    if (at == Text.size()) return static_cast<uint32_t>(value);
    Text.erase(at, 1);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size) {
  const std::string_view text(reinterpret_cast<const char*>(Data), Size);
  for (char key : text) {
    const char k = FilterBaseAddressKey(key);
    FUZZ_CHECK(k == 0 || k == '\b' || (k >= '0' && k <= '9') || (k >= 'A' && k <= 'F'));
  }
  const std::string shown = CommitBaseAddress(text);
  FUZZ_CHECK(shown.size() == 3);
  uint32_t value = 0;
  for (char c : shown) {
    FUZZ_CHECK((c >= '0' && c <= '9') || (c >= 'A' && c <= 'F'));
    value = value * 16 + static_cast<uint32_t>(Hex(c));
  }
  FUZZ_CHECK(value % 8 == 0 && value >= 0x100 && value <= 0x3F0);
  FUZZ_CHECK(CommitBaseAddress(shown) == shown);
  if (Size <= 64) FUZZ_CHECK(ReadBaseAddressText(text) == ReadOneAtATime(std::string(text)));
  return 0;
}
