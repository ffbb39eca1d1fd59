// One view of a calibration run for the supporter's tests: its channel list
// with a line per channel, its run button and the control hidden while
// passes run.
#pragma once

#include "SetupSupporter.h"
#include "StdCtrls.h"

struct TCalibView {
  explicit TCalibView(TComponent* Owner, int Lines = 8) {
    List = new TMemo(Owner);
    for (int i = 0; i < Lines; ++i) List->Lines()->Add("-");
    Button = new TButton(Owner);
    Button->SetCaption("Stop");
    Hidden = new TButton(Owner);
  }
  TCalibEntry Entry() { return {&List, &Button, &Hidden, 0}; }
  TMemo* List;
  TButton* Button;
  TControl* Hidden;
};
