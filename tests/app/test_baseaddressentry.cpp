// The base-address entry: the key filter and what Enter makes of any text.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "BaseAddressEntry.h"

namespace {

// The commit rule exactly as a person would apply it: find the first
// character at which reading fails, delete it, read again from the start.
uint32_t ReadOneAtATime(std::string Text) {
  for (;;) {
    uint64_t value = 0;
    size_t failAt = std::string::npos;
    for (size_t i = 0; i < Text.size(); ++i) {
      const char c = Text[i];
      int d = c >= '0' && c <= '9'   ? c - '0'
              : c >= 'A' && c <= 'F' ? c - 'A' + 10
              : c >= 'a' && c <= 'f' ? c - 'a' + 10
                                     : -1;
      if (d < 0 || value > 0x0FFFFFFF) {
        failAt = i;
        break;
      }
      value = value * 16 + static_cast<uint64_t>(d);
    }
    if (failAt == std::string::npos) return static_cast<uint32_t>(value);
    Text.erase(failAt, 1);
  }
}

}  // namespace

TEST(BaseAddressEntry, KeyFilter) {
  const std::vector<std::pair<char, char>> cases = {
      {'0', '0'},
      {'9', '9'},
      {'A', 'A'},
      {'F', 'F'},
      {'a', 'A'},
      {'c', 'C'},
      {'f', 'F'},
      {'\b', '\b'},
      {'\r', 0},
      {'\n', 0},
      {'g', 0},
      {'G', 0},
      {'x', 0},
      {'-', 0},
      {' ', 0},
      {'$', 0},
      {'\x01', 0},  // Ctrl+A
      {'\x03', 0},  // Ctrl+C
      {'\x16', 0},  // Ctrl+V
      {'\x18', 0},  // Ctrl+X
      {'\x1A', 0},  // Ctrl+Z
      {'\x1B', 0},
      {'\x7F', 0},
      {'\0', 0},
      {static_cast<char>(0xE9), 0},
      {static_cast<char>(0xC3), 0},
  };
  for (auto [key, expected] : cases) EXPECT_EQ(FilterBaseAddressKey(key), expected) << static_cast<int>(key);
  // Nothing but those 23 keys puts a character into the box.
  int passing = 0;
  for (int k = -128; k < 128; ++k)
    if (FilterBaseAddressKey(static_cast<char>(k))) ++passing;
  EXPECT_EQ(passing, 23);
}

TEST(BaseAddressEntry, CommittedEntries) {
  const std::vector<std::pair<std::string, std::string>> cases = {
      // Typed entries and their rounding: halves go to the even multiple of 8.
      {"200", "200"},
      {"204", "200"},
      {"20C", "210"},
      {"205", "208"},
      {"1F4", "1F0"},
      {"3F4", "3F0"},
      {"3FC", "3F0"},
      {"FC", "100"},
      {"F4", "100"},
      {"0", "100"},
      {"2A8", "2A8"},
      {"104", "100"},
      {"10C", "110"},
      {"1FF", "200"},
      {"3EC", "3F0"},
      {"3F8", "3F0"},
      // Past the range, and past 32 bits: the digits that do not fit go.
      {"FFFFFFFF", "3F0"},
      {"7FFFFFFC", "3F0"},
      {"FFFFFFFC", "3F0"},  // rounds up to 2^32, which 32 bits would wrap to 0
      {"ABCDEF123", "3F0"},
      {"100000000", "3F0"},
      {"0000000000000000200", "200"},
      // Pasted text: what is no hex digit goes, either case reads.
      {"2 00", "200"},
      {"2G00", "200"},
      {"2a8", "2A8"},
      {"0x2A8", "2A8"},
      {"$1F4", "1F0"},
      {"-200", "200"},
      {" 2A8\r\n", "2A8"},
      {"\xC3\xA9"
       "2\xFF"
       "00",
       "200"},
      {std::string("2\0A8", 4), "2A8"},
      // Nothing left to read.
      {"", "100"},
      {"   ", "100"},
      {"xyz", "100"},
      {"\xFF\xFE", "100"},
  };
  for (const auto& [text, shown] : cases) EXPECT_EQ(CommitBaseAddress(text), shown) << text;
}

TEST(BaseAddressEntry, LongPastedTexts) {
  // One pass, not one pass per deleted character: a megabyte of junk
  // commits at once.
  EXPECT_EQ(CommitBaseAddress(std::string(1 << 20, 'x') + "2A8"), "2A8");
  EXPECT_EQ(CommitBaseAddress(std::string(1 << 20, 'F')), "3F0");
  EXPECT_EQ(CommitBaseAddress(std::string(1 << 20, '0') + "1F4"), "1F0");
  std::string mixed;
  for (int i = 0; i < 200000; ++i) mixed += "g 0";
  EXPECT_EQ(CommitBaseAddress(mixed + "2A8"), "2A8");
}

TEST(BaseAddressEntry, SameValueAsDeletingOneAtATime) {
  const std::string alphabet = "0123456789ABCDEFabcdefgxG -$\xFF";
  std::mt19937 rng(44);
  for (int n = 0; n < 20000; ++n) {
    std::string text(rng() % 24, ' ');
    for (char& c : text) c = alphabet[rng() % alphabet.size()];
    ASSERT_EQ(ReadBaseAddressText(text), ReadOneAtATime(text)) << text;
    const uint32_t a = RoundBaseAddress(ReadBaseAddressText(text));
    ASSERT_TRUE(a % 8 == 0 && a >= 0x100 && a <= 0x3F0) << text;
  }
}
