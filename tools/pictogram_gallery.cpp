// Renders the hardware pictograms into one picture for a visual check:
//   pictogram_gallery [output.png]
// Rows: the jumper open, then closed, in the four orientations; the switch
// bank at address 200 in the four orientations; the bank at a few addresses
// and settings. Without an argument the file is pictograms.png next to the
// executable, that is inside the build folder.
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <filesystem>
#include <string>
#include <system_error>

#include "BaseAddress.h"
#include "ExtCtrls.h"
#include "Forms.h"
#include "PngWriter.h"
#include "TwoJumper.h"
#include "qt/QtWindowSystem.h"

namespace {

constexpr TOrientationType kTurns[4] = {otUp, otDown, otLeft, otRight};
const char* const kTurnNames[4] = {"otUp", "otDown", "otLeft", "otRight"};

struct Caption {
  int X, Y;
  std::string Text;
};

std::string DefaultPath() {
  std::error_code ec;
  const auto exe = std::filesystem::read_symlink("/proc/self/exe", ec);
  return ec ? std::string("pictograms.png") : (exe.parent_path() / "pictograms.png").string();
}

// Sideways pictograms get the turned size before their first paint, the way
// a stored layout gives it.
template <class T>
T* Place(TWinControl* Host, int X, int Y, TOrientationType O) {
  auto* c = new T(nullptr);
  const int w = c->Width(), h = c->Height();
  c->SetBounds(X, Y, IsSideways(O) ? h : w, IsSideways(O) ? w : h);
  c->SetOrientation(O);
  c->SetParent(Host);
  return c;
}

int Run(const std::string& Path) {
  TCustomPanel host(nullptr);
  host.SetBevelOuter(bvNone);
  host.SetColor(clWhite);
  host.SetBounds(0, 0, 700, 560);
  std::vector<Caption> captions;

  int y = 20;
  for (bool closed : {false, true}) {
    captions.push_back({10, y, closed ? "TTwoJumper closed" : "TTwoJumper open"});
    for (int i = 0; i < 4; ++i) {
      const int x = 150 + i * 70;
      Place<TTwoJumper>(&host, x, y, kTurns[i])->SetClosed(closed);
      captions.push_back({x, y + 38, kTurnNames[i]});
    }
    y += 60;
  }
  // A borderless pair and odd sizes that exercise the pin rounding.
  captions.push_back({10, y, "bsNone; 70x18, 70x22"});
  Place<TTwoJumper>(&host, 150, y, otUp)->SetBorderStyle(bsNone);
  auto* closedPlain = Place<TTwoJumper>(&host, 220, y, otUp);
  closedPlain->SetBorderStyle(bsNone);
  closedPlain->SetClosed(true);
  Place<TTwoJumper>(&host, 290, y, otUp)->SetBounds(290, y, 70, 18);
  Place<TTwoJumper>(&host, 380, y, otUp)->SetBounds(380, y, 70, 22);
  y += 50;

  captions.push_back({10, y, "TBaseAddress 200"});
  for (int i = 0; i < 4; ++i) {
    const int x = 150 + i * 130;
    Place<TBaseAddress>(&host, x, y, kTurns[i])->SetBaseAddressStr("200");
    captions.push_back({x, y + 106, kTurnNames[i]});
  }
  y += 130;

  struct Setting {
    const char* Label;
    const char* Address;
    int Switches;
    bool OnIsOne, LeftToRight;
  };
  const Setting settings[] = {{"0", "0", 7, false, false},
                              {"2A0", "2a0", 7, false, false},
                              {"3F8", "3FF", 7, false, false},
                              {"200 OnIsOne", "200", 7, true, false},
                              {"200 LeftToRight", "200", 7, false, true},
                              {"3FF, 10 switches", "3FF", 10, false, false}};
  for (int i = 0; i < 6; ++i) {
    const int x = 10 + (i % 3) * 140, row = y + (i / 3) * 90;
    auto* bank = Place<TBaseAddress>(&host, x, row, otUp);
    bank->SetNumSwitches(settings[i].Switches);
    bank->SetOnIsOne(settings[i].OnIsOne);
    bank->SetLeftToRight(settings[i].LeftToRight);
    bank->SetBaseAddressStr(settings[i].Address);
    captions.push_back({x, row + 64, settings[i].Label});
  }

  TBitmap backing;
  backing.SetSize(host.Width(), host.Height());
  host.PaintWindow(backing);
  TCanvas& c = *backing.Canvas();
  c.Font()->SetColor(clBlack);
  c.Brush()->SetStyle(bsClear);
  for (const Caption& cap : captions) c.TextOut(cap.X, cap.Y, cap.Text);

  if (!SaveBitmapPng(backing, Path)) {
    std::fprintf(stderr, "cannot write %s\n", Path.c_str());
    return 1;
  }
  std::printf("%s\n", Path.c_str());
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  try {
    StartApplication(CreateQtWindowSystem());
    return Run(argc > 1 ? argv[1] : DefaultPath());
  } catch (const std::exception& e) {
    std::fprintf(stderr, "%s\n", e.what());
    return 1;
  }
}
