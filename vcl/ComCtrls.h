// Common controls: the status bar and the rich-text box.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "Controls.h"
#include "RichText.h"
#include "StdCtrls.h"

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

class TRichEdit;

// The lines of a rich-text box: its paragraphs as plain text. Loading them
// from a stream reads RTF, unless the box takes plain text.
class TRichEditStrings : public TStringList {
  VCL_CLASS(TRichEditStrings)
 public:
  explicit TRichEditStrings(TRichEdit* Owner) : FOwner(Owner) {}
  void LoadFromStream(TStream& Stream) override;

 private:
  TRichEdit* FOwner;
};

// A box of formatted text: paragraphs of runs, each with its own font, size,
// style and colour, on the box's background colour (Color).
class TRichEdit : public TWinControl {
  VCL_CLASS(TRichEdit)
 public:
  explicit TRichEdit(TComponent* AOwner);
  ~TRichEdit() override;
  // One line per paragraph. Setting them gives plain paragraphs in the box's font.
  TStrings* Lines() const { return FLines.get(); }
  void SetLines(const TStrings* Value) { FLines->Assign(Value); }
  // What the box shows.
  const TRichDocument& Document() const { return FDocument; }
  // Shows the document that RTF text gives; any bytes give one. Like the
  // classic box, it holds at most MaxChars characters and keeps the first.
  void LoadRichText(std::string_view Rtf);
  static constexpr size_t MaxChars = 65535;
  // The paragraphs joined with CR LF.
  std::string Text() const { return FLines->Text(); }
  // Lines->LoadFromStream reads plain text instead of RTF.
  bool PlainText() const { return FPlainText; }
  void SetPlainText(bool Value) { FPlainText = Value; }
  bool ReadOnly() const { return FReadOnly; }
  void SetReadOnly(bool Value);
  TScrollStyle ScrollBars() const { return FScrollBars; }
  void SetScrollBars(TScrollStyle Value);
  bool WordWrap() const { return FWordWrap; }
  void SetWordWrap(bool Value);
  // A read-only box leaves Enter to the form's default button.
  bool WantsKey(char Key) const override { return Key == 13 && !FReadOnly; }

  // Told by the window system that the user changed the text: the lines
  // follow it, and the document becomes those lines as plain paragraphs.
  void TextEdited(const std::string& Value);

 protected:
  std::unique_ptr<TControlWindow> CreateControlWindow() override;
  bool CustomDrawn() const override { return false; }
  void ColorChanged() override;
  void FontChanged() override;

 private:
  TRichEditWindow* RichWindow() const { return static_cast<TRichEditWindow*>(Window()); }
  void LinesChanged(TObject*);
  // Takes a new document: the lines follow its paragraphs and the window shows it.
  void SetDocument(TRichDocument Document);
  std::unique_ptr<TRichEditStrings> FLines;
  TRichDocument FDocument;
  bool FSettingLines = false;  // the lines are being made to follow the document
  bool FPlainText = false;
  bool FReadOnly = false;
  bool FWordWrap = true;
  TScrollStyle FScrollBars = ssNone;
};
