/*
 * Gives labels, buttons, edits, combo boxes and memos their behaviour, whether or not their window
 * exists yet. Until then a control answers from its own fields and caption; afterwards edits and
 * combo boxes ask the window for text, and setters tell it what changed. Input from the user comes
 * back through TextEdited or ItemPicked, which store the new value and then raise OnChange. A
 * label has no window: it sizes itself to its caption and paints on its parent's behalf.
 */
#include "StdCtrls.h"

#include <algorithm>
#include <vector>

#include "Forms.h"

// ---------------------------------------------------------------- names

std::string PanelName(const TControl* Control) {
  // Climbs from the parent outwards and takes the first name that is not empty. A form ends the
  // search even when it has no name, so the result can be empty, as it is for a null Control.
  for (const TWinControl* p = Control ? Control->Parent() : nullptr; p; p = p->Parent())
    if (std::string name = p->AccessibleName(); !name.empty() || dynamic_cast<const TCustomForm*>(p)) return name;
  return {};
}

// Control must not be null here, unlike in PanelName. Take an edit at 100, 50, sized 121 x 21. A
// label at 20, 52, sized 65 x 17, ends at 85 with its middle at 60, on the edit's row, so its gap
// is 15. A label over the edit that ends at 47 has a gap of 3 and wins.
std::string LabelOrPanelName(const TControl* Control) {
  const TWinControl* p = Control->Parent();
  if (!p) return {};
  const int left = Control->Left(), top = Control->Top(), right = left + Control->Width(),
            bottom = top + Control->Height();
  // The closest label that ends where the control begins: on its row to its
  // left, or above it over its width; one further off labels something else.
  const TLabel* best = nullptr;
  int bestGap = 0;
  for (int i = 0; i < p->ControlCount(); ++i) {
    const auto* label = dynamic_cast<const TLabel*>(p->Controls(i));
    if (!label || !label->Visible() || label->AccessibleName().empty()) continue;
    const int lr = label->Left() + label->Width(), lb = label->Top() + label->Height();
    const int mid = label->Top() + label->Height() / 2;
    // Stays -1 for a label that is neither on the row nor above. The limit is the control's own
    // height, for gaps in both directions.
    int gap = -1;
    if (lr <= left && mid >= top && mid < bottom)
      gap = left - lr;
    else if (lb <= top && label->Left() < right && lr > left)
      gap = top - lb;
    if (gap < 0 || gap > Control->Height()) continue;
    // At equal gaps the label that comes first among the parent's controls is kept.
    if (!best || gap < bestGap) {
      best = label;
      bestGap = gap;
    }
  }
  return best ? best->AccessibleName() : PanelName(Control);
}

// ---------------------------------------------------------------- TLabel

TLabel::TLabel(TComponent* AOwner) : TGraphicControl(AOwner) {
  SetBounds(0, 0, 65, 17);
  SetControlStyle(ControlStyle() | csReplicatable);
  SetParentColor(true);
}

void TLabel::SetAlignment(TAlignment Value) {
  if (Value == FAlignment) return;
  FAlignment = Value;
  Invalidate();
}

// Switching it off leaves the label at its present size, as AdjustBounds then returns at once.
void TLabel::SetAutoSize(bool Value) {
  if (Value == FAutoSize) return;
  FAutoSize = Value;
  AdjustBounds();
}

void TLabel::SetTransparent(bool Value) {
  if (Value == FTransparent) return;
  FTransparent = Value;
  Invalidate();
}

// AdjustBounds does nothing during loading, so the label is fitted here, once its caption, font
// and alignment are in place.
void TLabel::Loaded() {
  TGraphicControl::Loaded();
  AdjustBounds();
}

// The repaint is asked for separately because the bounds may stay as they are, with AutoSize off
// or a new caption of the same width.
void TLabel::CaptionChanged() {
  AdjustBounds();
  Invalidate();
}

void TLabel::FontChanged() {
  TGraphicControl::FontChanged();
  AdjustBounds();
}

void TLabel::ParentChanged() {
  TGraphicControl::ParentChanged();
  AdjustBounds();
}

