// The Close button of the support windows: the window's Cancel button and
// first tab stop, 73 x 25 at row 105 of the layout.
#pragma once

#include "StdCtrls.h"

inline TButton* AddCloseButton(TWinControl* Window, int Left, const TNotifyEvent& OnClick) {
  auto* close = new TButton(Window);
  close->SetName("CloseButton");
  close->SetBounds(Left, 105, 73, 25);
  close->SetCancel(true);
  close->SetCaption("Close");
  close->SetTabOrder(0);
  close->SetOnClick(OnClick);
  close->SetParent(Window);
  return close;
}
