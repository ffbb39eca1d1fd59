// Controls: window-less controls (TGraphicControl), windowed controls
// (TWinControl, TCustomControl), alignment, anchors, the message path, the
// pointer and the keyboard focus.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "Classes.h"
#include "Graphics.h"
#include "Messages.h"
#include "Types.h"
#include "WindowSystem.h"

class TWinControl;
class TCustomForm;

enum TAlign : uint8_t { alNone, alTop, alBottom, alLeft, alRight, alClient, alCustom };

using TAnchors = uint8_t;
constexpr TAnchors akLeft = 1, akTop = 2, akRight = 4, akBottom = 8;

enum TMouseButton : uint8_t { mbLeft, mbRight, mbMiddle };

using TShiftState = uint8_t;
constexpr TShiftState ssShift = 1, ssAlt = 2, ssCtrl = 4, ssLeft = 8, ssRight = 16, ssMiddle = 32, ssDouble = 64;

// bsNone and bsSingle serve controls; the rest are the border styles of forms.
enum TBorderStyle : uint8_t { bsNone, bsSingle, bsSizeable, bsDialog, bsToolWindow, bsSizeToolWin };
enum TBevelCut : uint8_t { bvNone, bvLowered, bvRaised, bvSpace };
enum TAlignment : uint8_t { taLeftJustify, taRightJustify, taCenter };

// Control style flags.
using TControlStyle = uint32_t;
constexpr TControlStyle csAcceptsControls = 1u << 0, csCaptureMouse = 1u << 1, csClickEvents = 1u << 2,
                        csSetCaption = 1u << 3, csOpaque = 1u << 4, csDoubleClicks = 1u << 5, csReplicatable = 1u << 6,
                        csNoStdEvents = 1u << 7;

// What a control is to assistive technology (screen readers). arNone keeps a
// window-less control out of the tree; a windowed one then shows as its widget does.
enum TAccessibleRole : uint8_t { arNone, arButton, arCheckBox, arGraphic, arLabel, arPane };
using TAccessibleStates = uint32_t;
constexpr TAccessibleStates asChecked = 1u << 0, asPressed = 1u << 1, asExpanded = 1u << 2, asCheckable = 1u << 3,
                            asExpandable = 1u << 4;
// What changed about a control's accessible face.
enum TAccessibleChange : uint8_t { acState, acName, acDescription, acParent, acDestroyed };

using TMouseEvent = TEvent<void(TObject*, TMouseButton, TShiftState, int, int)>;
using TMouseMoveEvent = TEvent<void(TObject*, TShiftState, int, int)>;
using TKeyPressEvent = TEvent<void(TObject*, char&)>;

class TSizeConstraints : public TPersistent {
  VCL_CLASS(TSizeConstraints)
 public:
  int MinWidth() const { return FMinWidth; }
  int MinHeight() const { return FMinHeight; }
  int MaxWidth() const { return FMaxWidth; }
  int MaxHeight() const { return FMaxHeight; }
  void SetMinWidth(int Value);
  void SetMinHeight(int Value);
  void SetMaxWidth(int Value);
  void SetMaxHeight(int Value);
  void Assign(const TPersistent* Source) override;
  // Applies the limits to a proposed size (0 means no limit).
  void Apply(int& Width, int& Height) const;

  TNotifyEvent OnChange;

 private:
  void Changed();
  int FMinWidth = 0, FMinHeight = 0, FMaxWidth = 0, FMaxHeight = 0;
};

class TControl : public TComponent {
  VCL_CLASS(TControl)
 public:
  explicit TControl(TComponent* AOwner);
  ~TControl() override;

  TWinControl* Parent() const { return FParent; }
  virtual void SetParent(TWinControl* AParent);
  void SetParentComponent(TComponent* Value) override;

  int Left() const { return FLeft; }
  int Top() const { return FTop; }
  int Width() const { return FWidth; }
  int Height() const { return FHeight; }
  void SetLeft(int Value) { SetBounds(Value, FTop, FWidth, FHeight); }
  void SetTop(int Value) { SetBounds(FLeft, Value, FWidth, FHeight); }
  void SetWidth(int Value) { SetBounds(FLeft, FTop, Value, FHeight); }
  void SetHeight(int Value) { SetBounds(FLeft, FTop, FWidth, Value); }
  virtual void SetBounds(int ALeft, int ATop, int AWidth, int AHeight);
  TRect BoundsRect() const { return Bounds(FLeft, FTop, FWidth, FHeight); }
  void SetBoundsRect(const TRect& R) { SetBounds(R.Left, R.Top, R.Width(), R.Height()); }
  virtual TRect ClientRect() const { return Rect(0, 0, FWidth, FHeight); }
  int ClientWidth() const { return ClientRect().Width(); }
  int ClientHeight() const { return ClientRect().Height(); }
  virtual void SetClientWidth(int Value);
  virtual void SetClientHeight(int Value);

