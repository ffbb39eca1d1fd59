/*
 * Shows a picture on a panel and draws it in Paint, sharp on dense displays too. Changes to the
 * picture or to the display options run through HandlePictureChange, which drops the cached dense
 * bitmap, recomputes ratio, size and opacity, and asks for a repaint. Paint then takes its
 * rectangle from PictureRect and its bitmap from DensePicture, which refills the cache when
 * needed. The first highlight and the menu are only referenced, and Notification forgets them when
 * they go. A tour message is turned into pointer events and a click on the first highlight.
 */
#include "BoardImage.h"

#include <cmath>

#include "BoardHighlight.h"
#include "Forms.h"

TBoardImage::TBoardImage(TComponent* AOwner) : TCustomPanel(AOwner), FPicture(std::make_unique<TPicture>()) {
  FPicture->OnChange = TNotifyEvent(this, &TBoardImage::HandlePictureChange);
  SetHeight(105);
  SetWidth(105);
  FAspectRatio = 1.0;
  SetAutoSize(true);
  FScale = true;
  FMenu = nullptr;
  FCenterOnForm = true;
  FLayoutSaved = false;
}

TBoardImage::~TBoardImage() {
  // Unhooked first, so that nothing the picture does while it is destroyed can call back into this
  // half-destroyed panel.
  FPicture->OnChange.Clear();
  FPicture.reset();
}

// Value is not owned. The free notification makes Notification run when it is destroyed, so FFirst
// never dangles; the old highlight is released from it before the pointer is replaced.
void TBoardImage::SetFirst(TBoardHighlight* Value) {
  if (FFirst) FFirst->RemoveFreeNotification(this);
  FFirst = Value;
  if (FFirst) FFirst->FreeNotification(this);
}

void TBoardImage::SetMenu(TMainMenu* Value) {
  if (FMenu) FMenu->RemoveFreeNotification(this);
  FMenu = Value;
  if (FMenu) FMenu->FreeNotification(this);
}

void TBoardImage::Notification(TComponent* AComponent, TOperation Operation) {
  TCustomPanel::Notification(AComponent, Operation);
  if (Operation != TOperation::opRemove) return;
  if (AComponent == FFirst) FFirst = nullptr;
  if (AComponent == FMenu) FMenu = nullptr;
}

void TBoardImage::SetScale(bool Value) {
  if (Value == FScale) return;
  FScale = Value;
  HandlePictureChange(this);
}

void TBoardImage::SetCenter(bool Value) {
  if (Value == FCenter) return;
  FCenter = Value;
  HandlePictureChange(this);
}

// An unchanged value returns early; a real change reuses the picture handler because stretching
// affects both the drawn rectangle and the csOpaque decision.
void TBoardImage::SetStretch(bool Value) {
  if (Value == FStretch) return;
  FStretch = Value;
  HandlePictureChange(this);
}

void TBoardImage::SetTransparent(bool Value) {
  if (Value == FTransparent) return;
  FTransparent = Value;
  HandlePictureChange(this);
}

// Stretch wins over centring. A picture larger than the panel gets a negative origin and is
// cropped evenly: 205 wide in a 105 wide panel starts at (105 - 205) / 2 = -50.
TRect TBoardImage::PictureRect() const {
  if (FStretch) return ClientRect();
  const int pw = FPicture->Width(), ph = FPicture->Height();
  if (FCenter) {
    const int left = (Width() - pw) / 2, top = (Height() - ph) / 2;
    return Rect(left, top, left + pw, top + ph);
  }
  return Rect(0, 0, pw, ph);
}

void TBoardImage::HandlePictureChange(TObject*) {
  FDenseValid = false;
  const int pw = FPicture->Width(), ph = FPicture->Height();
  if (pw > 0 && ph > 0) {
    const double ratio = static_cast<double>(ph) / static_cast<double>(pw);
    // Height over width, so 400 by 300 gives 0.75. An empty picture keeps the previous ratio.
    FAspectRatio = std::isfinite(ratio) ? ratio : 1.0;
  }
  // Resizing comes before the opacity test below, which compares the picture with the panel's new
  // size.
  if (AutoSize() && pw > 0 && ph > 0) SetBounds(Left(), Top(), pw, ph);
  TControlStyle style = ControlStyle();
  if (TGraphic* g = FPicture->Graphic()) {
    if (!g->IsMetafile() && !g->IsIcon()) g->SetTransparent(FTransparent);
    // Nothing shows through a picture that covers the whole panel: the face
    // need not be cleared first.
    const bool covers = FStretch || (g->Width() >= Width() && g->Height() >= Height());
    if (!g->Transparent() && covers)
      style |= csOpaque;
    else
      style &= ~csOpaque;
    SetControlStyle(style);
    if (AnnouncePaletteChange() && FPaintInProgress) Repaint();
  } else {
    SetControlStyle(style & ~csOpaque);
  }
  // A change raised while Paint is drawing must not invalidate, or each paint could request the
  // next.
  if (!FPaintInProgress) Invalidate();
}

