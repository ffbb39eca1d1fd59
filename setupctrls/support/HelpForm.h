// The help window: how to use the program, and the Start button that begins
// the tour of the board.
#pragma once

#include <string>

#include "ComCtrls.h"
#include "Forms.h"
#include "StdCtrls.h"

class THelpForm : public TForm {
  VCL_CLASS(THelpForm)
 public:
  using TForm::TForm;

  TRichEdit* HelpRich = nullptr;
  TLabel* HelpLabel = nullptr;
  // Never made: the window is left through Start or its title bar.
  TButton* CloseButton = nullptr;
  TButton* StartButton = nullptr;

  // Makes the window's title, the text box holding Document (RTF) and the
  // Start button, and sizes the window around them for the screen.
  void Build(const std::string& Document);

  // Hides the window and starts the tour at the board of the main window.
  void StartButtonClick(TObject* Sender);
};