  bool Visible() const { return FVisible; }
  virtual void SetVisible(bool Value);
  void Show() { SetVisible(true); }
  void Hide() { SetVisible(false); }
  // Visible here and in every parent up to a shown top-level window.
  bool Showing() const;
  bool Enabled() const { return FEnabled; }
  virtual void SetEnabled(bool Value);

  TAlign Align() const { return FAlign; }
  void SetAlign(TAlign Value);
  TAnchors Anchors() const { return FAnchors; }
  void SetAnchors(TAnchors Value);
  TSizeConstraints* Constraints() const { return FConstraints.get(); }

  TColor Color() const { return FColor; }
  void SetColor(TColor Value);
  bool ParentColor() const { return FParentColor; }
  void SetParentColor(bool Value);
  TFont* Font() const { return FFont.get(); }
  void SetFont(const TFont* Value) { FFont->Assign(Value); }
  bool ParentFont() const { return FParentFont; }
  void SetParentFont(bool Value);
  const std::string& Caption() const { return FCaption; }
  void SetCaption(const std::string& Value);
  const std::string& Text() const { return FCaption; }
  void SetText(const std::string& Value) { SetCaption(Value); }
  bool ShowHint() const { return FShowHint; }
  void SetShowHint(bool Value) { FShowHint = Value; }
  bool ParentShowHint() const { return FParentShowHint; }
  void SetParentShowHint(bool Value) { FParentShowHint = Value; }
  // A longer word about the control; assistive technology reads it as the description.
  const std::string& Hint() const { return FHint; }
  void SetHint(const std::string& Value);

  // Sizing to the content: CanAutoSize proposes a size, AdjustSize applies it
  // once the control is on screen and not being loaded.
  bool AutoSize() const { return FAutoSize; }
  virtual void SetAutoSize(bool Value);
  virtual bool CanAutoSize(int& NewWidth, int& NewHeight);
  void AdjustSize();

  TControlStyle ControlStyle() const { return FControlStyle; }
  void SetControlStyle(TControlStyle Value);

  // Repaint later / now. A window-less control repaints its rectangle of the parent.
  virtual void Invalidate();
  void Repaint();
  void Update();
  // Moves the control to the end of its parent's list, drawn above its siblings.
  void BringToFront();
  void SendToBack();

  // Delivers a message synchronously to WndProc and returns its result.
  intptr_t Perform(uint32_t Msg, uintptr_t WParam = 0, intptr_t LParam = 0);
  virtual void WndProc(TMessage& Message);
  // What happens to a message that no handler took.
  virtual void DefaultHandler(TMessage& Message);

  // The click operation: raises OnClick.
  virtual void Click();
  virtual void DblClick();

  // The client area's top-left corner on the screen.
  virtual TPoint ClientOrigin() const;
  TPoint ClientToScreen(const TPoint& P) const;
  TPoint ScreenToClient(const TPoint& P) const;

