// The resource hints and the settings sheet's text, without a window: the
// readers of /proc/ioports and /proc/interrupts on fixture text (broken text
// included), the hint rules over the table of a PC's assignments, and the
// lines that Copy Settings gives.
#include <gtest/gtest.h>

#include <unistd.h>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "IsaResources.h"
#include "LocalResources.h"
#include "Page.h"
#include "ResourceHints.h"
#include "SettingsSheet.h"

namespace {

// The bus window comes before the entries indented beneath it, so a lookup has to name serial or
// dma1 and not the PCI bus that spans them. The name serial stands at both 02f8 and 03f8, which
// lets a wide lookup show that a repeated name is given once.
const char* const kIoPorts =
    "0000-0cf7 : PCI Bus 0000:00\n"
    "  0000-001f : dma1\n"
    "  0060-0060 : keyboard\n"
    "  02f8-02ff : serial\n"
    "  0376-0376 : ata_piix\n"
    "  03c0-03df : vga+\n"
    "    03c0-03c7 : vesafb\n"
    "  03f8-03ff : serial\n"
    "0cf8-0cff : PCI conf1\n"
    "0d00-ffff : PCI Bus 0000:00\n";

// Ten rows carry a number and eight levels come out of them: 0, 1, 4, 9, 11, 12 and 14 as they
// stand, and row 26 as level 3. Row 27 sits on pin 20 and row 28 on another chip, so both drop
// out, as do NMI, LOC and ERR. The hint tests below also rest on these rows.
const char* const kInterrupts =
    "           CPU0       CPU1       \n"
    "  0:         36          0   IO-APIC   2-edge      timer\n"
    "  1:          0          9   IO-APIC   1-edge      i8042\n"
    "  4:          0        310   IO-APIC   4-edge      ttyS0\n"
    "  9:          0          0   IO-APIC   9-fasteoi   acpi\n"
    " 11:          0          0   IO-APIC  11-fasteoi \n"
    " 12:          0        144   IO-APIC  12-edge      i8042\n"
    " 14:          0          0   IO-APIC  14-edge      ata_piix, ehci_hcd:usb1\n"
    " 26:          0          0   IO-APIC   3-edge      ttyS1\n"
    " 27:          0          0   IO-APIC  20-fasteoi   virtio1\n"
    " 28:          0          0   PCI-MSIX-0000:00:01.0    5-edge      virtio0-config\n"
    "NMI:          0          0   Non-maskable interrupts\n"
    "LOC:      12345      23456   Local timer interrupts\n"
    "ERR:          0\n";

}  // namespace

// The result keeps the order of the text, so the indices below count the lines of kIoPorts from 0.
// A line added to the fixture shifts them.
TEST(LocalResources, IoPortsReadAsDevicesInsideTheirBusWindows) {
  const auto uses = ParseIoPorts(kIoPorts);
  ASSERT_TRUE(uses);
  ASSERT_EQ(uses->size(), 10u);
  EXPECT_TRUE((*uses)[0].Container);   // the bus window around the devices
  EXPECT_TRUE((*uses)[5].Container);   // vga+ holds vesafb
  EXPECT_FALSE((*uses)[9].Container);  // a bus window with nothing listed in it is the last line
  EXPECT_EQ((*uses)[3].First, 0x2F8u);
  EXPECT_EQ((*uses)[3].Last, 0x2FFu);
  EXPECT_EQ((*uses)[3].Name, "serial");
  struct Case {
    uint32_t First, Last;
    // Names come in port order, without containers or repeats: 2F0 to 3FF meets serial, ata_piix,
    // vga+, vesafb and serial again, and gives three names. An empty string means that no device
    // is there, even though the PCI bus window covers the ports.
    const char* Used;
  } const cases[] = {
      {0x2F8, 0x2FF, "serial"}, {0x2F0, 0x2F7, ""},         {0x3F0, 0x3FF, "serial"},
      {0x3C0, 0x3C7, "vesafb"}, {0x370, 0x377, "ata_piix"}, {0x2F0, 0x3FF, "serial, ata_piix, vesafb"},
  };
  // Both ends of a range belong to it and one shared port is enough: 370 to 377 meets ata_piix
  // only at 376 and 377, while 2F0 to 2F7 stops one port short of serial.
  for (const auto& c : cases) EXPECT_EQ(IoPortsUsed(*uses, c.First, c.Last), c.Used) << std::hex << c.First;
}

