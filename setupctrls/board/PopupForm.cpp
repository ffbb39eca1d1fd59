#include "PopupForm.h"

#include <algorithm>

#include "BoardHighlight.h"
#include "BoardImage.h"
#include "RadioPanel.h"
#include "Windows.h"

namespace {

// The smallest outer size of a popup.
constexpr int kMinOuterWidth = 194, kMinOuterHeight = 122;
// The memo's height in a popup without a panel, which has none to say it.
constexpr int kBareMemoHeight = 58;

template <class T>
T* Child(const TComponent* Owner, const char* Name) {
  return dynamic_cast<T*>(Owner->FindComponent(Name));
}

}  // namespace

TPopupForm::TPopupForm(TComponent* AOwner) : TForm(AOwner) {}

TPopupForm::~TPopupForm() = default;

void TPopupForm::Build(TBoardHighlight* AHighlight) {
  FHighlight = AHighlight;
  SetAutoScroll(false);
  SetBorderStyle(bsSizeToolWin);
  SetFormStyle(fsStayOnTop);

  TRadioPanel* panel = AHighlight->RadioPanel();
  const TPoint panelPlace = TakeInPanel(panel);
  SetCaption(AHighlight->PlainTitle());
  ApplySizeFloor();
  SetTag(AHighlight->HighlightType());
  SetPosition(poDesigned);
  PlaceOnBoard(panelPlace);

  SetOnClose(TCloseEvent(AHighlight, &TBoardHighlight::PopupClose));
  AddStatusBar();
  TButton* done = AddButtons();
  TMemo* memo = AddMemo();
  PlaceChildren();
  if (panel) {
    // The memo keeps this copy; later changes of the panel's lines stay there.
    memo->Lines()->Assign(panel->Lines());
    panel->SetStatusMemo(memo);
  }
  FitMemoToText();

  KeepOnScreen();
  auto alive = WeakRef();
  Show();
  if (alive.expired()) return;
  // The panel's OnEnter runs when it takes the focus; the main window's
  // handlers rely on that.
  FocusControl(panel ? static_cast<TWinControl*>(panel) : done);
}

TPoint TPopupForm::TakeInPanel(TRadioPanel* Panel) {
  if (!Panel) {
    SetFirstSize(false, kMinOuterWidth, kBareMemoHeight + 64 + 19, kBareMemoHeight);
    SizeToFirstSize();
    return {0, 0};
  }
  const int memoHeight = Panel->MemoHeight();
  SetOnActivate(Panel->OnActivate());
  SetOnDeactivate(Panel->OnDeactivate());
  const TPoint place{Panel->Left(), Panel->Top()};
  Panel->SetBounds(0, 0, Panel->Width(), Panel->Height());
  Panel->SetVisible(true);
  Panel->FitToText();
  // Below the panel: 1 pixel, the memo, 6, the buttons (25) and the status bar (19).
  SetFirstSize(true, Panel->Width(), Panel->Height() + memoHeight + 51, memoHeight);
  SizeToFirstSize();
  Panel->SetParent(this);
  Panel->SetAnchors(Panel->FinalAnchors());
  Panel->MarkInPopup();
  return place;
}

void TPopupForm::PlaceOnBoard(const TPoint& PanelPlace) {
  // Where the panel lay on the main window, moved as far as the board has
  // moved since its first paint; without a panel, below the board. These are
  // positions in the main window's client area, taken as screen positions.
  TWinControl* parent = FHighlight->Parent();
  int dx = 0, dy = 0;
  if (const TBoardImage* board = FHighlight->BoardParent()) {
    dx = board->LayoutLeft - PanelPlace.X;
    dy = board->LayoutTop - PanelPlace.Y;
  }
  if (!FAroundPanel) {
    dx = 0;
    dy = -((parent ? parent->Height() : 0) + 38);
  }
  const int parentLeft = parent ? parent->Left() : 0, parentTop = parent ? parent->Top() : 0;
  SetBounds(parentLeft - dx, parentTop - dy, Width(), Height());
}

void TPopupForm::AddStatusBar() {
  auto* status = new TStatusBar(this);
  PopupStatus = status;
  status->SetName("PopupStatus");
  status->SetAlign(alNone);
  status->SetAnchors(akLeft | akRight | akBottom);
  status->SetParent(this);
  status->Panels()->Add()->SetBevel(pbNone);
}

TButton* TPopupForm::AddButtons() {
  struct {
    const char* Name;
    const char* Caption;
    void (TBoardHighlight::*Click)(TObject*);
    TAnchors Anchors;
  } const buttons[] = {{"PreviousButton", "Previous", &TBoardHighlight::PreviousClick, akLeft | akBottom},
                       // Neither left nor right: it stays centred.
                       {"NextButton", "Next", &TBoardHighlight::NextClick, akBottom},
                       {"DoneButton", "Done", &TBoardHighlight::DoneClick, akRight | akBottom}};
  TButton* done = nullptr;
  for (const auto& b : buttons) {
    auto* button = new TButton(this);
    button->SetName(b.Name);
    button->SetCaption(b.Caption);
    button->SetOnClick(TNotifyEvent(FHighlight, b.Click));
    button->SetParent(this);
    button->SetAnchors(b.Anchors);
    done = button;
  }
  // Escape closes the popup as Done does, like any tool window.
  done->SetCancel(true);
  return done;
}

TMemo* TPopupForm::AddMemo() {
  auto* memo = new TMemo(this);
  memo->SetName("StatusMemo");
  memo->SetReadOnly(true);
  memo->SetScrollBars(ssVertical);
  memo->SetText("");
  memo->SetParent(this);
  memo->SetAnchors(akLeft | akTop | akRight | akBottom);
  return memo;
}

