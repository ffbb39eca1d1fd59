#include "IsaResources.h"

namespace {

// The AT's own devices from its I/O address map, then the places that add-in
// cards of the time shipped set to. Only what the card's base addresses
// ($100 to $3F7) can meet matters, but the system board's ranges stay for
// completeness.
constexpr TIsaIoRange kIoRanges[] = {
    {0x000, 0x01F, "the first DMA controller", "DMA"},
    {0x020, 0x03F, "the first interrupt controller", "PIC"},
    {0x040, 0x05F, "the system timer", "timer"},
    {0x060, 0x06F, "the keyboard controller", "keyboard"},
    {0x070, 0x07F, "the real-time clock", "clock"},
    {0x080, 0x09F, "the DMA page registers", "DMA"},
    {0x0A0, 0x0BF, "the second interrupt controller", "PIC"},
    {0x0C0, 0x0DF, "the second DMA controller", "DMA"},
    {0x0F0, 0x0FF, "the maths coprocessor", "FPU"},
    {0x170, 0x177, "2nd disk controller", "disk"},
    {0x1F0, 0x1F7, "1st disk controller", "disk"},
    {0x200, 0x207, "the game port", "game port"},
    {0x220, 0x22F, "often a sound card", "sound?"},
    {0x240, 0x24F, "at times a sound card", "sound?"},
    {0x278, 0x27F, "LPT2 on most PCs", "LPT2"},
    {0x2E8, 0x2EF, "COM4 on most PCs", "COM4"},
    {0x2F8, 0x2FF, "COM2 on most PCs", "COM2"},
    {0x300, 0x31F, "often a network card", "network?"},
    {0x330, 0x331, "often a MIDI port", "MIDI?"},
    {0x376, 0x377, "2nd disk controller", "disk"},
    {0x378, 0x37F, "LPT1 on most PCs", "LPT1"},
    {0x388, 0x38B, "a sound card's FM chip", "FM sound"},
    {0x3B0, 0x3BB, "a monochrome display", "mono video"},
    {0x3BC, 0x3BF, "LPT1 on mono cards", "LPT1"},
    {0x3C0, 0x3CF, "the EGA/VGA display", "VGA"},
    {0x3D0, 0x3DF, "a colour display", "colour video"},
    {0x3E8, 0x3EF, "COM3 on most PCs", "COM3"},
    {0x3F0, 0x3F7, "floppy and disk controllers", "floppy, disk"},
    {0x3F8, 0x3FF, "COM1 on most PCs", "COM1"},
};

// What usually holds each level, as a hint says it after "IRQn: ". Level 2
// is where the AT cascades its second controller; a card set to it raises 9.
constexpr TIsaIrq kIrqs[] = {
    {0, "the system timer", "timer"},
    {1, "the keyboard", "keyboard"},
    {2, "IRQ9 on an AT, often free", "IRQ9, free"},
    {3, "usually COM2 and COM4", "COM2/COM4"},
    {4, "usually COM1 and COM3", "COM1/COM3"},
    {5, "LPT2 or a sound card", "LPT2/sound"},
    {6, "the floppy controller", "floppy"},
    {7, "usually LPT1", "LPT1"},
    {8, "the real-time clock", "clock"},
    {9, nullptr, nullptr},
    {10, nullptr, nullptr},
    {11, nullptr, nullptr},
    {12, "often the PS/2 mouse", "PS/2 mouse"},
    {13, "the maths coprocessor", "FPU"},
    {14, "the 1st disk controller", "disk"},
    {15, "the 2nd disk controller", "disk"},
};

}  // namespace

std::span<const TIsaIoRange> IsaIoRanges() { return kIoRanges; }
std::span<const TIsaIrq> IsaIrqs() { return kIrqs; }
