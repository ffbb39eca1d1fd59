// Common controls: the status bar.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "Controls.h"

enum TStatusPanelBevel : uint8_t { pbNone, pbLowered, pbRaised };

class TStatusBar;

// One panel of a status bar.
class TStatusPanel : public TPersistent {
  VCL_CLASS(TStatusPanel)
 public:
  explicit TStatusPanel(TStatusBar* Owner) : FOwner(Owner) {}
  const std::string& Text() const { return FText; }
  void SetText(const std::string& Value);
  int Width() const { return FWidth; }
  void SetWidth(int Value);
  TStatusPanelBevel Bevel() const { return FBevel; }
  void SetBevel(TStatusPanelBevel Value);
  void Assign(const TPersistent* Source) override;

 private:
  void Changed();
  TStatusBar* FOwner;
  std::string FText;
  int FWidth = 50;
  TStatusPanelBevel FBevel = pbLowered;
};

// The panels of a status bar, in order.
class TStatusPanels : public TPersistent {
  VCL_CLASS(TStatusPanels)
 public:
  explicit TStatusPanels(TStatusBar* Owner) : FOwner(Owner) {}
  int Count() const { return static_cast<int>(FItems.size()); }
  TStatusPanel* Items(int Index) const;
  TStatusPanel* Add();
  void Delete(int Index);
  void Clear();

 private:
  friend class TStatusPanel;
  void Changed();
  TStatusBar* FOwner;
  std::vector<std::unique_ptr<TStatusPanel>> FItems;
};

// A bar at the bottom of a form with panels of text, or one simple text.
class TStatusBar : public TWinControl {
  VCL_CLASS(TStatusBar)
 public:
  explicit TStatusBar(TComponent* AOwner);
  ~TStatusBar() override;
  TStatusPanels* Panels() const { return FPanels.get(); }
  // One text over the whole bar instead of the panels.
  bool SimplePanel() const { return FSimplePanel; }
  void SetSimplePanel(bool Value);
  const std::string& SimpleText() const { return FSimpleText; }
  void SetSimpleText(const std::string& Value);

  // Told by the panels that one of them changed.
  void PanelsChanged();

 protected:
  std::unique_ptr<TControlWindow> CreateControlWindow() override;
  bool CustomDrawn() const override { return false; }

 private:
  std::unique_ptr<TStatusPanels> FPanels;
  bool FSimplePanel = false;
  std::string FSimpleText;
};
