// The help window opens by itself at the first timer tick after the main
// window's first activation, centred on the screen over the card. A test that
// points at the card puts it away first, as a person would: on a loaded
// machine the tick could otherwise come in the middle of the test and the
// help window take the pointer's moves.
#pragma once

#include "InputSim.h"
#include "template.h"

inline void PutAwayHelpWindow(TMainForm* Form) {
  for (int i = 0; i < 150; ++i) {
    if (THelpForm* help = Form->SetSup->HelpForm(); help && help->Visible()) {
      help->Hide();
      sim::Process();
      return;
    }
    sim::Process(10);
  }
}
