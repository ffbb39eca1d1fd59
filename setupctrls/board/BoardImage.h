// The panel that shows the card picture and carries the highlight circles.
#pragma once

#include <memory>

#include "ExtCtrls.h"
#include "Graphics.h"
#include "Menus.h"

class TBoardHighlight;

// Sent by the help window's Start button: begin the tour at First.
constexpr uint32_t WM_STARTTOUR = WM_USER + 0xA2;

class TBoardImage : public TCustomPanel {
  VCL_CLASS(TBoardImage)
 public:
  explicit TBoardImage(TComponent* AOwner);
  ~TBoardImage() override;

  // The highlight at which the tour starts.
  TBoardHighlight* First() const { return FFirst; }
  void SetFirst(TBoardHighlight* Value);
  // The menu bar into which the highlights add their entries.
  TMainMenu* Menu() const { return FMenu; }
  void SetMenu(TMainMenu* Value);
  bool CenterOnForm() const { return FCenterOnForm; }
  void SetCenterOnForm(bool Value) { FCenterOnForm = Value; }
  bool Scale() const { return FScale; }
  void SetScale(bool Value);
  bool Center() const { return FCenter; }
  void SetCenter(bool Value);
  bool Stretch() const { return FStretch; }
  void SetStretch(bool Value);
  bool Transparent() const { return FTransparent; }
  void SetTransparent(bool Value);
  TPicture* Picture() const { return FPicture.get(); }
  void SetPicture(const TPicture* Value) { FPicture->Assign(Value); }

  double AspectRatio() const { return FAspectRatio; }
  // Where the picture is drawn, in client coordinates.
  TRect PictureRect() const;
  bool AnnouncePaletteChange();
  bool CanAutoSize(int& NewWidth, int& NewHeight) override;
  uintptr_t GetPalette() const override;
  void WndProc(TMessage& Message) override;

  // The panel's place when it was painted for the first time, before any centring.
  int32_t LayoutLeft = 0;
  int32_t LayoutTop = 0;

 protected:
  void Paint() override;
  void Notification(TComponent* AComponent, TOperation Operation) override;

 private:
  void HandlePictureChange(TObject* Sender);
  // For a dense surface: the picture's variant drawn for that density, or the
  // picture resampled smoothly (made once per picture, place and density);
  // null when the picture is drawn as it is.
  const TGraphic* DensePicture(int PixelsPerInch, const TRect& Dest);

  std::unique_ptr<TPicture> FPicture;
  bool FStretch = false;
  bool FCenter = false;
  bool FTransparent = false;
  bool FPaintInProgress = false;
  double FAspectRatio = 1.0;
  bool FScale = true;
  TMainMenu* FMenu = nullptr;
  bool FCenterOnForm = true;
  bool FLayoutSaved = false;
  TBoardHighlight* FFirst = nullptr;
  std::unique_ptr<TBitmap> FDense;
  TRect FDenseRect;
  bool FDenseValid = false;
};
