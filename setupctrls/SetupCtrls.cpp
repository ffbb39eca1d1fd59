#include "SetupCtrls.h"

#include "TypInfo.h"

void RegisterSetupCtrls() {
  RegisterClass<TBoardImage, TCustomPanel>("TBoardImage")
      .Prop("First", &TBoardImage::First, &TBoardImage::SetFirst)
      .Prop("Menu", &TBoardImage::Menu, &TBoardImage::SetMenu)
      .Prop("CenterOnForm", &TBoardImage::CenterOnForm, &TBoardImage::SetCenterOnForm)
      .Prop("Scale", &TBoardImage::Scale, &TBoardImage::SetScale)
      .Prop("AutoSize", &TBoardImage::AutoSize, &TBoardImage::SetAutoSize)
      .Prop("Center", &TBoardImage::Center, &TBoardImage::SetCenter)
      .Object("Picture", &TBoardImage::Picture)
      .Prop("Stretch", &TBoardImage::Stretch, &TBoardImage::SetStretch)
      .Prop("Transparent", &TBoardImage::Transparent, &TBoardImage::SetTransparent);
}
