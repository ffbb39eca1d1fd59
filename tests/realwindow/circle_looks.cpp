// Builds the main window offscreen, paints its board once and writes what
// each highlight circle then shows, plain, lit and bright, for the real-window test
// to find on the screen:
//   circle_looks OUTDIR
// OUTDIR/circles.txt gets one line per circle, "Name Left Top Width Height"
// in board coordinates; OUTDIR/Name_plain.png, Name_lit.png and Name_bright.png the looks;
// OUTDIR/board.png the whole board as it first shows: the picture with every
// circle in its plain look.
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <fstream>
#include <stdexcept>
#include <string>

#include "Forms.h"
#include "PngWriter.h"
#include "Registry.h"
#include "qt/QtWindowSystem.h"
#include "template.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s OUTDIR\n", argv[0]);
    return 2;
  }
  const std::string dir = argv[1];
  setenv("QT_QPA_PLATFORM", "offscreen", 1);
  SetWindowSystem(CreateQtWindowSystem());
  Application->Initialize();
  RegisterStandardClasses();
  RegisterSetupCtrls();
  TMainForm::Register();
  RegisterSettingsResources();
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
    delete form;
  } catch (const std::exception& e) {
    std::fprintf(stderr, "circle_looks: %s\n", e.what());
    code = 1;
  }
  DoneApplication();
  return code;
}
