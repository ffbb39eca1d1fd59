// The installed-cards window: one line per card the host could describe.
#pragma once

#include "Forms.h"
#include "StdCtrls.h"

class TPCIForm : public TForm {
  VCL_CLASS(TPCIForm)
 public:
  using TForm::TForm;

  TMemo* PCIMemo = nullptr;
  TButton* CloseButton = nullptr;
};
