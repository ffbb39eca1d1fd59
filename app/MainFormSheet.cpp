// The main window's resource hints and settings sheet: what it reads from its
// option controls, and the File menu's Copy, Save and Print entries.
#include <algorithm>
#include <stdexcept>

#include "ExtCtrls.h"
#include "ResourceHints.h"
#include "RichText.h"
#include "Windows.h"
#include "template.h"

namespace {

// The level a combo-box item names: "IRQ4" is 4, "None" 0.
int LevelOf(const std::string& Item) {
  if (Item.rfind("IRQ", 0) != 0) return 0;
  try {
    return std::stoi(Item.substr(3));
  } catch (const std::exception&) {
    return 0;
  }
}

// Text in a popup's status bar: the first of Ladder that shows whole there.
void ShowInStatus(TRadioPanel* Panel, const std::vector<std::string>& Ladder) {
  auto* popup = Panel ? dynamic_cast<TPopupForm*>(Panel->Parent()) : nullptr;
  if (!popup || !popup->PopupStatus || popup->PopupStatus->Panels()->Count() == 0) return;
  TStatusBar* bar = popup->PopupStatus;
  const auto face = WindowSystem().TextFace(*bar->Font());
  // The panel's text keeps a few pixels off each edge of the bar.
  const int room = bar->Width() - 8;
  bar->Panels()->Items(0)->SetText(FirstThatFits(
      Ladder, [&](std::string_view Text) { return face->TextWidth(Text); }, room));
}

// The pictures of Host's children at Scale device pixels to a pixel: the
// same drawing as on the screen, on a white ground.
std::shared_ptr<const TBitmap> Draw(TCustomPanel& Host, int Scale) {
  auto bitmap = std::make_shared<TBitmap>();
  bitmap->SetScale(Scale);
  bitmap->SetSize(Host.Width(), Host.Height());
  Host.PaintWindow(*bitmap);
  return bitmap;
}

std::unique_ptr<TCustomPanel> WhiteHost(int W, int H) {
  auto host = std::make_unique<TCustomPanel>(nullptr);
  host->SetBevelOuter(bvNone);
  host->SetColor(clWhite);
  host->SetBounds(0, 0, W, H);
  return host;
}

std::string NoteOfHelp(const std::string& Rtf) {
  for (const TRichParagraph& p : ReadRichText(Rtf).Paragraphs) {
    std::string text = p.Text();
    if (text.rfind("Note:", 0) == 0) return text;
  }
  return {};
}

}  // namespace

void TMainForm::ShowBaseAddressHint() {
  const TLocalResources* local = LocalResources ? LocalResources->Ready() : nullptr;
  ShowInStatus(BasePanel, BaseAddressHints(static_cast<uint32_t>(BaseBA->AddressBits()), local));
}

void TMainForm::ShowIrqHint() {
  const int index = IRQBox->ItemIndex();
  if (index < 0) {
    ShowInStatus(IRQPanel, {std::string()});
    return;
  }
  const TLocalResources* local = LocalResources ? LocalResources->Ready() : nullptr;
  ShowInStatus(IRQPanel, IrqHints(LevelOf((*IRQBox->Items())[index]), local));
}

TSheetValues TMainForm::SheetValues() {
  TSheetValues v;
  TLabel* header = SetSup ? SetSup->HeaderLabel() : nullptr;
  v.Title = header && !header->Caption().empty() ? header->Caption()
                                                 : (SetSup ? SetSup->CardName() : std::string("QSX-44")) + " Settings";
  v.BaseAddress = BaseBA->BaseAddressStr();
  for (int bit = 10 - BaseBA->NumSwitches(); bit <= 9; ++bit)
    v.Switches.push_back({bit, (((BaseBA->AddressBits() >> bit) & 1) != 0) == BaseBA->OnIsOne()});
  const TLocalResources* local = LocalResources ? LocalResources->Ready() : nullptr;
  v.BaseHint = BaseAddressHints(static_cast<uint32_t>(BaseBA->AddressBits()), local).front();

  // A box shows no selection and no text until its panel is first entered;
  // afterwards the jumpers say what is set, whatever was typed in the box.
  v.IrqChosen = !IRQJumpers.empty() && (IRQBox->ItemIndex() >= 0 || !IRQBox->Text().empty());
  if (v.IrqChosen) {
    v.IrqLevel = "None";
    for (size_t k = 0; k < IRQJumpers.size(); ++k)
      if (IRQJumpers[k]->Closed()) v.IrqLevel = IRQLabels[k]->Caption();
    v.IrqHint = IrqHints(LevelOf(v.IrqLevel), local).front();
  }
  v.LoadChosen = LoadBox->ItemIndex() >= 0 || !LoadBox->Text().empty();
  v.LoadClosed = LoadJumper->Closed();
  // In the box's words: its first item is no termination, its second the one the jumper sets.
  const int item = v.LoadClosed ? 1 : 0;
  v.Load = item < LoadBox->Items()->Count() ? (*LoadBox->Items())[item] : v.LoadClosed ? "terminated" : "None";
  v.Note = SetSup && SetSup->MultiPort() ? NoteOfHelp(SetSup->HelpDocument()) : std::string();
  return v;
}

