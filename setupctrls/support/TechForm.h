// The technical-support window: how to reach the maker.
#pragma once

#include <string>

#include "Forms.h"
#include "StdCtrls.h"

class TTechForm : public TForm {
  VCL_CLASS(TTechForm)
 public:
  using TForm::TForm;

  TMemo* TechMemo = nullptr;
  TButton* CloseButton = nullptr;

  // Makes the memo holding Text and the Close button, whose click is
  // OnCloseClick, and fits the window around them once.
  void Build(const std::string& Text, const TNotifyEvent& OnCloseClick);
};
