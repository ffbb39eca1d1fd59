// The installed-cards window: one line per card the host could describe.
#pragma once

#include <string>

#include "Forms.h"
#include "StdCtrls.h"

class TPCIForm : public TForm {
  VCL_CLASS(TPCIForm)
 public:
  using TForm::TForm;

  TMemo* PCIMemo = nullptr;
  TButton* CloseButton = nullptr;

  // Shows the window, captioned for CardName, then makes the memo for the
  // card lines and the Close button, whose click is OnCloseClick, and fits
  // the window around them once.
  void Build(const std::string& CardName, const TNotifyEvent& OnCloseClick);
};
