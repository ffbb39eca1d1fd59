// A translucent ring over a spot of the board picture that the user has to
// set. Circles with the same title and type under one board image form a
// linked group: they light up together and share one popup and menu entry.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "Controls.h"
#include "Forms.h"
#include "Graphics.h"
#include "HighlightLooks.h"
#include "Menus.h"
#include "PointerCorridor.h"
#include "Windows.h"

class TBoardImage;
class TRadioPanel;
class TPopupForm;

class TBoardHighlight : public TGraphicControl {
  VCL_CLASS(TBoardHighlight)
 public:
  explicit TBoardHighlight(TComponent* AOwner);
  ~TBoardHighlight() override;

  // Entering the circle builds and shows its popup.
  bool CreatePopup() const { return FCreatePopup; }
  void SetCreatePopup(bool Value) { FCreatePopup = Value; }
  // Ring colour, the three strengths and the type menu.
  THighlightType HighlightType() const { return FHighlightType; }
  void SetHighlightType(THighlightType Value);
  // The option panel that the popup takes in; not owned. Under one parent a
  // panel belongs to one linked group: assigning a panel that a circle of
  // another group already has is refused (with a message box only while a
  // layout is edited).
  TRadioPanel* RadioPanel() const { return FRadioPanel; }
  void SetRadioPanel(TRadioPanel* Value);
  // Sets the panel without the checks and messages of SetRadioPanel.
  void LinkRadioPanel(TRadioPanel* Value);
  // The option's name with its shortcut mark, such as "&IRQ Level".
  const std::string& Title() const { return FTitle; }
  void SetTitle(const std::string& Value);

  // Title without its "&" marks, and reduced to an identifier.
  const std::string& PlainTitle() const { return FPlainTitle; }
  const std::string& TitleIdent() const { return FTitleIdent; }
  TColor RingColor() const { return FLooks.RingColor(); }
  float PlainStrength() const { return FLooks.PlainStrength(); }
  float LitStrength() const { return FLooks.LitStrength(); }
  float BrightStrength() const { return FLooks.BrightStrength(); }
  bool Entered() const { return FEntered; }
  bool Pinned() const { return FPinned; }
  bool PopupActive() const { return FPopupActive; }
  bool Prepared() const { return FPrepared; }
  TMainMenu* BoardMenu() const { return FBoardMenu; }
  // The popup this circle built, if it built its group's one.
  TPopupForm* Popup() const { return FPopup; }
  // The three prepared looks, for inspection.
  const TBitmap& PlainLook() const { return FLooks.Plain(); }
  const TBitmap& LitLook() const { return FLooks.Lit(); }
  const TBitmap& BrightLook() const { return FLooks.Bright(); }
  // The parent when it is exactly a board image; group operations need one.
  TBoardImage* BoardParent() const;

  void WndProc(TMessage& Message) override;
  // Raises OnClick, then pins the group's popup.
  void Click() override;
  void PinGroup();
  void PinPopup();
  // Follows the activation of the group's popup window.
  void SetPopupActive(bool Value, bool Propagate);
  void ClearEntered();

  // Builds the group's popup at the first call (unless another form already
  // carries its caption and type), then shows it.
  void ShowPopup();
  // The popup's close event: the entry loses its mark, the group its entered state.
  void PopupClose(TObject* Sender, TCloseAction& Action);
  // The popup's buttons. Previous and Next close it and open the entry
  // before or after this group's in the type menu, wrapping at both ends.
  void DoneClick(TObject* Sender);
  void PreviousClick(TObject* Sender);
  void NextClick(TObject* Sender);

  // Adds the type menu if the board menu lacks it, and the group's entry.
  void AddMenuItem();
  // The entries' click: closes the group's popup when the entry is checked,
  // otherwise opens it pinned and focused.
  void MenuItemClick(TObject* Sender);
  // Sets the check mark of this circle's entry; the click never does.
  void CheckMenuItem(bool Value);
  // The type menu's caption and the stem of its name.
  static const char* TypeMenuCaption(THighlightType Type);

