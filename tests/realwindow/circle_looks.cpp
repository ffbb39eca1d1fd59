// Builds the main window offscreen, paints its board once and writes what
// each highlight circle then shows, plain, lit and bright, for the real-window test
// to find on the screen:
//   circle_looks OUTDIR
// OUTDIR/circles.txt gets one line per circle, "Name Left Top Width Height"
// in board coordinates; OUTDIR/Name_plain.png, Name_lit.png and Name_bright.png the looks;
// OUTDIR/board.png the whole board as it first shows: the picture with every
// circle in its plain look; and the option panels' pictograms (WritePictograms).
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <fstream>
#include <memory>
#include <stdexcept>
#include <string>

#include "Forms.h"
#include "PngWriter.h"
#include "Start.h"
#include "template.h"

namespace {

// W x H pixels of Src from (X, Y).
std::unique_ptr<TBitmap> Crop(const TBitmap& Src, int X, int Y, int W, int H) {
  auto out = std::make_unique<TBitmap>();
  out->SetSize(W, H);
  for (int y = 0; y < H; ++y)
    for (int x = 0; x < W; ++x) out->ScanLine(y)[x] = Src.Pixel(X + x, Y + y);
  return out;
}

void Save(const TBitmap& B, const std::string& Path) {
  if (!SaveBitmapPng(B, Path)) throw std::runtime_error("cannot write " + Path);
}

// The pictograms of the option panels as their popups show them:
// base_2A8.png, the address switches set for 2A8, with base_2A8_mask.txt,
// the text cells in it ("x0,y0 x1,y1" each, corners included), whose glyphs
// another font rendering may draw otherwise; jumper_open.png and
// jumper_closed.png, a jumper of the interrupt bank on its panel.
void WritePictograms(TMainForm* Form, const std::string& Dir) {
  TBaseAddress* bank = Form->BaseBA;
  bank->SetBaseAddressStr("2A8");
  TBitmap panel;
  panel.SetSize(Form->BasePanel->Width(), Form->BasePanel->Height());
  Form->BasePanel->PaintWindow(panel);
  Save(*Crop(panel, bank->Left(), bank->Top(), bank->Width(), bank->Height()), Dir + "/base_2A8.png");
  // "ON" at the top left, and the label strip below the switch body, whose
  // height is two lines of the 8-point face and one pixel.
  TBitmap scratch;
  TCanvas& c = *scratch.Canvas();
  c.Font()->SetName("MS Sans Serif");
  c.Font()->SetSize(8);
  const int fh = c.Font()->Height() < 0 ? -c.Font()->Height() : c.Font()->Height();
  std::ofstream mask(Dir + "/base_2A8_mask.txt");
  mask << "0,0 " << c.TextWidth("ON") - 1 << ',' << c.TextHeight("ON") - 1 << '\n';
  mask << "0," << bank->Height() - (2 * fh + 1) << ' ' << bank->Width() - 1 << ',' << bank->Height() - 1 << '\n';
  if (!mask) throw std::runtime_error("cannot write " + Dir + "/base_2A8_mask.txt");

  auto* jumper = new TTwoJumper(Form);
  jumper->SetParent(Form->IRQPanel);
  TBitmap irq;
  irq.SetSize(Form->IRQPanel->Width(), Form->IRQPanel->Height());
  for (bool closed : {false, true}) {
    jumper->SetClosed(closed);
    Form->IRQPanel->PaintWindow(irq);
    Save(*Crop(irq, jumper->Left(), jumper->Top(), jumper->Width(), jumper->Height()),
         Dir + (closed ? "/jumper_closed.png" : "/jumper_open.png"));
  }
  delete jumper;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s OUTDIR\n", argv[0]);
    return 2;
  }
  const std::string dir = argv[1];
  setenv("QT_QPA_PLATFORM", "offscreen", 1);
  StartSettingsOnQt();
  int code = 0;
  try {
    auto* form = new TMainForm(Application);
    TBoardImage* board = form->BoardImage1;
    // The board's first paint: the picture, then each circle building its looks from it.
    TBitmap backing;
    backing.SetSize(board->Width(), board->Height());
    board->PaintWindow(backing);
    std::ofstream list(dir + "/circles.txt");
    for (int i = 0; i < board->ControlCount(); ++i) {
      auto* h = dynamic_cast<TBoardHighlight*>(board->Controls(i));
      if (!h) continue;
      list << h->Name() << ' ' << h->Left() << ' ' << h->Top() << ' ' << h->Width() << ' ' << h->Height() << '\n';
      if (!SaveBitmapPng(h->PlainLook(), dir + "/" + h->Name() + "_plain.png") ||
          !SaveBitmapPng(h->LitLook(), dir + "/" + h->Name() + "_lit.png") ||
          !SaveBitmapPng(h->BrightLook(), dir + "/" + h->Name() + "_bright.png"))
        throw std::runtime_error("cannot write the looks of " + h->Name() + " into " + dir);
    }
    if (!SaveBitmapPng(backing, dir + "/board.png")) throw std::runtime_error("cannot write " + dir + "/board.png");
    if (!list) throw std::runtime_error("cannot write " + dir + "/circles.txt");
    WritePictograms(form, dir);
    delete form;
  } catch (const std::exception& e) {
    std::fprintf(stderr, "circle_looks: %s\n", e.what());
    code = 1;
  }
  DoneApplication();
  return code;
}
