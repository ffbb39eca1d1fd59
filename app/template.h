// The main window: the board picture, its option panels and the menu bar,
// all read from the stored layout.
#pragma once

#include "Forms.h"
#include "Menus.h"
#include "SetupCtrls.h"

class TMainForm : public TForm {
  VCL_CLASS(TMainForm)
 public:
  explicit TMainForm(TComponent* AOwner);

  // The layout's objects, filled when the layout is read.
  TMainMenu* MainMenu1 = nullptr;
  TMenuItem* File1 = nullptr;
  TMenuItem* Help1 = nullptr;
  TMenuItem* Howtousethisprogram1 = nullptr;
  TMenuItem* Exit2 = nullptr;
  TMenuItem* TechnicalSupport1 = nullptr;
  TBoardImage* BoardImage1 = nullptr;

  void FormActivate(TObject* Sender);
  void Exit2Click(TObject* Sender);
  void Howtousethisprogram1Click(TObject* Sender);
  void TechnicalSupport1Click(TObject* Sender);

  // Registers the class, its fields and its handlers with the layout reader.
  static void Register();
};

extern TMainForm* MainForm;

// The embedded layout and board picture, registered as named resources.
void RegisterSettingsResources();
