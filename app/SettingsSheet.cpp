/*
 * Presents one set of settings in two forms, as plain lines of text and as a page with pictures.
 * The small helpers word the switch and jumper positions for both, so the two forms agree.
 * ComposeSheet works down the page with a single y that each block moves past its own height, so
 * the order of the calls is the order on the page.
 */
#include "SettingsSheet.h"

#include <algorithm>
#include <cctype>

namespace {

const std::string kNotChosen = "not chosen yet";

// What to set for each option, in the words of the bank's and jumpers' labels.
std::string Switches(const TSheetValues& V) {
  // Bits 8 on and 9 off give "switches A8 ON, A9 OFF".
  std::string text = "switches";
  for (size_t i = 0; i < V.Switches.size(); ++i)
    text += (i ? ", A" : " A") + std::to_string(V.Switches[i].Bit) + (V.Switches[i].On ? " ON" : " OFF");
  return text;
}

std::string IrqJumpers(const TSheetValues& V) {
  // "None" is a choice like the others; a level not chosen yet is told by IrqChosen, which callers
  // test first.
  if (V.IrqLevel == "None") return "every jumper open";
  return "jumper " + V.IrqLevel + " closed, the others open";
}

std::string LoadJumper(const TSheetValues& V) { return std::string("jumper LD ") + (V.LoadClosed ? "closed" : "open"); }

}  // namespace

std::vector<std::string> SheetLines(const TSheetValues& Values) {
  std::vector<std::string> lines = {
      "Base address: " + Values.BaseAddress + "; " + Switches(Values),
      "Interrupt level: " + (Values.IrqChosen ? Values.IrqLevel + "; " + IrqJumpers(Values) : kNotChosen),
      "Termination: " + (Values.LoadChosen ? Values.Load + "; " + LoadJumper(Values) : kNotChosen),
  };
  if (!Values.BaseHint.empty()) lines.push_back("Hint: " + Values.BaseHint);
  // The level's hint means nothing until a level is chosen, so both conditions are needed.
  if (Values.IrqChosen && !Values.IrqHint.empty()) lines.push_back("Hint: " + Values.IrqHint);
  return lines;
}

std::string SheetText(const TSheetValues& Values) {
  std::string text;
  for (const std::string& line : SheetLines(Values)) text += line + "\n";
  return text;
}

TPage ComposeSheet(const TSheetValues& Values, const TSheetPictures& Pictures) {
  TPage page;
  const int dpi = page.Dpi();
  // Multiplied before dividing, to keep the integer arithmetic exact: 300 dpi gives 200 dots.
  const int margin = dpi * 2 / 3;  // about 17 mm
  const int width = page.Width() - 2 * margin;
  const TPageFont title{"Arial", 18, true}, heading{"Arial", 12, true}, body{"Arial", 10, false};
  int y = margin;

  page.AddText(margin, y, Values.Title, title);
  y += page.LineHeight(title) + dpi / 6;

  if (Pictures.Board) {
    page.AddPicture(margin + (width - Pictures.Board->DeviceWidth()) / 2, y, Pictures.Board, true);
    y += Pictures.Board->DeviceHeight() + dpi / 4;
  }

  // Each option: its pictogram on the left, its value and hint beside it.
  const int textX = margin + dpi * 3 / 2;
  // Text and picture both start at y, so the text runs down on its own ty. Then y moves below the
  // longer of the two: at 300 dpi, text ending at 900 beside a picture ending at 950 gives 950 +
  // 60 = 1010. y is captured by reference, which is how one call places the next.
  auto option = [&](const std::shared_ptr<const TBitmap>& Picture, const std::string& Heading,
                    const std::vector<std::string>& Lines) {
    int ty = y;
    page.AddText(textX, ty, Heading, heading);
    ty += page.LineHeight(heading);
    for (const std::string& text : Lines)
      for (const std::string& line : page.Wrap(text, body, margin + width - textX)) {
        page.AddText(textX, ty, line, body);
        ty += page.LineHeight(body);
      }
    int bottom = ty;
    if (Picture) {
      page.AddPicture(margin, y, Picture);
      bottom = std::max(bottom, y + Picture->DeviceHeight());
    }
    y = bottom + dpi / 5;
  };

  // Without a hint the line is left out, so that no bare "Hint: " is printed.
  auto withHint = [](const std::string& What, const std::string& Hint) {
    return Hint.empty() ? std::vector<std::string>{What} : std::vector<std::string>{What, "Hint: " + Hint};
  };
  option(Pictures.Switches, "Base address " + Values.BaseAddress, withHint(Switches(Values), Values.BaseHint));
  // An option not chosen gets a null picture, since a drawing of the jumpers would look like a
  // setting to copy.
  if (Values.IrqChosen)
    option(Pictures.IrqJumpers, "Interrupt level " + Values.IrqLevel, withHint(IrqJumpers(Values), Values.IrqHint));
  else
    option(nullptr, "Interrupt level", {"Not chosen yet."});
  if (Values.LoadChosen)
    option(Pictures.LoadJumper, "Termination " + Values.Load, {LoadJumper(Values)});
  else
    option(nullptr, "Termination", {"Not chosen yet."});

  // The note can use the full width because y is already below both the pictures and the text.
  for (const std::string& line : page.Wrap(Values.Note, body, width)) {
    page.AddText(margin, y, line, body);
    y += page.LineHeight(body);
  }
  return page;
}

bool SheetNameIsPng(const std::string& Path) {
  // Without this test the subtraction below would wrap round for a short path and substr would
  // throw.
  if (Path.size() < 4) return false;
  std::string end = Path.substr(Path.size() - 4);
  // Any case counts, so "sheet.PNG" is a PNG too. The unsigned char matters: tolower is undefined
  // for the negative values a plain char can hold.
  std::transform(end.begin(), end.end(), end.begin(), [](unsigned char c) { return std::tolower(c); });
  return end == ".png";
}
