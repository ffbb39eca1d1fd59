#include "ComCtrls.h"

#include "Forms.h"

// ---------------------------------------------------------------- panels

void TStatusPanel::SetText(const std::string& Value) {
  if (Value == FText) return;
  FText = Value;
  Changed();
}

void TStatusPanel::SetWidth(int Value) {
  if (Value < 0) Value = 0;
  if (Value == FWidth) return;
  FWidth = Value;
  Changed();
}

void TStatusPanel::SetBevel(TStatusPanelBevel Value) {
  if (Value == FBevel) return;
  FBevel = Value;
  Changed();
}

void TStatusPanel::Assign(const TPersistent* Source) {
  if (auto* src = dynamic_cast<const TStatusPanel*>(Source)) {
    FText = src->FText;
    FWidth = src->FWidth;
    FBevel = src->FBevel;
    Changed();
    return;
  }
  TPersistent::Assign(Source);
}

void TStatusPanel::Changed() {
  if (FOwner) FOwner->PanelsChanged();
}

TStatusPanel* TStatusPanels::Items(int Index) const {
  if (Index < 0 || Index >= Count()) throw EListError("List index out of bounds (" + IntToStr(Index) + ")");
  return FItems[static_cast<size_t>(Index)].get();
}

TStatusPanel* TStatusPanels::Add() {
  FItems.push_back(std::make_unique<TStatusPanel>(FOwner));
  Changed();
  return FItems.back().get();
}

void TStatusPanels::Delete(int Index) {
  Items(Index);
  FItems.erase(FItems.begin() + Index);
  Changed();
}

void TStatusPanels::Clear() {
  FItems.clear();
  Changed();
}

void TStatusPanels::Changed() {
  if (FOwner) FOwner->PanelsChanged();
}

// ---------------------------------------------------------------- TStatusBar

TStatusBar::TStatusBar(TComponent* AOwner) : TWinControl(AOwner), FPanels(std::make_unique<TStatusPanels>(this)) {
  SetBounds(0, 0, 200, 19);
  SetColor(clBtnFace);
  SetAlign(alBottom);
}

TStatusBar::~TStatusBar() { DestroyWindowHandle(); }

std::unique_ptr<TControlWindow> TStatusBar::CreateControlWindow() { return WindowSystem().CreateStatusBar(this); }

void TStatusBar::SetSimplePanel(bool Value) {
  if (Value == FSimplePanel) return;
  FSimplePanel = Value;
  PanelsChanged();
}

void TStatusBar::SetSimpleText(const std::string& Value) {
  if (Value == FSimpleText) return;
  FSimpleText = Value;
  PanelsChanged();
}

void TStatusBar::PanelsChanged() {
  if (HandleAllocated() && !IsDestroying()) static_cast<TStatusBarWindow*>(Window())->PanelsChanged();
}
