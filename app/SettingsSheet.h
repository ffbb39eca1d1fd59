// The settings sheet: the chosen settings as text for the clipboard, and as
// one page to save or print, to take to the card on the workbench.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "Page.h"

struct TSwitchSide {
  int Bit;  // the bank's label is "A" and the bit
  bool On;
};

// What the sheet says. An option that has not been chosen yet says so
// instead of showing a value.
struct TSheetValues {
  std::string Title;
  std::string BaseAddress;            // "2F8"
  std::vector<TSwitchSide> Switches;  // from the lowest bit up
  bool IrqChosen = false;
  std::string IrqLevel;  // "IRQ4" or "None"
  bool LoadChosen = false;
  std::string Load;  // the termination in words
  bool LoadClosed = false;
  std::string BaseHint, IrqHint;  // empty: no hint
  std::string Note;               // the help text's paragraph on repeating the setup
};

// One line per option, then the hints:
//   Base address: 2F8; switches A3 OFF, ..., A9 OFF
//   Interrupt level: IRQ4; jumper IRQ4 closed, the others open
//   Termination: None; jumper LD open
//   Hint: 2F8–2FF: COM2 on most PCs
std::vector<std::string> SheetLines(const TSheetValues& Values);
// The lines, each ended by a line feed.
std::string SheetText(const TSheetValues& Values);

// The pictures the page shows, drawn at the page's resolution; any may be
// null and is then left out.
struct TSheetPictures {
  std::shared_ptr<const TBitmap> Board, Switches, IrqJumpers, LoadJumper;
};

// The page: the title line, the card's picture, each option's pictogram with
// its value in words and its hint, and the note.
TPage ComposeSheet(const TSheetValues& Values, const TSheetPictures& Pictures);

// The file's kind by its name's end: true for ".png" in any case, else PDF.
bool SheetNameIsPng(const std::string& Path);