void TLabel::AdjustBounds() {
  if (!FAutoSize || IsLoading()) return;
  // Measured on a scratch canvas: the label has no surface of its own until it paints.
  static TBitmap scratch;
  // All labels share this canvas, so the font has to be assigned before each measurement.
  TCanvas& c = *scratch.Canvas();
  c.Font()->Assign(Font());
  // An empty caption gives width 0 but the height of a blank, so the label keeps its line height.
  const std::string text = Caption().empty() ? std::string(" ") : Caption();
  const int w = Caption().empty() ? 0 : c.TextWidth(text);
  const int h = c.TextHeight(text);
  // A right-justified label keeps its right edge, a centred one its middle.
  int left = Left();
  // With Left 100, Width 65 and a new width of 45, a right-justified label moves to 120 and still
  // ends at 165; a centred one moves to 110.
  if (FAlignment == taRightJustify) left = Left() + Width() - w;
  if (FAlignment == taCenter) left = Left() + (Width() - w) / 2;
  SetBounds(left, Top(), w, h);
}

void TLabel::Paint() {
  TCanvas& c = *Canvas();
  const TRect r = ClientRect();
  if (!FTransparent) {
    c.Brush()->SetColor(Color());
    c.Brush()->SetStyle(bsSolid);
    c.FillRect(r);
  }
  // The background is already filled or meant to show through, so the text must not paint its own.
  c.Brush()->SetStyle(bsClear);
  c.Font()->Assign(Font());
  // Has to follow Assign, which would overwrite the grey.
  if (!Enabled()) c.Font()->SetColor(clGrayText);
  const int tw = c.TextWidth(Caption());
  int x = 0;
  if (FAlignment == taRightJustify) x = r.Width() - tw;
  if (FAlignment == taCenter) x = (r.Width() - tw) / 2;
  c.TextRect(r, x, 0, Caption());
}

// ---------------------------------------------------------------- TButton

TButton::TButton(TComponent* AOwner) : TWinControl(AOwner) {
  SetBounds(0, 0, 75, 25);
  SetTabStop(true);
  SetControlStyle(ControlStyle() & ~csSetCaption);
}

std::unique_ptr<TControlWindow> TButton::CreateControlWindow() { return WindowSystem().CreateButton(this); }

void TButton::SetDefault(bool Value) {
  if (Value == FDefault) return;
  FDefault = Value;
  // The default button looks it: the window shows the face anew.
  if (HandleAllocated()) Window()->TextChanged();
}

// ---------------------------------------------------------------- text helpers

namespace {

// Characters are UTF-8 code points: byte offset of character Index.
size_t ByteOffset(const std::string& S, int Index) {
  // Steps over one lead byte and its continuation bytes (10xxxxxx) for each character. In "aéb",
  // where é takes two bytes, index 2 is at offset 3. An index past the end gives the string's
  // size.
  size_t i = 0;
  for (int n = 0; i < S.size() && n < Index; ++n) {
    ++i;
    while (i < S.size() && (static_cast<unsigned char>(S[i]) & 0xC0) == 0x80) ++i;
  }
  return i;
}

// Counts the bytes that start a character, so the four bytes of "aéb" count as 3.
int CharCount(const std::string& S) {
  int n = 0;
  for (unsigned char c : S)
    if ((c & 0xC0) != 0x80) ++n;
  return n;
}

}  // namespace

// ---------------------------------------------------------------- TEdit

TEdit::TEdit(TComponent* AOwner) : TWinControl(AOwner) {
  SetBounds(0, 0, 121, 21);
  SetTabStop(true);
  SetColor(clWindow);
}

std::unique_ptr<TControlWindow> TEdit::CreateControlWindow() { return WindowSystem().CreateEdit(this); }

std::string TEdit::AccessibleName() const { return LabelOrPanelName(this); }

std::string TEdit::Text() const { return HandleAllocated() ? EditWindow()->Text() : Caption(); }

// A shorter text may end before the old caret, so the caret is pulled back to its end. OnChange is
// raised for text set by the program as well as for typing.
void TEdit::CaptionChanged() {
  TWinControl::CaptionChanged();
  FSelStart = std::min(FSelStart, CharCount(Caption()));
  FSelLength = 0;
  Change();
}

// The window already shows this text, so the caption is stored without the steps of
// CaptionChanged, which would raise OnChange a second time.
void TEdit::TextEdited(const std::string& Value) {
  SetCaptionSilently(Value);
  Change();
}

void TEdit::Change() {
  if (FOnChange) FOnChange(this);
}

