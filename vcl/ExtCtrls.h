// Panels.
#pragma once

#include "Controls.h"

// A windowed container with bevels, a face colour and an optional caption.
class TCustomPanel : public TCustomControl {
  VCL_CLASS(TCustomPanel)
 public:
  explicit TCustomPanel(TComponent* AOwner);

  TBevelCut BevelOuter() const { return FBevelOuter; }
  void SetBevelOuter(TBevelCut Value);
  TBevelCut BevelInner() const { return FBevelInner; }
  void SetBevelInner(TBevelCut Value);
  int BevelWidth() const { return FBevelWidth; }
  void SetBevelWidth(int Value);
  int BorderWidth() const { return FBorderWidth; }
  void SetBorderWidth(int Value);
  TBorderStyle BorderStyle() const { return FBorderStyle; }
  void SetBorderStyle(TBorderStyle Value);
  TAlignment Alignment() const { return FAlignment; }
  void SetAlignment(TAlignment Value);
  bool FullRepaint() const { return FFullRepaint; }
  // Stores the flag and nothing else, so changing it requests no repaint by itself.
  void SetFullRepaint(bool Value) { FFullRepaint = Value; }

 protected:
  void Paint() override;

 private:
  // These initialisers give a new panel one raised outer bevel of width 1, no inner bevel, no
  // border and a centred caption, unless a constructor changes them.
  TBevelCut FBevelOuter = bvRaised;
  TBevelCut FBevelInner = bvNone;
  int FBevelWidth = 1;
  int FBorderWidth = 0;
  TBorderStyle FBorderStyle = bsNone;
  TAlignment FAlignment = taCenter;
  bool FFullRepaint = true;
};

// Adds no state or behaviour of its own; the inherited constructor takes the owner, and the class
// gives the panel its concrete type.
class TPanel : public TCustomPanel {
  VCL_CLASS(TPanel)
 public:
  using TCustomPanel::TCustomPanel;
};