// One bad line voids the whole answer: the last case opens with a good bus line and still gives
// nothing. An empty result therefore means not known, which the hints must keep apart from ports
// that are free.
TEST(LocalResources, IoPortsThatAreHiddenOrBrokenSayNothing) {
  const char* const cases[] = {
      "",                                                     // nothing at all
      "0000-0000 : PCI Bus 0000:00\n  0000-0000 : serial\n",  // what a user other than root sees
      "02f8-02ff serial\n",                                   // no " : "
      "02f8-02fg : serial\n",                                 // no hex
      "02ff-02f8 : serial\n",                                 // backwards
      "02f8-02ff : \n",                                       // no name
      "123456789-123456789 : wide\n",                         // past 32 bits
      "0000-0cf7 : PCI Bus\n\x01\x02garbage\n",
  };
  for (const char* text : cases) EXPECT_FALSE(ParseIoPorts(text)) << text;
}

TEST(LocalResources, InterruptsReadNumberedLevelsWithTheirNames) {
  const auto irqs = ParseInterrupts(kInterrupts);
  ASSERT_TRUE(irqs);
  EXPECT_EQ(irqs->size(), 8u);
  EXPECT_EQ(irqs->at(4), "ttyS0");
  EXPECT_EQ(irqs->at(12), "i8042");
  EXPECT_EQ(irqs->at(14), "ata_piix, ehci_hcd:usb1");
  // at() throws for a level that is missing, so the empty name also proves that the row was kept.
  EXPECT_EQ(irqs->at(11), "");  // on the list, without a name
  // Numbered past the ISA levels, on the I/O APIC's pin 3; other pins and
  // other chips are no ISA levels.
  EXPECT_EQ(irqs->at(3), "ttyS1");
  // Level 5 has no row at all. The hints read that as free, and a level listed without a name,
  // such as 11, as in use.
  EXPECT_FALSE(irqs->contains(5));
  // The row number is not kept beside the pin: ttyS1 is found under 3 alone.
  EXPECT_FALSE(irqs->contains(26));
  // The older layout, chip and trigger in one word.
  const auto old = ParseInterrupts("           CPU0\n  3:       1234    IO-APIC-edge  serial\n");
  ASSERT_TRUE(old);
  // No pin is given in this layout, so the row's own number, 3, is the level.
  EXPECT_EQ(old->at(3), "serial");
}

// The header fixes how many counts a row must have. In the third case it names two CPUs and the
// row holds one count, so the chip name falls where a number is due.
TEST(LocalResources, InterruptsThatAreBrokenSayNothing) {
  const char* const cases[] = {
      "",
      "  4:          0        310   IO-APIC   4-edge      ttyS0\n",                   // no header
      "           CPU0       CPU1\n  4:          0   IO-APIC   4-edge      ttyS0\n",  // a count short
      "           CPU0\n  4:         x0   IO-APIC   4-edge      ttyS0\n",             // no count
      "           CPU0\n  4          0   IO-APIC   4-edge      ttyS0\n",              // no colon
      "           CPU0\n 999:          0   IO-APIC   4-edge      ttyS0\n",            // no such level
      "  tick tock\n",
  };
  for (const char* text : cases) EXPECT_FALSE(ParseInterrupts(text)) << text;
}