void TPopupForm::SetFirstSize(bool AroundPanel, int Width, int Height, int Memo) {
  FAroundPanel = AroundPanel;
  FFirstWidth = Width;
  FFirstHeight = Height;
  FPanelMemoHeight = FMemoHeight = Memo;
  FFitPending = true;
}

void TPopupForm::SizeToFirstSize() {
  // An old minimum would hold the window at a size worked out for another frame.
  Constraints()->SetMinWidth(0);
  Constraints()->SetMinHeight(0);
  const int grown = FMemoHeight - FPanelMemoHeight;
  if (FAroundPanel) {
    SetClientWidth(FFirstWidth);
    SetClientHeight(FFirstHeight + grown);
  } else {
    SetWidth(FFirstWidth);
    SetHeight(FFirstHeight + grown);
  }
}

void TPopupForm::ApplySizeFloor() {
  SetWidth(std::max(kMinOuterWidth, Width()));
  SetHeight(std::max(kMinOuterHeight, Height()));
  // The user may enlarge the popup but never shrink it below its first size.
  Constraints()->SetMinWidth(Width());
  Constraints()->SetMinHeight(Height());
}

int TPopupForm::MemoHeightFor(int ClientWidth) {
  auto* memo = Child<TMemo>(this, "StatusMemo");
  if (!memo) return FPanelMemoHeight;
  memo->SetWidth(ClientWidth - 12);
  return std::max(FPanelMemoHeight, memo->FittingHeight());
}

void TPopupForm::FitMemoToText() {
  const int height = MemoHeightFor(ClientWidth());
  if (height == FMemoHeight) return;
  FMemoHeight = height;
  SizeToFirstSize();
  ApplySizeFloor();
  PlaceChildren();
}

void TPopupForm::PlaceChildren() {
  const int cw = ClientWidth(), ch = ClientHeight();
  // The buttons stand on the status bar; the memo ends 6 pixels above them.
  if (PopupStatus) PopupStatus->SetBounds(0, ch - 19, cw, 19);
  if (auto* b = Child<TButton>(this, "PreviousButton")) b->SetBounds(6, ch - 44, 58, 25);
  if (auto* b = Child<TButton>(this, "NextButton")) b->SetBounds((cw - 58) / 2, ch - 44, 58, 25);
  if (auto* b = Child<TButton>(this, "DoneButton")) b->SetBounds(cw - 64, ch - 44, 58, 25);
  if (auto* m = Child<TMemo>(this, "StatusMemo")) m->SetBounds(6, ch - 44 - 6 - FMemoHeight, cw - 12, FMemoHeight);
}

void TPopupForm::KeepOnScreen() {
  // The screen, or for a popup that is a panel its host's client area.
  const TRect area = KeepArea();
  int left = Left(), top = Top();
  if (left < area.Left)
    left = area.Left;
  else if (left + Width() > area.Right)
    left = area.Right - Width();
  if (top < area.Top)
    top = area.Top;
  else if (top + Height() > area.Bottom)
    top = area.Bottom - Height();
  SetBounds(left, top, Width(), Height());
}

TPoint TPopupForm::FirstOuterSize() const {
  const TRect m = FrameMargins();
  const int w = FAroundPanel ? FFirstWidth + m.Left + m.Right : FFirstWidth;
  const int h = (FAroundPanel ? FFirstHeight + m.Top + m.Bottom : FFirstHeight) + FMemoHeight - FPanelMemoHeight;
  return {std::max(kMinOuterWidth, w), std::max(kMinOuterHeight, h)};
}

void TPopupForm::FrameMarginsChanged() {
  TForm::FrameMarginsChanged();
  if (!FFitPending) return;
  FFitPending = false;
  // Mostly the popup has its size for the real frame already. Sized again
  // step by step, the shown window would narrow to its panel and widen to
  // the floor once more, two resizes on the screen for nothing.
  // The frame decides the client width, and so how the memo's text wraps:
  // worked out first, the window is resized once at most.
  const TRect m = FrameMargins();
  FMemoHeight = MemoHeightFor(FirstOuterSize().X - m.Left - m.Right);
  if (const TPoint size = FirstOuterSize(); size.X != Width() || size.Y != Height()) SizeToFirstSize();
  ApplySizeFloor();
  PlaceChildren();
  KeepOnScreen();
}

void TPopupForm::SetVisible(bool Value) {
  TForm::SetVisible(Value);
  // Framed or not, once hidden the popup keeps its place and size as they are.
  if (!Value) FFitPending = false;
}

void TPopupForm::SetFocus() {
  // A panel shows no focus of its own: the keyboard user would not see where
  // the keys go.
  if (TWinControl* active = ActiveControl(); active && active->ClassNameIs("TRadioPanel"))
    if (TWinControl* first = active->FirstTabStop()) SetActiveControl(first);
  TForm::SetFocus();
}

void TPopupForm::WndProc(TMessage& Message) {
  switch (Message.Msg) {
    case WM_ACTIVATE:
      // The circles' bright and lit looks follow the popup's activation; the
      // message goes no further.
      if (FHighlight) FHighlight->SetPopupActive(Message.WParam != WA_INACTIVE, true);
      Message.Result = 0;
      return;
    case CM_MOUSELEAVE: MouseLeaveMessage(Message); return;
    default: TForm::WndProc(Message); return;
  }
}

void TPopupForm::MouseLeaveMessage(TMessage& Message) {
  // Heard whenever the pointer leaves the popup or any control in it: only a
  // pointer outside the whole window, frame included, counts.
  if (PointerOverForm(this) || !FCloseOnLeave) {
    TForm::WndProc(Message);
    return;
  }
  Close();
}
