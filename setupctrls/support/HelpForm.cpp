#include "HelpForm.h"

#include <algorithm>
#include <cmath>

#include "BoardImage.h"

namespace {

// Halves go to the even neighbour, so that scaled sizes do not creep upwards.
int RoundHalfEven(double X) {
  const double floor = std::floor(X);
  const double rest = X - floor;
  auto n = static_cast<long long>(floor);
  if (rest > 0.5 || (rest == 0.5 && n % 2 != 0)) ++n;
  return static_cast<int>(n);
}

}  // namespace

void THelpForm::Build(const std::string& Document) {
  SetName("HelpForm");
  SetCaption("Instructions for Settings utility");
  // Above the main window and riding on it, as the option popups do.
  SetBorderStyle(bsSizeToolWin);
  SetFormStyle(fsStayOnTop);
  SetPosition(poMainFormCenter);

  auto* label = new TLabel(this);
  HelpLabel = label;
  label->SetName("HelpLabel");
  label->SetAlign(alTop);
  label->SetAlignment(taCenter);
  label->SetCaption("How to use this program");
  label->Font()->SetName("Verdana");
  label->Font()->SetSize(12);
  label->Font()->SetStyle({.Bold = true});
  label->SetParent(this);

  auto* rich = new TRichEdit(this);
  HelpRich = rich;
  rich->SetName("HelpRich");
  rich->SetBounds(0, 24, 305, 73);
  rich->SetReadOnly(true);
  rich->SetScrollBars(ssVertical);
  rich->SetParent(this);
  rich->SetColor(0xDDDDDD);
  {
    TStringStream stream(Document);
    rich->Lines()->LoadFromStream(stream);
  }

  auto* start = new TButton(this);
  StartButton = start;
  start->SetName("StartButton");
  start->SetDefault(true);
  start->SetCancel(true);
  start->SetBounds(0, 105, 173, 25);
  start->SetCaption("Start");
  start->SetTabOrder(0);
  start->SetOnClick(TNotifyEvent(this, &THelpForm::StartButtonClick));
  start->SetParent(this);

  // Fitted around the text box, then grown with the screen: the layout was
  // made for a screen 450 pixels high.
  SetClientWidth(rich->Width());
  AutoFit();
  SetClientHeight(ClientHeight() + 8);
  rich->SetAnchors(akLeft | akTop | akRight | akBottom);
  start->SetLeft((ClientWidth() - start->Width()) / 2);
  start->SetAnchors(akBottom);
  const double factor = std::max(1.0, static_cast<double>(Screen->Height()) / 450.0);
  SetClientWidth(RoundHalfEven(ClientWidth() * factor));
  SetClientHeight(RoundHalfEven(ClientHeight() * factor));
}

void THelpForm::StartButtonClick(TObject*) {
  Hide();
  TCustomForm* main = Application->MainForm();
  if (!main) return;
  // The first board on the main window, whatever class it is made of.
  for (int i = 0; i < main->ControlCount(); ++i)
    if (auto* board = dynamic_cast<TBoardImage*>(main->Controls(i))) {
      board->Perform(WM_STARTTOUR, 0, 0);
      return;
    }
}
