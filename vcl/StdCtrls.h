// Standard controls: the label is drawn by the layer, the others are native widgets.
#pragma once

#include "Controls.h"

// A window-less caption.
class TLabel : public TGraphicControl {
  VCL_CLASS(TLabel)
 public:
  explicit TLabel(TComponent* AOwner);
  TAlignment Alignment() const { return FAlignment; }
  void SetAlignment(TAlignment Value);
  bool AutoSize() const { return FAutoSize; }
  void SetAutoSize(bool Value) override;
  bool Transparent() const { return FTransparent; }
  void SetTransparent(bool Value);

 protected:
  void Paint() override;
  void CaptionChanged() override;
  void FontChanged() override;
  void ParentChanged() override;

 private:
  void AdjustBounds();
  TAlignment FAlignment = taLeftJustify;
  bool FAutoSize = true;
  bool FTransparent = false;
};

class TButton : public TWinControl {
  VCL_CLASS(TButton)
 public:
  explicit TButton(TComponent* AOwner);
  // Enter in the form presses the default button, Escape the cancel button.
  bool Default() const { return FDefault; }
  void SetDefault(bool Value) { FDefault = Value; }
  bool Cancel() const { return FCancel; }
  void SetCancel(bool Value) { FCancel = Value; }

 protected:
  std::unique_ptr<TControlWindow> CreateControlWindow() override;
  bool CustomDrawn() const override { return false; }

 private:
  bool FDefault = false;
  bool FCancel = false;
};