void TEdit::SetReadOnly(bool Value) {
  if (Value == FReadOnly) return;
  FReadOnly = Value;
  if (HandleAllocated()) EditWindow()->ReadOnlyChanged();
}

int TEdit::SelStart() const { return HandleAllocated() ? EditWindow()->SelStart() : FSelStart; }

int TEdit::SelLength() const { return HandleAllocated() ? EditWindow()->SelLength() : FSelLength; }

// Also drops the selection, so set the start before the length, as SelectAll does.
void TEdit::SetSelStart(int Value) {
  const int n = CharCount(Text());
  FSelStart = std::clamp(Value, 0, n);
  FSelLength = 0;
  if (HandleAllocated()) EditWindow()->SetSelection(FSelStart, 0);
}

// The start is fetched afresh because the user may have moved the caret in the window since
// FSelStart was stored. With 5 characters and the start at 3, a Value of 10 is cut to 2.
void TEdit::SetSelLength(int Value) {
  const int start = SelStart(), n = CharCount(Text());
  FSelStart = start;
  FSelLength = std::clamp(Value, 0, n - start);
  if (HandleAllocated()) EditWindow()->SetSelection(FSelStart, FSelLength);
}

std::string TEdit::SelText() const {
  const std::string text = Text();
  const size_t from = ByteOffset(text, SelStart());
  return text.substr(from, ByteOffset(text, SelStart() + SelLength()) - from);
}

// Without a window the caption is edited directly. In "abcd" with start 1 and length 2, "xyz"
// gives "axyzd" and the caret lands at 4. It is set after SetText, so that it ends up behind the
// inserted text. Positions count characters and are turned into byte offsets for the replacement.
void TEdit::SetSelText(const std::string& Value) {
  if (HandleAllocated()) {
    EditWindow()->ReplaceSelection(Value);
    return;
  }
  std::string text = Caption();
  const size_t from = ByteOffset(text, FSelStart), to = ByteOffset(text, FSelStart + FSelLength);
  text.replace(from, to - from, Value);
  const int caret = FSelStart + CharCount(Value);
  SetText(text);
  FSelStart = caret;
}

void TEdit::SelectAll() {
  SetSelStart(0);
  SetSelLength(CharCount(Text()));
}

// ---------------------------------------------------------------- TComboBox

TComboBox::TComboBox(TComponent* AOwner) : TWinControl(AOwner), FItems(std::make_unique<TStringList>()) {
  SetBounds(0, 0, 145, 21);
  SetTabStop(true);
  SetColor(clWindow);
  FItems->OnChange = TNotifyEvent(this, &TComboBox::ItemsChanged);
}

// The list is unhooked first so that it can no longer call back. The window goes here and not in
// the base destructor, which runs when FItems is already gone.
TComboBox::~TComboBox() {
  FItems->OnChange.Clear();
  DestroyWindowHandle();
}

std::unique_ptr<TControlWindow> TComboBox::CreateControlWindow() { return WindowSystem().CreateComboBox(this); }

// The index is a position: it is dropped when the list has become too short, and otherwise keeps
// its number.
void TComboBox::ItemsChanged(TObject*) {
  if (FItemIndex >= FItems->Count()) FItemIndex = -1;
  if (HandleAllocated()) ComboWindow()->ItemsChanged();
}

int TComboBox::ItemIndex() const { return FItemIndex; }

// An index out of range clears both the selection and the text. OnChange is not raised, unlike
// after a pick by the user.
void TComboBox::SetItemIndex(int Value) {
  if (Value < -1 || Value >= FItems->Count()) Value = -1;
  FItemIndex = Value;
  SetCaptionSilently(Value >= 0 ? FItems->Get(Value) : std::string());
  if (HandleAllocated()) ComboWindow()->ItemIndexChanged();
}

std::string TComboBox::AccessibleName() const { return LabelOrPanelName(this); }

// Only the window can measure this, so the call creates it when needed.
int TComboBox::FittingWidth() {
  HandleNeeded();
  return ComboWindow()->FittingWidth();
}

std::string TComboBox::Text() const { return HandleAllocated() ? ComboWindow()->Text() : Caption(); }

// Text set by the program selects the item that matches it, or none. Unlike TEdit, the combo box
// raises no OnChange here.
void TComboBox::CaptionChanged() {
  TWinControl::CaptionChanged();
  FItemIndex = FItems->IndexOf(Caption());
}

