// A two-pin jumper as it looks on the card: a base with two pins and, when
// fitted, a block over both. A click toggles it.
#pragma once

#include "Pictogram.h"

class TTwoJumper;

// The option panel that can make the jumpers placed directly on it behave
// like radio buttons implements this; a jumper asks its parent through it.
class IJumperSelector {
 public:
  virtual bool RadioEnabled() const = 0;
  // Closes Jumper and opens every other jumper of the panel.
  virtual void SelectJumper(TTwoJumper* Jumper) = 0;

 protected:
  ~IJumperSelector() = default;
};

class TTwoJumper : public TPictogram {
  VCL_CLASS(TTwoJumper)
 public:
  explicit TTwoJumper(TComponent* AOwner);
  ~TTwoJumper() override;

  bool Closed() const { return FClosed; }
  void SetClosed(bool Value);
  TColor BaseColor() const { return FBaseColor; }
  void SetBaseColor(TColor Value);
  TColor PinColor() const { return FPinColor; }
  void SetPinColor(TColor Value);
  TColor JumperColor() const { return FJumperColor; }
  void SetJumperColor(TColor Value);
  TBorderStyle BorderStyle() const { return FBorderStyle; }
  void SetBorderStyle(TBorderStyle Value);

  // Toggles, lets a radio panel parent make this its one closed jumper, then fires OnClick.
  void Click() override;

  // A check box, checked when closed, named by the nearest label beside it on
  // its parent, or else by the panel (or the window) it sits on.
  TAccessibleRole AccessibleRole() const override { return arCheckBox; }
  std::string AccessibleName() const override;
  TAccessibleStates AccessibleState() const override { return asCheckable | (FClosed ? asChecked : 0); }

 protected:
  void Paint() override;

 private:
  // The parent when it is exactly a radio panel (a derived class does not count).
  TWinControl* RadioPanelParent() const;

  bool FClosed = false;
  TColor FBaseColor = clGray;
  TColor FJumperColor = clMaroon;
  TColor FPinColor = clYellow;
  TBorderStyle FBorderStyle = bsSingle;
};
