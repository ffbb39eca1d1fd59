#include "template.h"

#include "BaseAddressEntry.h"
#include "LayoutReader.h"
#include "TypInfo.h"

TMainForm* MainForm = nullptr;

extern "C" {
extern const uint8_t settings_layout_begin[];
extern const uint8_t settings_layout_end[];
extern const uint8_t settings_board_begin[];
extern const uint8_t settings_board_end[];
extern const uint8_t settings_board_120_begin[], settings_board_120_end[];
extern const uint8_t settings_board_144_begin[], settings_board_144_end[];
extern const uint8_t settings_board_168_begin[], settings_board_168_end[];
extern const uint8_t settings_board_192_begin[], settings_board_192_end[];
extern const uint8_t settings_board_288_begin[], settings_board_288_end[];
}

namespace {

// The board picture drawn for denser screens, by pixels per inch.
struct TBoardVariant {
  int PixelsPerInch;
  const uint8_t* Begin;
  const uint8_t* End;
};
const TBoardVariant kBoardVariants[] = {{120, settings_board_120_begin, settings_board_120_end},
                                        {144, settings_board_144_begin, settings_board_144_end},
                                        {168, settings_board_168_begin, settings_board_168_end},
                                        {192, settings_board_192_begin, settings_board_192_end},
                                        {288, settings_board_288_begin, settings_board_288_end}};

}  // namespace

void RegisterSettingsResources() {
  RegisterResource("TMAINFORM", settings_layout_begin,
                   static_cast<size_t>(settings_layout_end - settings_layout_begin));
  RegisterResource("board.bmp", settings_board_begin, static_cast<size_t>(settings_board_end - settings_board_begin));
}

TMainForm::TMainForm(TComponent* AOwner) : TForm(AOwner), LocalResources(std::make_unique<TLocalResourceReader>()) {
  ReadLayoutResource(this, "TMAINFORM");
  // A dense screen shows the picture drawn for it, its features under the same circles.
  if (BoardImage1)
    for (const TBoardVariant& v : kBoardVariants)
      BoardImage1->Picture()->AddDenseVariant(v.PixelsPerInch, v.Begin, static_cast<size_t>(v.End - v.Begin));
}

void TMainForm::Register() {
  RegisterClass<TMainForm, TForm>("TMainForm")
      .Field("MainMenu1", &TMainForm::MainMenu1)
      .Field("File1", &TMainForm::File1)
      .Field("Help1", &TMainForm::Help1)
      .Field("Howtousethisprogram1", &TMainForm::Howtousethisprogram1)
      .Field("Exit2", &TMainForm::Exit2)
      .Field("CopySettings1", &TMainForm::CopySettings1)
      .Field("SaveSettingsSheet1", &TMainForm::SaveSettingsSheet1)
      .Field("PrintSettings1", &TMainForm::PrintSettings1)
      .Field("TechnicalSupport1", &TMainForm::TechnicalSupport1)
      .Field("BoardImage1", &TMainForm::BoardImage1)
      .Field("BaseA", &TMainForm::BaseA)
      .Field("IRQ", &TMainForm::IRQ)
      .Field("Load", &TMainForm::Load)
      .Field("LoadPanel", &TMainForm::LoadPanel)
      .Field("LoadJumper", &TMainForm::LoadJumper)
      .Field("Label29", &TMainForm::Label29)
      .Field("LoadBox", &TMainForm::LoadBox)
      .Field("BasePanel", &TMainForm::BasePanel)
      .Field("BaseBA", &TMainForm::BaseBA)
      .Field("BaseEdit", &TMainForm::BaseEdit)
      .Field("IRQPanel", &TMainForm::IRQPanel)
      .Field("IRQBox", &TMainForm::IRQBox)
      .Field("BaseB", &TMainForm::BaseB)
      .Field("BaseC", &TMainForm::BaseC)
      .Field("BaseD", &TMainForm::BaseD)
      .Field("SetSup", &TMainForm::SetSup)
      .Method("FormActivate", &TMainForm::FormActivate)
      .Method("Exit2Click", &TMainForm::Exit2Click)
      .Method("Howtousethisprogram1Click", &TMainForm::Howtousethisprogram1Click)
      .Method("TechnicalSupport1Click", &TMainForm::TechnicalSupport1Click)
      .Method("CopySettings1Click", &TMainForm::CopySettings1Click)
      .Method("SaveSettingsSheet1Click", &TMainForm::SaveSettingsSheet1Click)
      .Method("PrintSettings1Click", &TMainForm::PrintSettings1Click)
      .Method("BaseEditKeyPress", &TMainForm::BaseEditKeyPress)
      .Method("IRQPanelEnter", &TMainForm::IRQPanelEnter)
      .Method("IRQJumperClick", &TMainForm::IRQJumperClick)
      .Method("IRQBoxChange", &TMainForm::IRQBoxChange)
      .Method("LoadPanelEnter", &TMainForm::LoadPanelEnter)
      .Method("LoadBoxChange", &TMainForm::LoadBoxChange)
      .Method("LoadJumperClick", &TMainForm::LoadJumperClick);
}

