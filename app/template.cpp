#include "template.h"

#include "LayoutReader.h"
#include "TypInfo.h"

TMainForm* MainForm = nullptr;

extern "C" {
extern const uint8_t settings_layout_begin[];
extern const uint8_t settings_layout_end[];
extern const uint8_t settings_board_begin[];
extern const uint8_t settings_board_end[];
}

void RegisterSettingsResources() {
  RegisterResource("TMAINFORM", settings_layout_begin,
                   static_cast<size_t>(settings_layout_end - settings_layout_begin));
  RegisterResource("board.bmp", settings_board_begin, static_cast<size_t>(settings_board_end - settings_board_begin));
}

TMainForm::TMainForm(TComponent* AOwner) : TForm(AOwner) { ReadLayoutResource(this, "TMAINFORM"); }

void TMainForm::Register() {
  RegisterClass<TMainForm, TForm>("TMainForm")
      .Field("MainMenu1", &TMainForm::MainMenu1)
      .Field("File1", &TMainForm::File1)
      .Field("Help1", &TMainForm::Help1)
      .Field("Howtousethisprogram1", &TMainForm::Howtousethisprogram1)
      .Field("Exit2", &TMainForm::Exit2)
      .Field("TechnicalSupport1", &TMainForm::TechnicalSupport1)
      .Field("BoardImage1", &TMainForm::BoardImage1)
      .Field("BaseA", &TMainForm::BaseA)
      .Field("IRQ", &TMainForm::IRQ)
      .Field("Load", &TMainForm::Load)
      .Field("LoadPanel", &TMainForm::LoadPanel)
      .Field("LoadJumper", &TMainForm::LoadJumper)
      .Field("Label29", &TMainForm::Label29)
      .Field("BasePanel", &TMainForm::BasePanel)
      .Field("BaseBA", &TMainForm::BaseBA)
      .Field("IRQPanel", &TMainForm::IRQPanel)
      .Field("BaseB", &TMainForm::BaseB)
      .Field("BaseC", &TMainForm::BaseC)
      .Field("BaseD", &TMainForm::BaseD)
      .Field("SetSup", &TMainForm::SetSup)
      .Method("FormActivate", &TMainForm::FormActivate)
      .Method("Exit2Click", &TMainForm::Exit2Click)
      .Method("Howtousethisprogram1Click", &TMainForm::Howtousethisprogram1Click)
      .Method("TechnicalSupport1Click", &TMainForm::TechnicalSupport1Click)
      .Method("LoadPanelEnter", &TMainForm::LoadPanelEnter)
      .Method("LoadJumperClick", &TMainForm::LoadJumperClick)
      .Method("IRQPanelEnter", &TMainForm::IRQPanelEnter);
}

void TMainForm::FormActivate(TObject*) {
  // Cleared as a whole also when the build fails: the failure is reported
  // once, and the box's closing, which activates this window again, does
  // not start another build and another report.
  try {
    if (SetSup) SetSup->BuildWindows();
  } catch (...) {
    SetOnActivate(TNotifyEvent());
    throw;
  }
  SetOnActivate(TNotifyEvent());
}

void TMainForm::Exit2Click(TObject*) { Close(); }

void TMainForm::Howtousethisprogram1Click(TObject*) {
  if (SetSup && SetSup->HelpForm()) SetSup->HelpForm()->Show();
}

void TMainForm::TechnicalSupport1Click(TObject*) {
  if (SetSup && SetSup->TechForm()) SetSup->TechForm()->Show();
}

// Waiting for the option handlers: the termination choice and the interrupt
// bank need their combo boxes, which the layer does not offer yet.
void TMainForm::LoadPanelEnter(TObject*) {}

void TMainForm::LoadJumperClick(TObject*) {}

void TMainForm::IRQPanelEnter(TObject*) {}
