// The small stay-on-top tool window that a highlight circle opens: the
// circle's option panel at the top, the option's instruction text below it,
// Previous, Next and Done, and a status bar. A linked group of circles has one;
// the circle entered first makes it (TBoardHighlight::ShowPopup), which then
// builds itself (Build), and closing only hides it.
#pragma once

#include "ComCtrls.h"
#include "Forms.h"
#include "StdCtrls.h"

class TBoardHighlight;
class TRadioPanel;

class TPopupForm : public TForm {
  VCL_CLASS(TPopupForm)
 public:
  explicit TPopupForm(TComponent* AOwner);
  ~TPopupForm() override;

  // The status bar at the bottom; owned by the popup.
  TStatusBar* PopupStatus = nullptr;

  // The circle that built the popup; not owned.
  TBoardHighlight* Highlight() const { return FHighlight; }
  void SetHighlight(TBoardHighlight* Value) { FHighlight = Value; }
  // The pointer came in from the circle: leaving the popup closes it.
  bool CloseOnLeave() const { return FCloseOnLeave; }
  void SetCloseOnLeave(bool Value) { FCloseOnLeave = Value; }

  // Builds the popup of the circle that owns it (AHighlight, which becomes
  // Highlight): the circle's panel taken in at the top (or none), the memo
  // with the panel's lines, the buttons bound to the circle and the status
  // bar. Then it sizes and places the window, shows it and gives the focus
  // to the panel, or to Done without one.
  void Build(TBoardHighlight* AHighlight);

  // The size the popup is built with, before the 194 x 122 floor: the client
  // size around its panel and memo, or, without a panel, the outer size
  // 194 x 141. Memo is the memo's height from the panel; a text that needs
  // more adds what it needs (FitMemoToText).
  void SetFirstSize(bool AroundPanel, int Width, int Height, int Memo);
  // Gives the window that size with the frame it has now...
  void SizeToFirstSize();
  // ... and then at least 194 x 122 outside, which becomes its minimum.
  void ApplySizeFloor();
  // Makes the memo tall enough for its whole text at the width it has, never
  // lower than the panel's memo height; the popup's first size grows by as
  // much. Instructions cut off at the first look would go unread.
  void FitMemoToText();
  // Places the status bar, the buttons and the memo for the client size.
  void PlaceChildren();
  // Moves the window back onto the screen where it would leave it.
  void KeepOnScreen();

  void WndProc(TMessage& Message) override;
  void SetVisible(bool Value) override;
  // A panel that would take the focus hands it on to its first control in
  // tab order; the focus still enters the panel on its way there.
  void SetFocus() override;
  void FrameMarginsChanged() override;

 private:
  // Build's steps. The panel's place on the main window is returned by
  // TakeInPanel: the popup opens there.
  TPoint TakeInPanel(TRadioPanel* Panel);
  void PlaceOnBoard(const TPoint& PanelPlace);
  void AddStatusBar();
  TButton* AddButtons();
  TMemo* AddMemo();
  void MouseLeaveMessage(TMessage& Message);
  // The memo's height for its text at a client width of the popup.
  int MemoHeightFor(int ClientWidth);
  // The outer size SizeToFirstSize and ApplySizeFloor give with the frame the window has now.
  TPoint FirstOuterSize() const;

  TBoardHighlight* FHighlight = nullptr;
  bool FCloseOnLeave = false;
  bool FAroundPanel = false;
  int FFirstWidth = 0, FFirstHeight = 0;
  // The memo's height from the panel, and as fitted to the text.
  int FPanelMemoHeight = 58, FMemoHeight = 58;
  // Built but not yet framed: a window manager frames a window only once it
  // is mapped, and until then the frame is a guess. The first real frame
  // redoes the sizes that depend on it.
  bool FFitPending = false;
};
