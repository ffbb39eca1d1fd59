#include "HelpForm.h"

#include "BoardImage.h"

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