// Ready gives null until the reading is done and the resources after that. Each file is judged by
// itself, so a broken interrupts file leaves the ports standing.
TEST(LocalResources, TheReaderAnswersWithoutWaitingAndSaysNothingOfFilesItCannotRead) {
  // The process number keeps test runs that overlap out of each other's folder.
  const auto dir = std::filesystem::temp_directory_path() / ("local-" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  // The temporary stream closes at the end of the statement, so the text is in the file before a
  // reader is made.
  std::ofstream(dir / "ioports") << kIoPorts;
  std::ofstream(dir / "interrupts") << "not a table\n";
  auto wait = [](TLocalResourceReader& R) {
    // The limit of five seconds turns a reader that never finishes into a null and a failed
    // assertion, where an open loop would hang the run.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (!R.Ready() && std::chrono::steady_clock::now() < deadline) std::this_thread::yield();
    return R.Ready();
  };
  TLocalResourceReader some((dir / "ioports").string(), (dir / "interrupts").string());
  const TLocalResources* r = wait(some);
  ASSERT_NE(r, nullptr);
  EXPECT_TRUE(r->IoPorts);
  EXPECT_FALSE(r->Irqs);
  TLocalResourceReader none((dir / "missing").string(), dir.string());  // a folder reads as nothing
  r = wait(none);
  ASSERT_NE(r, nullptr);
  EXPECT_FALSE(r->IoPorts);
  EXPECT_FALSE(r->Irqs);
  // Larger than a proc file ever is: not read.
  std::ofstream(dir / "big") << std::string(2 << 20, ' ');
  // The file holds 2 << 20, or 2,097,152, blanks. If the reader's size limit is ever raised past
  // that, this file must grow with it.
  EXPECT_FALSE(ReadSmallFile((dir / "big").string()));
  std::filesystem::remove_all(dir);
}

TEST(ResourceHints, TheIsaTableIsOrderedWithoutOverlaps) {
  const auto ranges = IsaIoRanges();
  for (size_t i = 0; i < ranges.size(); ++i) {
    EXPECT_LE(ranges[i].First, ranges[i].Last) << ranges[i].What;
    // The first range has no neighbour before it, and i - 1 would wrap round for an unsigned 0.
    // The comparison is strict because both ends belong to a range: one shared port is already an
    // overlap.
    if (i) {
      EXPECT_GT(ranges[i].First, ranges[i - 1].Last) << ranges[i].What;
    }
  }
  ASSERT_EQ(IsaIrqs().size(), 16u);
  // Position and level must agree, so that a level can serve as an index into the table.
  for (int level = 0; level < 16; ++level) EXPECT_EQ(IsaIrqs()[level].Level, level);
}

TEST(ResourceHints, BaseAddressSaysWhatAPCKeepsThereAndWhatThisOneUses) {
  const TLocalResources local{ParseIoPorts(kIoPorts), ParseInterrupts(kInterrupts)};
  using L = std::vector<std::string>;
  struct Case {
    // A base stands for the eight ports from it on: 370 covers 370 to 377, of which the disk
    // controller holds the last two.
    uint32_t Base;
    const TLocalResources* Local;
    // The wordings stand in order of preference, as FirstThatFits takes them. With local resources
    // the long and the short text come first with their "here" part, then both again without it.
    L Ladder;
  } const cases[] = {
      {0x2F8, nullptr, L{"2F8–2FF: COM2 on most PCs", "2F8–2FF: COM2"}},
      {0x2F8, &local,
       L{"2F8–2FF: COM2 on most PCs; here: serial", "2F8–2FF: COM2; here: serial", "2F8–2FF: COM2 on most PCs",
         "2F8–2FF: COM2"}},
      {0x2F0, nullptr, L{"2F0–2F7: free on most PCs", "2F0–2F7: free"}},
      {0x2F0, &local,
       L{"2F0–2F7: free on most PCs; here: free", "2F0–2F7: free; here: free", "2F0–2F7: free on most PCs",
         "2F0–2F7: free"}},
      {0x370, nullptr, L{"376–377: 2nd disk controller", "376–377: disk"}},  // only the part that clashes
      {0x200, nullptr, L{"200–207: the game port", "200–207: game port"}},
      {0x3B8, nullptr,
       L{"3B8–3BB: a monochrome display; 3BC–3BF: LPT1 on mono cards", "3B8–3BB: mono video; 3BC–3BF: LPT1",
         "3B8–3BB: a monochrome display and more"}},
      {0x3F0, nullptr, L{"3F0–3F7: floppy and disk controllers", "3F0–3F7: floppy, disk"}},
  };
  for (const auto& c : cases) EXPECT_EQ(BaseAddressHints(c.Base, c.Local), c.Ladder) << std::hex << c.Base;
  // A computer that could not tell its ports says nothing about them.
  const TLocalResources blind{std::nullopt, ParseInterrupts(kInterrupts)};
  EXPECT_EQ(BaseAddressHints(0x2F8, &blind), BaseAddressHints(0x2F8, nullptr));
}

TEST(ResourceHints, InterruptLevelSaysWhatUsuallyHoldsItAndWhatThisComputerPutsThere) {
  const TLocalResources local{ParseIoPorts(kIoPorts), ParseInterrupts(kInterrupts)};
  // The first and the third rung: with this computer's part, and without it.
  struct Case {
    // Level 3 gets its name from row 26 of the fixture, through the pin.
    int Level;
    const TLocalResources* Local;
    std::string Full, Era;
  } const cases[] = {
      {3, &local, "IRQ3: usually COM2 and COM4; here: ttyS1", "IRQ3: usually COM2 and COM4"},
      {4, &local, "IRQ4: usually COM1 and COM3; here: ttyS0", "IRQ4: usually COM1 and COM3"},
      {5, &local, "IRQ5: LPT2 or a sound card; here: free", "IRQ5: LPT2 or a sound card"},
      {7, &local, "IRQ7: usually LPT1; here: free", "IRQ7: usually LPT1"},
      {10, &local, "IRQ10: free on most PCs; here: free", "IRQ10: free on most PCs"},
      {11, &local, "IRQ11: free on most PCs; here: in use", "IRQ11: free on most PCs"},
      {12, &local, "IRQ12: often the PS/2 mouse; here: i8042", "IRQ12: often the PS/2 mouse"},
      {14, &local, "IRQ14: the 1st disk controller; here: ata_piix, ehci_hcd:usb1", "IRQ14: the 1st disk controller"},
      {15, &local, "IRQ15: the 2nd disk controller; here: free", "IRQ15: the 2nd disk controller"},
  };
  for (const auto& c : cases) {
    const auto ladder = IrqHints(c.Level, c.Local);
    // The size is asserted first because the rungs are then read by index.
    ASSERT_EQ(ladder.size(), 4u) << c.Level;
    EXPECT_EQ(ladder[0], c.Full);
    EXPECT_EQ(ladder[2], c.Era);
    // Without local resources the ladder begins at what is otherwise the third rung.
    EXPECT_EQ(IrqHints(c.Level, nullptr).front(), c.Era);
  }
  EXPECT_EQ(IrqHints(4, &local)[1], "IRQ4: COM1/COM3; here: ttyS0");
  EXPECT_EQ(IrqHints(4, &local)[3], "IRQ4: COM1/COM3");
  // Level 0 means that no interrupt is chosen, so the timer that the fixture lists on level 0 is
  // not mentioned.
  EXPECT_EQ(IrqHints(0, &local), std::vector<std::string>{"None: the card raises no interrupt"});
}

TEST(ResourceHints, TheLongestTextThatFitsIsShown) {
  const std::vector<std::string> ladder = {"a long hint", "short", "tiny!"};
  // Each byte counts as one unit, which makes the three widths 11, 5 and 5.
  auto width = [](std::string_view S) { return static_cast<int>(S.size()); };
  EXPECT_EQ(FirstThatFits(ladder, width, 20), "a long hint");
  // A text exactly as wide as the room still fits.
  EXPECT_EQ(FirstThatFits(ladder, width, 11), "a long hint");
  EXPECT_EQ(FirstThatFits(ladder, width, 10), "short");
  // The last two texts are equally long, so this answer shows that the last rung is the fallback.
  EXPECT_EQ(FirstThatFits(ladder, width, 2), "tiny!");  // nothing fits: the shortest say
  EXPECT_EQ(FirstThatFits({}, width, 2), "");
}

TEST(SettingsSheetText, OneLinePerOptionThenTheHints) {
  TSheetValues v;
  v.BaseAddress = "2A8";
  // In this fixture a switch that is OFF goes with a 1 in the address: 2A8 is 10 1010 1000 in
  // binary, so A9, A7, A5 and A3 are OFF and A8, A6 and A4 are ON.
  v.Switches = {{3, false}, {4, true}, {5, false}, {6, true}, {7, false}, {8, true}, {9, false}};
  v.BaseHint = "2A8–2AF: free on most PCs";
  EXPECT_EQ(SheetText(v),
            "Base address: 2A8; switches A3 OFF, A4 ON, A5 OFF, A6 ON, A7 OFF, A8 ON, A9 OFF\n"
            "Interrupt level: not chosen yet\n"
            "Termination: not chosen yet\n"
            "Hint: 2A8–2AF: free on most PCs\n");
  v.IrqChosen = true;
  v.IrqLevel = "None";
  v.IrqHint = "None: the card raises no interrupt";
  v.LoadChosen = true;
  v.Load = "None";
  EXPECT_EQ(SheetLines(v)[1], "Interrupt level: None; every jumper open");
  EXPECT_EQ(SheetLines(v)[2], "Termination: None; jumper LD open");
  // The base address hint is still set, so this also fixes the order: the interrupt hint follows
  // it.
  EXPECT_EQ(SheetLines(v).back(), "Hint: None: the card raises no interrupt");
  v.IrqLevel = "IRQ5";
  v.LoadClosed = true;
  v.Load = "120 ohm TRx+ to TRx-";
  EXPECT_EQ(SheetLines(v)[1], "Interrupt level: IRQ5; jumper IRQ5 closed, the others open");
  EXPECT_EQ(SheetLines(v)[2], "Termination: 120 ohm TRx+ to TRx-; jumper LD closed");
  // A hint of a level not chosen is not shown.
  v.IrqChosen = false;
  // Three option lines and the base address hint remain. IrqHint still holds its text, so it is
  // IrqChosen that decides.
  EXPECT_EQ(SheetLines(v).size(), 4u);
}

TEST(SettingsSheetText, TheNameSaysPngOrPdf) {
  for (const char* png : {"a.png", "A.PNG", "x/y.Png"}) EXPECT_TRUE(SheetNameIsPng(png)) << png;
  // Only the last extension counts, dot included, and a name shorter than the extension must be
  // handled too.
  for (const char* pdf : {"a.pdf", "png", "a.png.pdf", "", ".pn"}) EXPECT_FALSE(SheetNameIsPng(pdf)) << pdf;
}

TEST(SettingsSheetPage, LinesWrapAtBlanksAndALongWordStandsAlone) {
  const TPage page;
  const TPageFont font{"Arial", 12, false};  // 50 pixels at 300 dpi: 25 a character on this system
  // The room is 225 pixels: "one two" takes 175, and "three four" would take 250, so those two
  // words part.
  EXPECT_EQ(page.Wrap("one two three four", font, 25 * 9), (std::vector<std::string>{"one two", "three", "four"}));
  EXPECT_EQ(page.Wrap("  spaced   out  ", font, 25 * 20), (std::vector<std::string>{"spaced out"}));
  // The long word needs 250 pixels where 100 are given. It is neither cut nor dropped, and runs
  // over the width.
  EXPECT_EQ(page.Wrap("a enormously b", font, 25 * 4), (std::vector<std::string>{"a", "enormously", "b"}));
  EXPECT_TRUE(page.Wrap("", font, 100).empty());
  EXPECT_EQ(page.Width(), 2479);
  EXPECT_EQ(page.Height(), 3500);
}

TEST(SettingsSheetPage, ANotChosenOptionShowsNoPictogramAndSaysSo) {
  TSheetValues v;
  v.Title = "Title";
  v.BaseAddress = "300";
  v.Switches = {{3, true}};
  v.Note = "Note: repeat.";
  auto bitmap = [] {
    auto b = std::make_shared<TBitmap>();
    b->SetSize(10, 10);
    return b;
  };
  const TSheetPictures pictures{bitmap(), bitmap(), bitmap(), bitmap()};
  const TPage page = ComposeSheet(v, pictures);
  EXPECT_EQ(page.Pictures().size(), 2u);  // the card and the switch bank
  int notChosen = 0;
  // The comparison adds 1 for each match; the two are the interrupt level and the termination.
  for (const TPageText& t : page.Texts()) notChosen += t.Text == "Not chosen yet.";
  EXPECT_EQ(notChosen, 2);
  v.IrqChosen = v.LoadChosen = true;
  v.IrqLevel = "IRQ3";
  v.Load = "None";
  EXPECT_EQ(ComposeSheet(v, pictures).Pictures().size(), 4u);
  // Pictures left empty are passed over, even for options that are chosen.
  EXPECT_EQ(ComposeSheet(v, {}).Pictures().size(), 0u);
}
