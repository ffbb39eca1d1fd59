#include "SettingsSheet.h"

#include <algorithm>
#include <cctype>

namespace {

constexpr const char* kNotChosen = "not chosen yet";

std::string BaseLine(const TSheetValues& V) {
  std::string line = "Base address: " + V.BaseAddress + "; switches";
  for (size_t i = 0; i < V.Switches.size(); ++i)
    line += (i ? ", A" : " A") + std::to_string(V.Switches[i].Bit) + (V.Switches[i].On ? " ON" : " OFF");
  return line;
}

std::string IrqLine(const TSheetValues& V) {
  if (!V.IrqChosen) return std::string("Interrupt level: ") + kNotChosen;
  if (V.IrqLevel == "None") return "Interrupt level: None; every jumper open";
  return "Interrupt level: " + V.IrqLevel + "; jumper " + V.IrqLevel + " closed, the others open";
}

std::string LoadLine(const TSheetValues& V) {
  if (!V.LoadChosen) return std::string("Termination: ") + kNotChosen;
  return "Termination: " + V.Load + "; jumper LD " + (V.LoadClosed ? "closed" : "open");
}

}  // namespace

std::vector<std::string> SheetLines(const TSheetValues& Values) {
  std::vector<std::string> lines = {BaseLine(Values), IrqLine(Values), LoadLine(Values)};
  if (!Values.BaseHint.empty()) lines.push_back("Hint: " + Values.BaseHint);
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

  const std::vector<std::string> lines = SheetLines(Values);
  auto hint = [](const std::string& H) { return H.empty() ? std::vector<std::string>{} : std::vector{"Hint: " + H}; };
  {
    std::vector<std::string> base = {lines[0].substr(lines[0].find("; ") + 2)};
    for (const std::string& h : hint(Values.BaseHint)) base.push_back(h);
    option(Pictures.Switches, "Base address " + Values.BaseAddress, base);
  }
  if (Values.IrqChosen) {
    std::vector<std::string> irq = {lines[1].substr(lines[1].find("; ") + 2)};
    for (const std::string& h : hint(Values.IrqHint)) irq.push_back(h);
    option(Pictures.IrqJumpers, "Interrupt level " + Values.IrqLevel, irq);
  } else {
    option(nullptr, "Interrupt level", {std::string("Not chosen yet.")});
  }
  if (Values.LoadChosen)
    option(Pictures.LoadJumper, "Termination " + Values.Load, {lines[2].substr(lines[2].find("; ") + 2)});
  else
    option(nullptr, "Termination", {std::string("Not chosen yet.")});

  for (const std::string& line : page.Wrap(Values.Note, body, width)) {
    page.AddText(margin, y, line, body);
    y += page.LineHeight(body);
  }
  return page;
}

bool SheetNameIsPng(const std::string& Path) {
  if (Path.size() < 4) return false;
  std::string end = Path.substr(Path.size() - 4);
  std::transform(end.begin(), end.end(), end.begin(), [](unsigned char c) { return std::tolower(c); });
  return end == ".png";
}
