// The main window: the board picture, its option panels and the menu bar,
// all read from the stored layout.
#pragma once

#include <memory>
#include <vector>

#include "Forms.h"
#include "LocalResources.h"
#include "Menus.h"
#include "SettingsSheet.h"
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
  TMenuItem* CopySettings1 = nullptr;
  TMenuItem* SaveSettingsSheet1 = nullptr;
  TMenuItem* PrintSettings1 = nullptr;
  TMenuItem* TechnicalSupport1 = nullptr;
  TBoardImage* BoardImage1 = nullptr;
  TBoardHighlight* BaseA = nullptr;
  TBoardHighlight* IRQ = nullptr;
  TBoardHighlight* Load = nullptr;
  TRadioPanel* LoadPanel = nullptr;
  TTwoJumper* LoadJumper = nullptr;
  TLabel* Label29 = nullptr;
  TComboBox* LoadBox = nullptr;
  TRadioPanel* BasePanel = nullptr;
  TBaseAddress* BaseBA = nullptr;
  TEdit* BaseEdit = nullptr;
  TRadioPanel* IRQPanel = nullptr;
  TComboBox* IRQBox = nullptr;
  TBoardHighlight* BaseB = nullptr;
  TBoardHighlight* BaseC = nullptr;
  TBoardHighlight* BaseD = nullptr;
  TSetupSupporter* SetSup = nullptr;

  void FormActivate(TObject* Sender);
  void Exit2Click(TObject* Sender);
  void Howtousethisprogram1Click(TObject* Sender);
  void TechnicalSupport1Click(TObject* Sender);
  // The settings sheet: as text on the clipboard, saved as PDF or PNG, printed.
  void CopySettings1Click(TObject* Sender);
  void SaveSettingsSheet1Click(TObject* Sender);
  void PrintSettings1Click(TObject* Sender);

  // The option handlers: they keep the option controls and the pictograms
  // in step. Only Enter commits a typed base address.
  void BaseEditKeyPress(TObject* Sender, char& Key);
  void IRQPanelEnter(TObject* Sender);
  void IRQJumperClick(TObject* Sender);
  void IRQBoxChange(TObject* Sender);
  void LoadPanelEnter(TObject* Sender);
  void LoadBoxChange(TObject* Sender);
  void LoadJumperClick(TObject* Sender);

  // The interrupt bank, built at the first entry of IRQPanel: jumper and
  // label k (1 to 11) at index k - 1. Owned by the window, inside IRQPanel.
  std::vector<TTwoJumper*> IRQJumpers;
  std::vector<TLabel*> IRQLabels;

  // What this computer says it uses, read once from start on; a test may
  // put a reader of its own files here, or none to say nothing about it.
  std::unique_ptr<TLocalResourceReader> LocalResources;
  // The hints for the committed base address and the chosen level, in their
  // popups' status bars (each the first of its texts that shows whole there).
  void ShowBaseAddressHint();
  void ShowIrqHint();
  // The sheet's values as the controls hold them, and its pictures drawn at
  // Scale device pixels to a screen pixel.
  TSheetValues SheetValues();
  TSheetPictures SheetPictures(int Scale);
  TPage SettingsPage();

  // Registers the class, its fields and its handlers with the layout reader.
  static void Register();
};

extern TMainForm* MainForm;

// The embedded layout and board picture, registered as named resources.
void RegisterSettingsResources();
