#include "RadioPanel.h"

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
