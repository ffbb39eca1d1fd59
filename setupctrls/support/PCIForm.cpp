#include "PCIForm.h"

#include "CloseButton.h"

void TPCIForm::Build(const std::string& CardName, const TNotifyEvent& OnCloseClick) {
  SetName("PCIForm");
  SetCaption(CardName + " Cards installed");
  SetBorderStyle(bsSizeToolWin);
  SetFormStyle(fsStayOnTop);
  // The window opens at start-up.
  Show();

  auto* memo = new TMemo(this);
  PCIMemo = memo;
  memo->SetName("PCIMemo");
  memo->SetBounds(8, 8, 305, 89);
  memo->Font()->SetName("Arial");
  memo->Font()->SetSize(10);
  memo->Font()->SetStyle({.Bold = true});
  memo->SetReadOnly(true);
  memo->SetScrollBars(ssVertical);
  memo->SetParent(this);

  // Centred on the window's width as it stands now; not again after the fit.
  TButton* close = AddCloseButton(this, (Width() - 73) / 2, OnCloseClick);
  CloseButton = close;

  AutoFit();
  memo->SetAnchors(akLeft | akTop | akRight | akBottom);
  close->SetAnchors(akBottom);
}
