// The base-address entry box: which typed keys it takes, and what Enter makes
// of its text. The key handler of the box is then a few lines:
//
//   if (Key == '\r') {
//     BaseEdit->SetText(CommitBaseAddress(BaseEdit->Text()));
//     BaseBA->SetBaseAddressStr(BaseEdit->Text());
//   }
//   Key = FilterBaseAddressKey(Key);
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

// Backspace, 0-9 and A-F pass; a-f become upper case; every other character,
// Enter included, becomes 0 (dropped): Enter commits, it is not typed.
char FilterBaseAddressKey(char Key);

// The value of Text read as unsigned hexadecimal after deleting, one at a
// time, the first character at which reading fails: one that is no hex digit
// (of either case), or a digit that would carry the value past 32 bits. A
// text with nothing left reads as 0.
uint32_t ReadBaseAddressText(std::string_view Text);

// Value rounded to a multiple of 8 (halves to even) and clamped into $100..$3F0.
uint32_t RoundBaseAddress(uint32_t Value);

// What the box shows after Enter: the rounded address in upper-case hex,
// without prefix or leading zeros ("100" to "3F0").
std::string CommitBaseAddress(std::string_view Text);
