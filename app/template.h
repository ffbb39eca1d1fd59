// The main window: the board picture, its option panels and the menu bar,
// all read from the stored layout.
#pragma once

#include "Forms.h"
#include "Menus.h"
#include "SetupCtrls.h"
#include "StdCtrls.h"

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
  TBoardHighlight* BaseA = nullptr;
  TBoardHighlight* IRQ = nullptr;
  TBoardHighlight* Load = nullptr;
  TRadioPanel* LoadPanel = nullptr;
  TTwoJumper* LoadJumper = nullptr;
  TLabel* Label29 = nullptr;
  TRadioPanel* BasePanel = nullptr;
  TBaseAddress* BaseBA = nullptr;
  TRadioPanel* IRQPanel = nullptr;
  TBoardHighlight* BaseB = nullptr;
  TBoardHighlight* BaseC = nullptr;
  TBoardHighlight* BaseD = nullptr;
  TSetupSupporter* SetSup = nullptr;

  void FormActivate(TObject* Sender);
  void Exit2Click(TObject* Sender);
  void Howtousethisprogram1Click(TObject* Sender);
  void TechnicalSupport1Click(TObject* Sender);

  // Option handlers: bound in the layout already, they do nothing until the
  // option controls that they keep in step are all there.
  void LoadPanelEnter(TObject* Sender);
  void LoadJumperClick(TObject* Sender);
  void IRQPanelEnter(TObject* Sender);

  // Registers the class, its fields and its handlers with the layout reader.
  static void Register();
};

extern TMainForm* MainForm;

// The embedded layout and board picture, registered as named resources.
void RegisterSettingsResources();
