// The technical-support window: how to reach the maker.
#pragma once

#include "Forms.h"
#include "StdCtrls.h"

class TTechForm : public TForm {
  VCL_CLASS(TTechForm)
 public:
  using TForm::TForm;

  TMemo* TechMemo = nullptr;
  TButton* CloseButton = nullptr;
};