bool TComboBox::DroppedDown() const { return HandleAllocated() ? ComboWindow()->DroppedDown() : FDroppedDown; }

// The field answers DroppedDown only while there is no window; afterwards the window's own state
// counts.
void TComboBox::SetDroppedDown(bool Value) {
  FDroppedDown = Value;
  if (HandleAllocated()) ComboWindow()->DroppedDownChanged();
}

// An index outside the list means no item was picked, and the text shown is kept.
void TComboBox::ItemPicked(int Index) {
  FItemIndex = Index >= 0 && Index < FItems->Count() ? Index : -1;
  SetCaptionSilently(FItemIndex >= 0 ? FItems->Get(FItemIndex) : Text());
  Change();
}

// Typing an item's full text selects that item; other text leaves the index at -1.
void TComboBox::TextEdited(const std::string& Value) {
  SetCaptionSilently(Value);
  FItemIndex = FItems->IndexOf(Value);
  Change();
}

void TComboBox::Change() {
  if (FOnChange) FOnChange(this);
}

// ---------------------------------------------------------------- TMemo

TMemo::TMemo(TComponent* AOwner) : TWinControl(AOwner), FLines(std::make_unique<TStringList>()) {
  SetBounds(0, 0, 185, 89);
  SetTabStop(true);
  SetColor(clWindow);
  FLines->OnChange = TNotifyEvent(this, &TMemo::LinesChanged);
}

// Same order as in the combo box: unhook the list, then destroy the window while FLines still
// exists.
TMemo::~TMemo() {
  FLines->OnChange.Clear();
  DestroyWindowHandle();
}

std::unique_ptr<TControlWindow> TMemo::CreateControlWindow() { return WindowSystem().CreateMemo(this); }

int TMemo::FittingHeight() {
  HandleNeeded();
  return MemoWindow()->FittingHeight();
}

std::string TMemo::Text() const {
  std::string text = FLines->Text();
  // The last line has no line break after it.
  if (text.size() >= 2 && text.compare(text.size() - 2, 2, "\r\n") == 0) text.resize(text.size() - 2);
  return text;
}

void TMemo::SetText(const std::string& Value) { FLines->SetText(Value); }

// While TextEdited stores the user's text, the list's own change event is ignored; otherwise the
// text would go back to the box being typed in and OnChange would come twice.
void TMemo::LinesChanged(TObject*) {
  if (FEditing) return;
  if (HandleAllocated()) MemoWindow()->LinesChanged();
  if (FOnChange) FOnChange(this);
}

void TMemo::TextEdited(const std::string& Value) {
  // The box's text: lines joined by line feeds; an empty text has no line,
  // a line feed at the end starts an empty last line.
  std::vector<std::string> lines;
  if (!Value.empty()) {
    size_t from = 0;
    // "a\n\nb\n" gives four lines: "a", an empty one, "b" and an empty last one.
    for (;;) {
      const size_t at = Value.find('\n', from);
      lines.push_back(Value.substr(from, at == std::string::npos ? std::string::npos : at - from));
      if (at == std::string::npos) break;
      from = at + 1;
    }
  }
  FEditing = true;
  // The flag must come down even when Assign throws, or later changes to Lines would no longer
  // reach the window.
  try {
    FLines->Assign(lines);
  } catch (...) {
    FEditing = false;
    throw;
  }
  FEditing = false;
  // Raised with the flag already down, so a handler that changes Lines is heard by LinesChanged.
  if (FOnChange) FOnChange(this);
}

// Read-only, scroll bars and word wrap work alike: the value is stored, and an existing window is
// told through the shared OptionsChanged to look at the options again.
void TMemo::SetReadOnly(bool Value) {
  if (Value == FReadOnly) return;
  FReadOnly = Value;
  if (HandleAllocated()) MemoWindow()->OptionsChanged();
}

void TMemo::SetScrollBars(TScrollStyle Value) {
  if (Value == FScrollBars) return;
  FScrollBars = Value;
  if (HandleAllocated()) MemoWindow()->OptionsChanged();
}

void TMemo::SetWordWrap(bool Value) {
  if (Value == FWordWrap) return;
  FWordWrap = Value;
  if (HandleAllocated()) MemoWindow()->OptionsChanged();
}
