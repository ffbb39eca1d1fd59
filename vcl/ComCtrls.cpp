/*
 * Connects the status bar and the rich-text box to the windows that show them. A panel edit runs
 * from the panel or its collection to the bar's PanelsChanged, which passes it on once a window
 * exists. The rich-text box keeps two forms of its content, FLines and FDocument: SetDocument
 * derives the lines from a formatted document, while LinesChanged and TextEdited derive a plain
 * document from the lines. FSettingLines stops the first direction from setting off the second.
 * Options set before the window exists are only stored.
 */
#include "ComCtrls.h"

#include "Forms.h"

// ---------------------------------------------------------------- panels

void TStatusPanel::SetText(const std::string& Value) {
  if (Value == FText) return;
  FText = Value;
  Changed();
}

void TStatusPanel::SetWidth(int Value) {
  // Clamped before the comparison, so -5 on a panel of width 0 is no change.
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

// Copies the three values but not FOwner, so the panel stays with its own bar. The fields are
// written directly to give one notice instead of three.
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
  // The panel gets the bar itself as its owner, so its own changes skip this collection.
  FItems.push_back(std::make_unique<TStatusPanel>(FOwner));
  Changed();
  return FItems.back().get();
}

void TStatusPanels::Delete(int Index) {
  // Called only for its range check: a bad index throws here, before erase could be given an
  // invalid iterator.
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

// The window goes while FPanels still exists; the base destructor would destroy it only after the
// members are gone.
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

// ---------------------------------------------------------------- TRichEdit

void TRichEditStrings::LoadFromStream(TStream& Stream) {
  // RTF goes round the string list: LoadRichText sets the document, and the lines follow from it.
  if (FOwner && !FOwner->PlainText())
    FOwner->LoadRichText(Stream.ReadRest());
  else
    TStringList::LoadFromStream(Stream);
}

TRichEdit::TRichEdit(TComponent* AOwner) : TWinControl(AOwner), FLines(std::make_unique<TRichEditStrings>(this)) {
  SetBounds(0, 0, 185, 89);
  SetTabStop(true);
  SetColor(clWindow);
  // One empty paragraph, the same least content that PlainDocument gives for no lines.
  FDocument.Paragraphs.resize(1);
  FLines->OnChange = TNotifyEvent(this, &TRichEdit::LinesChanged);
}

TRichEdit::~TRichEdit() {
  // Cut first, so nothing that happens to the lines during teardown reaches LinesChanged.
  FLines->OnChange.Clear();
  DestroyWindowHandle();
}

std::unique_ptr<TControlWindow> TRichEdit::CreateControlWindow() { return WindowSystem().CreateRichEdit(this); }

namespace {

// Lines as paragraphs of the box's own font.
TRichDocument PlainDocument(const TStrings& Lines, const TFont& Font) {
  TRichFormat format;
  // The document's sizes are twice the font's: 10 becomes 20. A font size of zero or less keeps
  // the default of TRichFormat.
  format.Size = Font.Size() > 0 ? Font.Size() * 2 : format.Size;
  format.Bold = Font.Style().Bold;
  format.Italic = Font.Style().Italic;
  format.Underline = Font.Style().Underline;
  TRichDocument d;
  for (int i = 0; i < Lines.Count(); ++i) {
    TRichParagraph& p = d.Paragraphs.emplace_back();
    p.Mark = format;
    const std::string text = Lines.Get(i);
    // An empty line becomes a paragraph without runs; its Mark still holds the format.
    if (!text.empty()) p.Runs.push_back(TRichRun{format, text});
  }
  if (d.Paragraphs.empty()) d.Paragraphs.emplace_back().Mark = format;
  return d;
}

// Keeps the first Limit characters (code points; a paragraph's end counts as one).
void Truncate(TRichDocument& D, size_t Limit) {
  // With Limit 4, "abc" and "de" become "abc" and an empty paragraph: three letters and one
  // paragraph end use up the 4. With Limit 3 only "abc" stays.
  size_t left = Limit;
  for (size_t p = 0; p < D.Paragraphs.size(); ++p) {
    std::vector<TRichRun>& runs = D.Paragraphs[p].Runs;
    for (size_t r = 0; r < runs.size(); ++r) {
      std::string& text = runs[r].Text;
      size_t i = 0;
      while (i < text.size() && left > 0) {
        // Steps over a lead byte, then its UTF-8 continuation bytes, so a cut never splits a
        // character.
        ++i;
        while (i < text.size() && (static_cast<unsigned char>(text[i]) & 0xC0) == 0x80) ++i;
        --left;
      }
      if (i < text.size()) {
        text.resize(i);
        // A run left without text is dropped along with the ones after it.
        runs.resize(text.empty() ? r : r + 1);
        D.Paragraphs.resize(p + 1);
        return;
      }
    }
    if (left == 0) {
      D.Paragraphs.resize(p + 1);
      return;
    }
    --left;
  }
}

}  // namespace

void TRichEdit::LoadRichText(std::string_view Rtf) { SetDocument(ReadRichText(Rtf)); }

void TRichEdit::SetDocument(TRichDocument Document) {
  // Cut before the lines are derived, so that both forms end at the same place.
  Truncate(Document, MaxChars);
  FDocument = std::move(Document);
  std::vector<std::string> lines;
  lines.reserve(FDocument.Paragraphs.size());
  for (const TRichParagraph& p : FDocument.Paragraphs) lines.push_back(p.Text());
  // Without the flag the change notice from Assign would reach LinesChanged, which would replace
  // the formatted document with a plain one.
  FSettingLines = true;
  try {
    FLines->Assign(lines);
  } catch (...) {
    // A flag left set would make LinesChanged ignore later edits to the lines.
    FSettingLines = false;
    throw;
  }
  FSettingLines = false;
  if (HandleAllocated()) RichWindow()->DocumentChanged();
}

void TRichEdit::LinesChanged(TObject*) {
  if (FSettingLines) return;
  // The lines stand as they are; only the document and the window follow.
  FDocument = PlainDocument(*FLines, *Font());
  Truncate(FDocument, MaxChars);
  if (HandleAllocated()) RichWindow()->DocumentChanged();
}

void TRichEdit::TextEdited(const std::string& Value) {
  TStringList typed;
  typed.SetText(Value);
  FSettingLines = true;
  try {
    FLines->Assign(&typed);
  } catch (...) {
    FSettingLines = false;
    throw;
  }
  FSettingLines = false;
  // The window shows what was typed already; only the model follows.
  FDocument = PlainDocument(*FLines, *Font());
}

void TRichEdit::SetReadOnly(bool Value) {
  if (Value == FReadOnly) return;
  FReadOnly = Value;
  if (HandleAllocated()) RichWindow()->OptionsChanged();
}

void TRichEdit::SetScrollBars(TScrollStyle Value) {
  if (Value == FScrollBars) return;
  FScrollBars = Value;
  if (HandleAllocated()) RichWindow()->OptionsChanged();
}

void TRichEdit::SetWordWrap(bool Value) {
  if (Value == FWordWrap) return;
  FWordWrap = Value;
  if (HandleAllocated()) RichWindow()->OptionsChanged();
}

void TRichEdit::ColorChanged() {
  TWinControl::ColorChanged();
  if (HandleAllocated() && !IsDestroying()) RichWindow()->OptionsChanged();
}

void TRichEdit::FontChanged() {
  TWinControl::FontChanged();
  // Runs without a face or colour of their own take the box's.
  if (HandleAllocated() && !IsDestroying()) RichWindow()->DocumentChanged();
}
