#include "RadioPanel.h"

#include <algorithm>
#include <vector>

#include "StdCtrls.h"

TRadioPanel::TRadioPanel(TComponent* AOwner) : TCustomPanel(AOwner) {
  SetAnchors(akLeft | akTop);
  FFinalAnchors = akLeft | akTop;
  FInPopup = false;
  // The caption stays empty: a new panel does not show its name.
  SetControlStyle(ControlStyle() & ~csSetCaption);
  FRadioEnabled = false;
  SetBevelOuter(bvNone);
  SetHeight(100);
  SetWidth(194);
  FLines = std::make_unique<TStringList>();
  FMemoHeight = 58;
  SetVisible(false);
  FDesignHidden = false;
}

TRadioPanel::~TRadioPanel() { FLines.reset(); }

void TRadioPanel::SetLines(const TStrings* Value) {
  if (Value == FLines.get()) return;
  if (Value)
    FLines->Assign(Value);
  else
    FLines->Clear();
}

void TRadioPanel::SetFinalAnchors(TAnchors Value) {
  if (FInPopup) SetAnchors(Value);
  FFinalAnchors = Value;
}

void TRadioPanel::SelectJumper(TTwoJumper* Jumper) {
  bool changed = false;
  // Only direct children of exactly the jumper class; the writes go through
  // the property so that only jumpers that change repaint.
  for (int i = 0; i < ControlCount(); ++i) {
    TControl* c = Controls(i);
    if (!c->ClassNameIs("TTwoJumper")) continue;
    auto* j = dynamic_cast<TTwoJumper*>(c);
    if (!j) continue;
    const bool select = j == Jumper;
    if (j->Closed() != select) changed = true;
    j->SetClosed(select);
  }
  if (changed && FOnRadioChange) FOnRadioChange(Jumper);
}

void TRadioPanel::Paint() {
  // A layout editor shows the panel once, then hides it as the program will.
  if (IsDesigning() && !FDesignHidden) {
    SetVisible(false);
    FDesignHidden = true;
  }
  TCustomPanel::Paint();
}

void TRadioPanel::FitToText() {
  for (int i = 0; i < ControlCount(); ++i) {
    auto* box = dynamic_cast<TComboBox*>(Controls(i));
    if (!box) continue;
    const int grow = box->FittingWidth() - box->Width();
    if (grow <= 0) continue;
    const int right = box->Left() + box->Width(), top = box->Top(), bottom = top + box->Height();
    std::vector<TControl*> along;
    for (int j = 0; j < ControlCount(); ++j) {
      TControl* c = Controls(j);
      if (c != box && c->Left() >= right && c->Top() < bottom && c->Top() + c->Height() > top) along.push_back(c);
    }
    for (TControl* c : along) c->SetLeft(c->Left() + grow);
    box->SetWidth(box->Width() + grow);
  }
  int reach = Width();
  for (int i = 0; i < ControlCount(); ++i) reach = std::max(reach, Controls(i)->Left() + Controls(i)->Width());
  SetWidth(reach);
}