TSheetPictures TMainForm::SheetPictures(int Scale) {
  TSheetPictures p;
  if (TPicture* board = BoardImage1 ? BoardImage1->Picture() : nullptr; board && board->Width() > 0) {
    // As wide as the page's text, at most twice the screen's size.
    auto big = std::make_shared<TBitmap>();
    const int w = std::min(board->Width() * 2 * Scale, 2080);
    big->SetSize(w, w * board->Height() / board->Width());
    // From the densest drawing of the picture there is: the page shows its
    // lines and letters, not the screen's pixels enlarged.
    const TBitmap* source = board->Bitmap();
    int densest = 96;
    for (int ppi : board->DenseVariants())
      if (const TBitmap* v = ppi > densest ? board->DenseVariant(ppi) : nullptr) source = v, densest = ppi;
    SmoothStretch(*source, *big);
    p.Board = big;
  }
  {
    auto host = WhiteHost(BaseBA->Width(), BaseBA->Height());
    auto* bank = new TBaseAddress(host.get());
    bank->SetOrientation(BaseBA->Orientation());
    bank->SetBounds(0, 0, BaseBA->Width(), BaseBA->Height());
    bank->SetNumSwitches(BaseBA->NumSwitches());
    bank->SetOnIsOne(BaseBA->OnIsOne());
    bank->SetLeftToRight(BaseBA->LeftToRight());
    bank->SetSwitchColor(BaseBA->SwitchColor());
    bank->SetBaseAddressStr(BaseBA->BaseAddressStr());
    bank->SetParent(host.get());
    p.Switches = Draw(*host, Scale);
  }
  if (!IRQJumpers.empty()) {
    // The bank as the panel shows it: the jumpers in a column, each level beside it.
    auto host = WhiteHost(80, 18 * static_cast<int>(IRQJumpers.size()));
    for (size_t k = 0; k < IRQJumpers.size(); ++k) {
      auto* jumper = new TTwoJumper(host.get());
      jumper->SetBounds(0, IRQJumpers[k]->Top(), IRQJumpers[k]->Width(), IRQJumpers[k]->Height());
      jumper->SetClosed(IRQJumpers[k]->Closed());
      jumper->SetParent(host.get());
      auto* label = new TLabel(host.get());
      label->SetBounds(40, IRQLabels[k]->Top(), 40, 16);
      label->SetCaption(IRQLabels[k]->Caption());
      label->SetParent(host.get());
    }
    p.IrqJumpers = Draw(*host, Scale);
  }
  {
    auto host = WhiteHost(LoadJumper->Width() + 24, LoadJumper->Height());
    auto* label = new TLabel(host.get());
    label->SetBounds(0, 2, 20, 16);
    label->SetCaption(Label29->Caption());
    label->SetParent(host.get());
    auto* jumper = new TTwoJumper(host.get());
    jumper->SetBounds(24, 0, LoadJumper->Width(), LoadJumper->Height());
    jumper->SetClosed(LoadJumper->Closed());
    jumper->SetParent(host.get());
    p.LoadJumper = Draw(*host, Scale);
  }
  return p;
}

TPage TMainForm::SettingsPage() {
  // The page's 300 dpi hold about three screen pixels (of 96 dpi) each way.
  return ComposeSheet(SheetValues(), SheetPictures(3));
}

void TMainForm::CopySettings1Click(TObject*) {
  if (!WindowSystem().SetClipboardText(SheetText(SheetValues())))
    Application->MessageBox("The settings could not be put on the clipboard.", "", MB_OK | MB_ICONERROR);
}

void TMainForm::SaveSettingsSheet1Click(TObject*) {
  const std::string path = Application->AskSaveFileName(this, "Save Settings Sheet", "settings-sheet.pdf",
                                                        "PDF document (*.pdf);;PNG picture (*.png)");
  if (path.empty()) return;
  const TPage page = SettingsPage();
  std::string error;
  bool saved = false;
  if (SheetNameIsPng(path)) {
    TBitmap picture;
    page.Render(picture);
    saved = WindowSystem().WritePng(picture, path, error);
  } else {
    saved = WindowSystem().WritePdf(page, path, SheetValues().Title, error);
  }
  if (!saved) Application->MessageBox(error, "", MB_OK | MB_ICONERROR);
}

void TMainForm::PrintSettings1Click(TObject*) {
  std::string error;
  if (!Application->PrintPage(this, SettingsPage(), SheetValues().Title, error) && !error.empty())
    Application->MessageBox(error, "", MB_OK | MB_ICONERROR);
}
