#include "BaseAddressEntry.h"

#include "Classes.h"

namespace {

int HexDigit(char C) {
  if (C >= '0' && C <= '9') return C - '0';
  if (C >= 'A' && C <= 'F') return C - 'A' + 10;
  if (C >= 'a' && C <= 'f') return C - 'a' + 10;
  return -1;
}

}  // namespace

char FilterBaseAddressKey(char Key) {
  if (Key == '\b' || (Key >= '0' && Key <= '9') || (Key >= 'A' && Key <= 'F')) return Key;
  if (Key >= 'a' && Key <= 'f') return static_cast<char>(Key - 'a' + 'A');
  return 0;
}

uint32_t ReadBaseAddressText(std::string_view Text) {
  // Deleting the character where reading fails leaves the text before it as
  // it was, so reading again reaches the same value at the same place: one
  // pass that passes over each such character gives the same result.
  uint32_t value = 0;
  for (char c : Text) {
    const int d = HexDigit(c);
    if (d < 0 || value > 0x0FFFFFFFu) continue;
    value = value << 4 | static_cast<uint32_t>(d);
  }
  return value;
}

uint32_t RoundBaseAddress(uint32_t Value) {
  uint64_t eighths = Value / 8;
  const uint32_t rest = Value % 8;
  if (rest > 4 || (rest == 4 && eighths % 2 == 1)) ++eighths;
  const uint64_t rounded = eighths * 8;  // up to 2^32: no room in 32 bits
  if (rounded < 0x100) return 0x100;
  if (rounded > 0x3F0) return 0x3F0;
  return static_cast<uint32_t>(rounded);
}

std::string CommitBaseAddress(std::string_view Text) { return IntToHex(RoundBaseAddress(ReadBaseAddressText(Text))); }
