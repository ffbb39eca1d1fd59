#include "TechForm.h"

void TTechForm::Build(const std::string& Text, const TNotifyEvent& OnCloseClick) {
  SetName("TechForm");
  SetCaption("Technical Support");
  SetBorderStyle(bsSizeToolWin);
  SetFormStyle(fsStayOnTop);

  auto* memo = new TMemo(this);
  TechMemo = memo;
  memo->SetName("TechMemo");
  memo->SetBounds(8, 8, 305, 89);
  memo->SetReadOnly(true);
  memo->SetScrollBars(ssVertical);
  memo->SetParent(this);
  memo->SetText(Text);

  auto* close = new TButton(this);
  CloseButton = close;
  close->SetName("CloseButton");
  close->SetBounds(165, 105, 73, 25);
  close->SetCancel(true);
  close->SetCaption("Close");
  close->SetTabOrder(0);
  close->SetOnClick(OnCloseClick);
  close->SetParent(this);

  // Not scaled with the screen, unlike the help window; the button is
  // centred on the fitted width.
  AutoFit();
  memo->SetAnchors(akLeft | akTop | akRight | akBottom);
  close->SetLeft((ClientWidth() - close->Width()) / 2);
  close->SetAnchors(akBottom);
}