void TMainForm::FormActivate(TObject*) {
  // The window is up: what this computer uses is read meanwhile, for the hints.
  if (LocalResources) LocalResources->Start();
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

// ---------------------------------------------------------------- base address

void TMainForm::BaseEditKeyPress(TObject*, char& Key) {
  switch (Key) {
    // Copy, paste, cut, select all and undo: what a person expects of any
    // entry box. A pasted text may hold anything; Enter makes an address of
    // whatever the box holds.
    case 3:
    case 22:
    case 24:
    case 1:
    case 26: return;
    case '\r':
      BaseEdit->SetText(CommitBaseAddress(BaseEdit->Text()));
      BaseBA->SetBaseAddressStr(BaseEdit->Text());
      ShowBaseAddressHint();
      break;
    default: break;
  }
  Key = FilterBaseAddressKey(Key);
}

// ---------------------------------------------------------------- interrupt bank

namespace {
constexpr int kIRQRows = 11;
constexpr const char* kIRQCaptions[kIRQRows] = {"IRQ2",  "IRQ3",  "IRQ4",  "IRQ5",  "IRQ6", "IRQ7",
                                                "IRQ10", "IRQ11", "IRQ12", "IRQ14", "IRQ15"};
}  // namespace

void TMainForm::IRQPanelEnter(TObject*) {
  if (IRQJumpers.empty()) {
    // One column of jumpers whose rows touch, each with its level beside it;
    // a jumper's Tag is its level's index in IRQBox.
    for (int k = 1; k <= kIRQRows; ++k) {
      auto* jumper = new TTwoJumper(this);
      jumper->SetTag(k);
      jumper->SetLeft(80);
      jumper->SetTop(18 * k - 18);
      jumper->SetParent(IRQPanel);
      jumper->SetOnClick(TNotifyEvent(this, &TMainForm::IRQJumperClick));
      IRQJumpers.push_back(jumper);
      auto* label = new TLabel(this);
      label->SetLeft(120);
      label->SetTop(18 * k - 16);
      label->SetParent(IRQPanel);
      IRQLabels.push_back(label);
    }
    for (int k = 0; k < kIRQRows; ++k) IRQLabels[k]->SetCaption(kIRQCaptions[k]);
  }
  IRQBox->SetItemIndex(0);
  for (TTwoJumper* jumper : IRQJumpers) jumper->SetClosed(false);
  ShowIrqHint();
}

void TMainForm::IRQJumperClick(TObject* Sender) {
  // The jumper has toggled itself already.
  auto* jumper = dynamic_cast<TTwoJumper*>(Sender);
  if (!jumper) return;
  IRQBox->SetItemIndex(jumper->Closed() ? static_cast<int>(jumper->Tag()) : 0);
  IRQBoxChange(IRQBox);
}

void TMainForm::IRQBoxChange(TObject*) {
  // "None" and no selection open them all; before the bank exists there is
  // nothing to set.
  const int selected = IRQBox->ItemIndex();
  for (int k = 1; k <= static_cast<int>(IRQJumpers.size()); ++k) IRQJumpers[k - 1]->SetClosed(k == selected);
  ShowIrqHint();
}

// ---------------------------------------------------------------- termination

void TMainForm::LoadPanelEnter(TObject*) { LoadBox->SetItemIndex(0); }

void TMainForm::LoadBoxChange(TObject*) {
  // No item selected (-1) counts as a termination, as item 1 does.
  LoadJumper->SetClosed(LoadBox->ItemIndex() != 0);
}

void TMainForm::LoadJumperClick(TObject*) { LoadBox->SetItemIndex(LoadJumper->Closed() ? 1 : 0); }
