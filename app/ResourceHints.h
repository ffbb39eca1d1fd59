// Advice on the chosen resources, for the popup's status bar and the
// settings sheet: what a standard PC of the card's era keeps there, and what
// this computer uses, when it says. A hint never decides anything.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "LocalResources.h"

// The card's ports take eight addresses from the base on.
inline constexpr uint32_t kCardAddresses = 8;

// Each hint comes as a ladder of texts in order of preference, the fullest
// first, so that a narrow place can take the first that fits: with what
// this computer uses ("2F8–2FF: COM2 on most PCs; here: serial", then
// "2F8–2FF: COM2; here: serial"), then without it. Local null: nothing
// about this computer. The base address's hints:
std::vector<std::string> BaseAddressHints(uint32_t Base, const TLocalResources* Local);
// The interrupt level's, Level 0 meaning none: "IRQ4: usually COM1 and COM3".
std::vector<std::string> IrqHints(int Level, const TLocalResources* Local);

// The first text of Ladder whose Width is at most Room; the last one when
// none fits, so that something is said.
std::string FirstThatFits(const std::vector<std::string>& Ladder, const std::function<int(std::string_view)>& Width,
                          int Room);
