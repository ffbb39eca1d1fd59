#include "TechForm.h"

#include "CloseButton.h"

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

  TButton* close = AddCloseButton(this, 165, OnCloseClick);
  CloseButton = close;

  // Not scaled with the screen, unlike the help window; the button is
  // centred on the fitted width.
  AutoFit();
  memo->SetAnchors(akLeft | akTop | akRight | akBottom);
  close->SetLeft((ClientWidth() - close->Width()) / 2);
  close->SetAnchors(akBottom);
}
