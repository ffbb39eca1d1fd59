// Standard controls: the label is drawn by the layer, the others are native widgets.
#pragma once

#include <memory>
#include <string>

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
  // A stored size is the caption's own once the layout is read.
  void Loaded() override;
  TAccessibleRole AccessibleRole() const override { return arLabel; }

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
  void SetDefault(bool Value);
  bool Cancel() const { return FCancel; }
  void SetCancel(bool Value) { FCancel = Value; }

 protected:
  std::unique_ptr<TControlWindow> CreateControlWindow() override;
  bool CustomDrawn() const override { return false; }

 private:
  bool FDefault = false;
  bool FCancel = false;
};

// What a control that sets a value is called: the label that stands just
// before it (to its left on its row, or above it), else its panel's caption,
// else its window's title.
std::string LabelOrPanelName(const TControl* Control);
// The caption of the nearest enclosing container that has one, else the
// window's title: what a control without a label of its own belongs to.
std::string PanelName(const TControl* Control);

// A single-line edit box. Typed characters pass through OnKeyPress first
// (Ctrl+C, V, X, A, Z as the characters 3, 22, 24, 1, 26), so a handler can
// drop or replace them, or do a paste itself with SelText.
class TEdit : public TWinControl {
  VCL_CLASS(TEdit)
 public:
  explicit TEdit(TComponent* AOwner);
  // The text as the box shows it.
  std::string Text() const;
  void SetText(const std::string& Value) { SetCaption(Value); }
  bool ReadOnly() const { return FReadOnly; }
  void SetReadOnly(bool Value);
  // The selection in characters (UTF-8 code points).
  int SelStart() const;
  void SetSelStart(int Value);
  int SelLength() const;
  void SetSelLength(int Value);
  std::string SelText() const;
  // Replaces the selection (or inserts at the caret) as typing would.
  void SetSelText(const std::string& Value);
  void SelectAll();
  // Named by what it sets, not by the text in it.
  std::string AccessibleName() const override;

  const TNotifyEvent& OnChange() const { return FOnChange; }
  void SetOnChange(const TNotifyEvent& Value) { FOnChange = Value; }
  // Told by the window system that the user changed the text.
  void TextEdited(const std::string& Value);

 protected:
  std::unique_ptr<TControlWindow> CreateControlWindow() override;
  bool CustomDrawn() const override { return false; }
  void CaptionChanged() override;
  virtual void Change();

 private:
  TEditWindow* EditWindow() const { return static_cast<TEditWindow*>(Window()); }
  bool FReadOnly = false;
  int FSelStart = 0, FSelLength = 0;  // kept while there is no window
  TNotifyEvent FOnChange;
};

// A drop-down list whose text can also be typed.
class TComboBox : public TWinControl {
  VCL_CLASS(TComboBox)
 public:
  explicit TComboBox(TComponent* AOwner);
  ~TComboBox() override;
  // The list the box shows; it follows every change.
  TStrings* Items() const { return FItems.get(); }
  void SetItems(const TStrings* Value) { FItems->Assign(Value); }
  // The item shown, -1 when none is (or the typed text is no item). Setting
  // it raises no OnChange.
  int ItemIndex() const;
  void SetItemIndex(int Value);
  // The index last set by code or picked by the user, for the window.
  int StoredItemIndex() const { return FItemIndex; }
  int ItemHeight() const { return FItemHeight; }
  void SetItemHeight(int Value) { FItemHeight = Value < 1 ? 1 : Value; }
  std::string Text() const;
  void SetText(const std::string& Value) { SetCaption(Value); }
  bool DroppedDown() const;
  void SetDroppedDown(bool Value);
  // An open list takes Enter (to pick) and Escape (to close) before the form's buttons.
  bool WantsKey(char Key) const override { return (Key == 13 || Key == 27) && DroppedDown(); }
  // Named by what it sets, not by the item it shows.
  std::string AccessibleName() const override;
  // The width at which the box shows its longest item whole, as the window
  // system draws it; 0 when it cannot say.
  int FittingWidth();

  // Raised when the user picks an item or types.
  const TNotifyEvent& OnChange() const { return FOnChange; }
  void SetOnChange(const TNotifyEvent& Value) { FOnChange = Value; }
  // Told by the window system: the user picked item Index / typed Text.
  void ItemPicked(int Index);
  void TextEdited(const std::string& Value);

 protected:
  std::unique_ptr<TControlWindow> CreateControlWindow() override;
  bool CustomDrawn() const override { return false; }
  void CaptionChanged() override;
  virtual void Change();

 private:
  TComboBoxWindow* ComboWindow() const { return static_cast<TComboBoxWindow*>(Window()); }
  void ItemsChanged(TObject*);
  std::unique_ptr<TStringList> FItems;
  int FItemIndex = -1;
  int FItemHeight = 13;
  bool FDroppedDown = false;
  TNotifyEvent FOnChange;
};

enum TScrollStyle : uint8_t { ssNone, ssHorizontal, ssVertical, ssBoth };

// A multi-line text box.
class TMemo : public TWinControl {
  VCL_CLASS(TMemo)
 public:
  explicit TMemo(TComponent* AOwner);
  ~TMemo() override;
  // The lines the box shows; it follows every change.
  TStrings* Lines() const { return FLines.get(); }
  void SetLines(const TStrings* Value) { FLines->Assign(Value); }
  // The lines joined with CR LF after each but the last.
  std::string Text() const;
  void SetText(const std::string& Value);
  bool ReadOnly() const { return FReadOnly; }
  void SetReadOnly(bool Value);
  TScrollStyle ScrollBars() const { return FScrollBars; }
  void SetScrollBars(TScrollStyle Value);
  bool WordWrap() const { return FWordWrap; }
  void SetWordWrap(bool Value);
  // Enter makes a new line (true) or goes to the form's default button.
  // A read-only memo always leaves Enter to the form.
  bool WantReturns() const { return FWantReturns; }
  void SetWantReturns(bool Value) { FWantReturns = Value; }
  bool WantsKey(char Key) const override { return Key == 13 && FWantReturns && !FReadOnly; }
  // The height at which the box shows all its lines at its present width,
  // without scrolling; 0 when the window system cannot say.
  int FittingHeight();

  const TNotifyEvent& OnChange() const { return FOnChange; }
  void SetOnChange(const TNotifyEvent& Value) { FOnChange = Value; }
  // Told by the window system that the user changed the text.
  void TextEdited(const std::string& Value);

 protected:
  std::unique_ptr<TControlWindow> CreateControlWindow() override;
  bool CustomDrawn() const override { return false; }

 private:
  TMemoWindow* MemoWindow() const { return static_cast<TMemoWindow*>(Window()); }
  void LinesChanged(TObject*);
  std::unique_ptr<TStringList> FLines;
  bool FReadOnly = false;
  bool FWordWrap = true;
  bool FWantReturns = true;
  bool FEditing = false;  // the lines are being taken from the box
  TScrollStyle FScrollBars = ssNone;
  TNotifyEvent FOnChange;
};