  // Pointer input, as it enters the layer (client coordinates).
  virtual void MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y);
  virtual void MouseMove(TShiftState Shift, int X, int Y);
  virtual void MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y);

  const TNotifyEvent& OnClick() const { return FOnClick; }
  void SetOnClick(const TNotifyEvent& Value) { FOnClick = Value; }
  const TNotifyEvent& OnDblClick() const { return FOnDblClick; }
  void SetOnDblClick(const TNotifyEvent& Value) { FOnDblClick = Value; }
  const TMouseEvent& OnMouseDown() const { return FOnMouseDown; }
  void SetOnMouseDown(const TMouseEvent& Value) { FOnMouseDown = Value; }
  const TMouseMoveEvent& OnMouseMove() const { return FOnMouseMove; }
  void SetOnMouseMove(const TMouseMoveEvent& Value) { FOnMouseMove = Value; }
  const TMouseEvent& OnMouseUp() const { return FOnMouseUp; }
  void SetOnMouseUp(const TMouseEvent& Value) { FOnMouseUp = Value; }
  const TNotifyEvent& OnResize() const { return FOnResize; }
  void SetOnResize(const TNotifyEvent& Value) { FOnResize = Value; }

  // Paints this window-less control onto a canvas whose origin is its
  // top-left corner (the parent's backing bitmap). Windowed controls paint
  // through their own window.
  virtual void PaintTo(TCanvas& ACanvas);

  // The control's face to assistive technology, read when asked. The name
  // defaults to the caption without its "&" marks.
  virtual TAccessibleRole AccessibleRole() const { return arNone; }
  virtual std::string AccessibleName() const;
  virtual std::string AccessibleDescription() const { return FHint; }
  // Hidden and disabled are read from the control itself.
  virtual TAccessibleStates AccessibleState() const { return 0; }
  // Tells the window system that the face changed; it compares states itself,
  // so calling this without a real change is harmless.
  void AccessibleChanged(TAccessibleChange What);

 protected:
  // Told when the parent's client area changed size, for alignment and anchors.
  virtual void ParentResized(int OldWidth, int OldHeight, int NewWidth, int NewHeight);
  virtual void FontChanged();
  virtual void ColorChanged();
  virtual void CaptionChanged();
  virtual void VisibleChanged();
  virtual void BoundsChanged(const TRect& Old);
  virtual void Resize();
  virtual void ParentChanged();
  void RequestAlign();
  // The size limits changed (the bounds have been fitted to them already).
  virtual void SizeLimitsChanged() {}
  // Anchor distances to the parent's right and bottom, kept while the parent resizes.
  void UpdateAnchorRules();
  // Takes a text the window system already shows, without sending it back.
  void SetCaptionSilently(const std::string& Value) { FCaption = Value; }

  bool FLButtonDown = false;

 private:
  friend class TWinControl;
  bool FInheritingFont = false;  // the font is being copied from the parent
  bool FAutoSize = false;
  void FontChangedHandler(TObject*);
  void ConstraintsChanged(TObject*);

  TWinControl* FParent = nullptr;
  int FLeft = 0, FTop = 0, FWidth = 0, FHeight = 0;
  bool FVisible = true;
  bool FEnabled = true;
  TAlign FAlign = alNone;
  TAnchors FAnchors = akLeft | akTop;
  int FAnchorRight = 0, FAnchorBottom = 0;  // distances from the parent's far edges
  std::unique_ptr<TSizeConstraints> FConstraints;
  TColor FColor = clWindow;
  bool FParentColor = false;
  std::unique_ptr<TFont> FFont;
  bool FParentFont = true;
  bool FShowHint = false;
  bool FParentShowHint = true;
  std::string FCaption;
  std::string FHint;
  TControlStyle FControlStyle = csCaptureMouse | csClickEvents | csSetCaption | csDoubleClicks;
  TNotifyEvent FOnClick, FOnDblClick, FOnResize;
  TMouseEvent FOnMouseDown, FOnMouseUp;
  TMouseMoveEvent FOnMouseMove;
};

// A window-less control: it draws on its rectangle of the parent's surface.
class TGraphicControl : public TControl {
  VCL_CLASS(TGraphicControl)
 public:
  explicit TGraphicControl(TComponent* AOwner);
  ~TGraphicControl() override;
  // The control's own surface; valid while it paints.
  TCanvas* Canvas() const { return FCanvas; }
  void PaintTo(TCanvas& ACanvas) override;

 protected:
  virtual void Paint() {}

 private:
  TCanvas* FCanvas = nullptr;
};

class TWinControl : public TControl {
  VCL_CLASS(TWinControl)
 public:
  explicit TWinControl(TComponent* AOwner);
  // Destroys its child controls, whoever owns them, then its window.
  ~TWinControl() override;

  int ControlCount() const { return static_cast<int>(FControls.size()); }
  TControl* Controls(int Index) const;
  void InsertControl(TControl* AControl);
  void RemoveControl(TControl* AControl);
  // The topmost visible child whose rectangle holds the point (client coordinates).
  TControl* ControlAtPos(const TPoint& P, bool AllowDisabled = false) const;
  bool ContainsControl(const TControl* AControl) const;

  bool HandleAllocated() const { return FWindow != nullptr; }
  void HandleNeeded();
  // The control's window in the window system; null until HandleNeeded.
  TControlWindow* Window() const { return FWindow.get(); }