  // Every "&" removed.
  static std::string StripAmpersands(const std::string& S);
  // Leading characters dropped up to an ASCII letter or "_", then everything
  // but ASCII letters, digits and "_" removed.
  static std::string MakeIdent(const std::string& S);
  // The ring over Bitmap's device pixels (THighlightLooks::RenderRing).
  static void RenderRing(TBitmap& Bitmap, int XMax, int YMax, float Strength, TColor Color, bool WhiteCore) {
    THighlightLooks::RenderRing(Bitmap, XMax, YMax, Strength, Color, WhiteCore);
  }

  // A button named by the plain title, pressed and expanded while its group
  // is entered or its popup pinned.
  TAccessibleRole AccessibleRole() const override { return arButton; }
  std::string AccessibleName() const override { return FPlainTitle; }
  TAccessibleStates AccessibleState() const override;

 protected:
  void Paint() override;
  void BoundsChanged(const TRect& Old) override;
  void Notification(TComponent* AComponent, TOperation Operation) override;

 private:
  void MouseEnterMessage(TMessage& Message);
  void MouseLeaveMessage(TMessage& Message);
  void PrepareOnFirstPaint();
  void BuildLooks();
  // Control as a member of this circle's linked group (exactly a highlight
  // of the same title and type), or null.
  TBoardHighlight* AsMember(TControl* Control) const;
  // Visits the members of the linked group, this circle included, in the
  // board's current child order; none without a board. The walk goes by
  // index against the list as it is at each step, so a visit may change the
  // board's children. It ends at the member for whose visit Visit returns
  // true, which it returns, or when a visit destroyed this circle or the
  // board: then it returns null and the caller must touch nothing.
  TBoardHighlight* WalkGroup(const std::function<bool(TBoardHighlight& Member)>& Visit) const;
  // Sends a pointer notification, marked as coming from the group, to every member.
  void SpreadToGroup(uint32_t Msg);
  // The member that built the group's popup, or null; that popup.
  TBoardHighlight* PopupOwner() const;
  TPopupForm* GroupPopup() const;
  // Where this circle's type and entry are in the board menu: the first
  // type menu of its type in bar order, and the first sub-item captioned
  // with its title among all of them, with the type menu that holds it.
  struct TMenuPlace {
    TMenuItem* TypeMenu = nullptr;
    TMenuItem* EntryMenu = nullptr;
    int Entry = -1;
  };
  TMenuPlace FindMenuPlace() const;
  // Enters, pins and leaves this circle, as the pointer would: the group's
  // popup opens pinned and focused.
  void OpenPinned();
  // Previous (-1) or Next (+1) in the type menu.
  void WalkMenu(int Step);
  // Whether the member that built the group's popup has it pinned and shown.
  bool GroupPinned() const;
  // Every member's accessible state may have changed with this one's.
  void GroupStateChanged();
  // The pointer left a circle of the group toward the popup: it stays open
  // while the pointer keeps to the way there and arrives in time. False when
  // the pointer went another way (or its place is unknown).
  bool StartTravel(TPopupForm* Popup);
  void TravelTick(TMessage& Message);
  void EndTravel();

  // The ring colour, the strengths and the three prepared looks.
  THighlightLooks FLooks;
  bool FEntered = false;
  TPopupForm* FPopup = nullptr;  // owned as a component
  std::string FPlainTitle;
  std::string FTitleIdent;
  TMainMenu* FBoardMenu = nullptr;
  bool FPrepared = false;
  bool FPinned = false;
  bool FPopupActive = false;
  bool FCreatePopup = true;
  THighlightType FHighlightType = htOptions;
  TRadioPanel* FRadioPanel = nullptr;
  std::string FTitle;
  // The looks no longer match the circle (its type, size or place changed).
  bool FLooksStale = false;
  // On the way from a circle to the popup: the corridor, and the timer
  // window that looks at the pointer meanwhile.
  std::unique_ptr<TPointerCorridor> FTravel;
  HWND FTravelWindow = nullptr;
};
