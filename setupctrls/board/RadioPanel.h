// The container of one option: hidden on the main window, it holds the
// option's controls and its instruction text until a highlight's popup takes
// it in. It can make the jumpers placed directly on it act as radio buttons.
#pragma once

#include <memory>

#include "Classes.h"
#include "ExtCtrls.h"
#include "TwoJumper.h"

class TMemo;

// Sender is the jumper that was selected.
using TRadioPanelChangeEvent = TEvent<void(TObject*)>;

class TRadioPanel : public TCustomPanel, public IJumperSelector {
  VCL_CLASS(TRadioPanel)
 public:
  explicit TRadioPanel(TComponent* AOwner);
  ~TRadioPanel() override;

  // A click on a jumper child makes it the one closed jumper.
  bool RadioEnabled() const override { return FRadioEnabled; }
  void SetRadioEnabled(bool Value) { FRadioEnabled = Value; }
  // The option's instruction text; writing takes a copy.
  TStrings* Lines() const { return FLines.get(); }
  void SetLines(const TStrings* Value);
  // Height of the popup's status memo.
  int MemoHeight() const { return FMemoHeight; }
  void SetMemoHeight(int Value) { FMemoHeight = Value; }
  // The anchors the panel takes inside its popup; on the main window they
  // are only kept.
  TAnchors FinalAnchors() const { return FFinalAnchors; }
  void SetFinalAnchors(TAnchors Value);

  // The popup builder marks the panel once it has moved it into its window
  // (from then on FinalAnchors take effect at once) and hands it the window's
  // status memo. A panel never moves back, so neither is undone.
  bool InPopup() const { return FInPopup; }
  void MarkInPopup() { FInPopup = true; }
  TMemo* StatusMemo() const { return FStatusMemo; }
  void SetStatusMemo(TMemo* Value) { FStatusMemo = Value; }
  // Widens each combo box too narrow for its longest item in the font it
  // shows; the controls to its right on its row move along, and the panel
  // widens as far as they then reach. The layout's sizes were made for a
  // font that the window system may draw wider.
  void FitToText();

  const TRadioPanelChangeEvent& OnRadioChange() const { return FOnRadioChange; }
  void SetOnRadioChange(const TRadioPanelChangeEvent& Value) { FOnRadioChange = Value; }
  // Held for the popup window, which fires them.
  const TNotifyEvent& OnActivate() const { return FOnActivate; }
  void SetOnActivate(const TNotifyEvent& Value) { FOnActivate = Value; }
  const TNotifyEvent& OnDeactivate() const { return FOnDeactivate; }
  void SetOnDeactivate(const TNotifyEvent& Value) { FOnDeactivate = Value; }

  // Closes Jumper and opens every other jumper child; OnRadioChange fires
  // when that changed any of them.
  void SelectJumper(TTwoJumper* Jumper) override;

 protected:
  void Paint() override;

 private:
  bool FRadioEnabled = false;
  TRadioPanelChangeEvent FOnRadioChange;
  std::unique_ptr<TStringList> FLines;
  TMemo* FStatusMemo = nullptr;  // the popup's memo; not owned
  int FMemoHeight = 58;
  bool FDesignHidden = false;
  TNotifyEvent FOnActivate, FOnDeactivate;
  TAnchors FFinalAnchors = akLeft | akTop;
  bool FInPopup = false;
};