  bool Focused() const;
  virtual bool CanFocus() const;
  virtual void SetFocus();
  int TabOrder() const;
  void SetTabOrder(int Value);
  int StoredTabOrder() const { return FTabOrderValue; }
  bool TabStop() const { return FTabStop; }
  void SetTabStop(bool Value) { FTabStop = Value; }
  // The windowed children in tab order: those with a stored order by it, the
  // others keeping their place among the windowed children.
  std::vector<TWinControl*> TabOrderedChildren() const;
  // The first control inside this one, depth first in tab order, that the
  // Tab key would stop at and that can take the focus; null when none can.
  TWinControl* FirstTabStop() const;

  void SetBounds(int ALeft, int ATop, int AWidth, int AHeight) override;
  void SetVisible(bool Value) override;
  void SetEnabled(bool Value) override;
  void Invalidate() override;
  // Marks a rectangle of the client area for repainting.
  void InvalidateRect(const TRect& R);
  // Places the aligned children and applies the anchors of the others.
  void AlignControls();
  // Fits the client area around the children (their extent plus the left and top margin).
  void AutoFit();

  // Paints the window's face and its window-less children into a backing
  // bitmap of the client size; the backend copies it to the screen in one go.
  void PaintWindow(TBitmap& Backing);
  // The same, limited to a rectangle of the client area.
  void PaintWindow(TBitmap& Backing, const TRect& Clip);
  // The same into a bitmap that holds the client area from Origin on (a
  // part of a larger picture); Clip is in client coordinates.
  void PaintWindow(TBitmap& Target, const TRect& Clip, const TPoint& Origin);

  const TNotifyEvent& OnEnter() const { return FOnEnter; }
  void SetOnEnter(const TNotifyEvent& Value) { FOnEnter = Value; }
  const TNotifyEvent& OnExit() const { return FOnExit; }
  void SetOnExit(const TNotifyEvent& Value) { FOnExit = Value; }
  const TKeyPressEvent& OnKeyPress() const { return FOnKeyPress; }
  void SetOnKeyPress(const TKeyPressEvent& Value) { FOnKeyPress = Value; }

  // Focus moved in from outside this control's chain / out to outside it.
  virtual void DoEnter();
  virtual void DoExit();
  // A typed character, before the control takes it; Key 0 drops it.
  virtual void KeyPress(char& Key);
  // True when the control, having the focus, takes Enter (13) or Escape (27)
  // itself; otherwise they go to the form's default and cancel buttons.
  virtual bool WantsKey(char Key) const {
    (void)Key;
    return false;
  }

 protected:
  // Makes the control's window; a standard control overrides it to make its native one.
  virtual std::unique_ptr<TControlWindow> CreateControlWindow();
  // True for windows the layer draws itself (forms, panels); false for native widgets.
  virtual bool CustomDrawn() const { return true; }
  // The window's own face, drawn before the window-less children.
  virtual void PaintFace(TCanvas& ACanvas);
  void ParentChanged() override;
  void BoundsChanged(const TRect& Old) override;
  void FontChanged() override;
  void CaptionChanged() override;
  // The client area changed size: anchored children follow, aligned ones are placed anew.
  void ClientSizeChanged();
  // What a change of the client size repaints: the client area.
  virtual void RedrawAfterResize() { Invalidate(); }
  // Marks this window and every windowed control inside it for repainting.
  void InvalidateTree();
  void DestroyWindowHandle();

 private:
  friend class TControl;
  std::vector<TControl*> FControls;
  std::unique_ptr<TControlWindow> FWindow;
  bool FTabStop = false;
  bool FAligning = false;
  int FTabOrderValue = -1;           // the stored tab order; Qt keeps the real chain
  int FClientW = -1, FClientH = -1;  // last client size told to the children
  TNotifyEvent FOnEnter, FOnExit;
  TKeyPressEvent FOnKeyPress;
};

// A windowed control that draws itself on a canvas.
class TCustomControl : public TWinControl {
  VCL_CLASS(TCustomControl)
 public:
  explicit TCustomControl(TComponent* AOwner);
  // The window's surface; valid while it paints.
  TCanvas* Canvas() const { return FCanvas; }
  // Qt's palette query has no use on a true-colour display; kept for derived controls.
  virtual uintptr_t GetPalette() const { return 0; }

 protected:
  virtual void Paint();
  void PaintFace(TCanvas& ACanvas) override;

 private:
  TCanvas* FCanvas = nullptr;
};

// The form that holds a control, or null.
TCustomForm* GetParentForm(const TControl* Control);