bool TBoardImage::AnnouncePaletteChange() {
  TGraphic* g = FPicture->Graphic();
  if (!Visible() || IsLoading() || !g || !g->PaletteModified()) return false;
  if (g->Palette() == 0) {
    g->SetPaletteModified(false);
    return false;
  }
  // A palette only matters on a display that works with palettes, which the
  // toolkit never offers; the form is told anyway so that it can realise it.
  TCustomForm* form = GetParentForm(this);
  // The modified flag stays set here, so a later call can still announce the palette once the form
  // is active and has a handle.
  if (!form || !form->Active() || !form->HandleAllocated()) return false;
  form->Perform(WM_QUERYNEWPALETTE, 0, 0);
  g->SetPaletteModified(false);
  return true;
}

bool TBoardImage::CanAutoSize(int& NewWidth, int& NewHeight) {
  const TAlign a = Align();
  // Only the dimensions that the alignment leaves free follow the picture: alTop adjusts the
  // height alone, and alClient neither.
  if (a == alNone || a == alLeft || a == alRight) NewWidth = FPicture->Width();
  if (a == alNone || a == alTop || a == alBottom) NewHeight = FPicture->Height();
  return true;
}

uintptr_t TBoardImage::GetPalette() const {
  TGraphic* g = FPicture->Graphic();
  return g ? g->Palette() : 0;
}

void TBoardImage::Paint() {
  // Must run before the centring below moves the panel; the flag keeps later paints from
  // overwriting the first place.
  if (!FLayoutSaved) {
    LayoutLeft = Left();
    LayoutTop = Top();
    FLayoutSaved = true;
  }
  if (FCenterOnForm && Parent()) {
    SetLeft((Parent()->Width() - Width()) / 2);
    SetTop((Parent()->Height() - Height()) / 2);
  }
  // The earlier value is put back, also on an exception, so a nested paint does not clear the flag
  // for the outer one.
  const bool saved = FPaintInProgress;
  FPaintInProgress = true;
  try {
    if (TGraphic* g = FPicture->Graphic()) {
      const TRect dest = PictureRect();
      const TGraphic* dense = DensePicture(Canvas()->PixelsPerInch(), dest);
      Canvas()->StretchDraw(dest, dense ? dense : g);
    }
  } catch (...) {
    FPaintInProgress = saved;
    throw;
  }
  FPaintInProgress = saved;
}

const TGraphic* TBoardImage::DensePicture(int PixelsPerInch, const TRect& Dest) {
  const auto* photo = dynamic_cast<const TBitmap*>(FPicture->Graphic());
  // A see-through picture keeps its key colour exact: it is enlarged pixel by pixel.
  if (PixelsPerInch <= 96 || !photo || photo->Empty() || photo->Transparent() ||
      photo->PixelsPerInch() >= PixelsPerInch || Dest.IsEmpty())
    return nullptr;
  // The picture drawn for this density, where it is drawn at its own size.
  const bool ownSize = Dest.Width() == photo->Width() && Dest.Height() == photo->Height();
  // At any other size the variant would have to be scaled anyway, so stretched pictures go on to
  // the cache.
  if (ownSize)
    if (const TBitmap* made = FPicture->DenseVariant(PixelsPerInch)) return made;
  // Only size and density are compared, since moving the rectangle leaves the pixels the same. The
  // result belongs to FDense, and a later call may redraw it.
  if (FDenseValid && FDense->PixelsPerInch() == PixelsPerInch && FDenseRect.Width() == Dest.Width() &&
      FDenseRect.Height() == Dest.Height())
    return FDense.get();
  // Otherwise resampled smoothly, from the least dense variant that is denser still where there is one.
  const TBitmap* source = photo;
  int best = 0;
  // For 130 pixels per inch and variants 120, 144 and 192, 120 is too coarse and 144 beats 192. If
  // none qualifies, best stays 0 and the picture itself is resampled.
  for (int v : FPicture->DenseVariants())
    if (v > PixelsPerInch && (best == 0 || v < best) && FPicture->DenseVariant(v)) best = v;
  if (best) source = FPicture->DenseVariant(best);
  if (!FDense) FDense = std::make_unique<TBitmap>();
  FDense->SetPixelsPerInch(PixelsPerInch);
  FDense->SetSize(Dest.Width(), Dest.Height());
  SmoothStretch(*source, *FDense);
  FDenseRect = Dest;
  FDenseValid = true;
  return FDense.get();
}

void TBoardImage::WndProc(TMessage& Message) {
  if (Message.Msg == WM_STARTTOUR) {
    if (TBoardHighlight* first = FFirst) {
      // As if the pointer had entered First, clicked it and left it.
      auto alive = first->WeakRef();
      first->Perform(CM_MOUSEENTER, Message.WParam, Message.LParam);
      if (!alive.expired()) first->Click();
      if (!alive.expired()) first->Perform(CM_MOUSELEAVE, Message.WParam, Message.LParam);
    }
    return;
  }
  TCustomPanel::WndProc(Message);
}
