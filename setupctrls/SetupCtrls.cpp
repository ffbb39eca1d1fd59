/*
 * Builds a table that ties property names, as a stored layout spells them, to the getters and
 * setters of the setup controls. Each chain names a class, its base and then its own properties,
 * so a value read from a layout goes through the same setter that code would call. The quoted
 * names are the stored format: a C++ member can be renamed freely, but changing a string cuts off
 * layouts that use it.
 */
#include "SetupCtrls.h"

#include "TypInfo.h"

// Call this before reading a layout that holds any of these classes.
void RegisterSetupCtrls() {
  // Picture has a getter but no setter, so loading fills the object the control already has.
  // Circles on the board take Menu at their first paint, so a later change does not reach those
  // already painted.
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
  // Circles on one board with equal Title and HighlightType act as a group. The RadioPanel setter
  // compares both with the siblings and refuses a panel held by a circle that differs in either.
  RegisterClass<TBoardHighlight, TGraphicControl>("TBoardHighlight")
      .Prop("CreatePopup", &TBoardHighlight::CreatePopup, &TBoardHighlight::SetCreatePopup)
      .Enum("HighlightType", &TBoardHighlight::HighlightType, &TBoardHighlight::SetHighlightType,
            {"htOptions", "htSettings", "htCalibration"})
      .Prop("RadioPanel", &TBoardHighlight::RadioPanel, &TBoardHighlight::SetRadioPanel)
      .Prop("Title", &TBoardHighlight::Title, &TBoardHighlight::SetTitle);
  // Several of these values take effect when a circle builds its popup: FinalAnchors is applied
  // once the panel has moved there, and MemoHeight adds to the height, so a panel 100 high with a
  // memo of 58 gives 100 + 58 + 51 = 209.
  RegisterClass<TRadioPanel, TCustomPanel>("TRadioPanel")
      .Prop("RadioEnabled", &TRadioPanel::RadioEnabled, &TRadioPanel::SetRadioEnabled)
      .Strings("Lines", &TRadioPanel::Lines)
      .Prop("MemoHeight", &TRadioPanel::MemoHeight, &TRadioPanel::SetMemoHeight)
      .Set("FinalAnchors", &TRadioPanel::FinalAnchors, &TRadioPanel::SetFinalAnchors,
           {"akLeft", "akTop", "akRight", "akBottom"})
      .Event("OnRadioChange", &TRadioPanel::OnRadioChange, &TRadioPanel::SetOnRadioChange)
      .Event("OnActivate", &TRadioPanel::OnActivate, &TRadioPanel::SetOnActivate)
      .Event("OnDeactivate", &TRadioPanel::OnDeactivate, &TRadioPanel::SetOnDeactivate);

  // Enum names carry no numbers, so their order must follow the enumerators.
  const std::initializer_list<const char*> orientations = {"otUp", "otDown", "otLeft", "otRight"};
  // Registered ahead of the two classes below that name it as their base; neither lists
  // Orientation itself.
  RegisterClass<TPictogram, TGraphicControl>("TPictogram")
      .Enum("Orientation", &TPictogram::Orientation, &TPictogram::SetOrientation, orientations);
  RegisterClass<TTwoJumper, TPictogram>("TTwoJumper")
      .Prop("Closed", &TTwoJumper::Closed, &TTwoJumper::SetClosed)
      .Color("BaseColor", &TTwoJumper::BaseColor, &TTwoJumper::SetBaseColor)
      .Color("PinColor", &TTwoJumper::PinColor, &TTwoJumper::SetPinColor)
      .Color("JumperColor", &TTwoJumper::JumperColor, &TTwoJumper::SetJumperColor)
      .Enum("BorderStyle", &TTwoJumper::BorderStyle, &TTwoJumper::SetBorderStyle, {"bsNone", "bsSingle"});
  // OnIsOne is a plain property, not an event, despite its prefix.
  RegisterClass<TBaseAddress, TPictogram>("TBaseAddress")
      .Color("SwitchColor", &TBaseAddress::SwitchColor, &TBaseAddress::SetSwitchColor)
      .Prop("OnIsOne", &TBaseAddress::OnIsOne, &TBaseAddress::SetOnIsOne)
      .Prop("LeftToRight", &TBaseAddress::LeftToRight, &TBaseAddress::SetLeftToRight)
      .Prop("NumSwitches", &TBaseAddress::NumSwitches, &TBaseAddress::SetNumSwitches)
      .Prop("BaseAddressStr", &TBaseAddress::BaseAddressStr, &TBaseAddress::SetBaseAddressStr);

  // Left and Top map to the design position kept by TComponent, since this class is not a control
  // with bounds.
  RegisterClass<TSetupSupporter, TComponent>("TSetupSupporter")
      .Prop("Left", &TComponent::DesignLeft, &TComponent::SetDesignLeft)
      .Prop("Top", &TComponent::DesignTop, &TComponent::SetDesignTop)
      .Prop("CompanyName", &TSetupSupporter::CompanyName, &TSetupSupporter::SetCompanyName)
      .Prop("CardNameA", &TSetupSupporter::CardNameA, &TSetupSupporter::SetCardNameA)
      .Prop("CardNameB", &TSetupSupporter::CardNameB, &TSetupSupporter::SetCardNameB)
      .Prop("UseCardNameB", &TSetupSupporter::UseCardNameB, &TSetupSupporter::SetUseCardNameB)
      .Prop("CallHow", &TSetupSupporter::CallHow, &TSetupSupporter::SetCallHow)
      .Prop("MultiPort", &TSetupSupporter::MultiPort, &TSetupSupporter::SetMultiPort)
      .Prop("Channels", &TSetupSupporter::Channels, &TSetupSupporter::SetChannels)
      .Prop("ChangeButtons", &TSetupSupporter::ChangeButtons, &TSetupSupporter::SetChangeButtons)
      .Prop("bSeries", &TSetupSupporter::bSeries, &TSetupSupporter::SetbSeries)
      .Event("OnBeginCalib", &TSetupSupporter::OnBeginCalib, &TSetupSupporter::SetOnBeginCalib)
      .Event("OnGetCardString", &TSetupSupporter::OnGetCardString, &TSetupSupporter::SetOnGetCardString)
      .Event("OnGetCalibString", &TSetupSupporter::OnGetCalibString, &TSetupSupporter::SetOnGetCalibString)
      .Event("OnStopButtonClick", &TSetupSupporter::OnStopButtonClick, &TSetupSupporter::SetOnStopButtonClick)
      .Event("OnStartButtonClick", &TSetupSupporter::OnStartButtonClick, &TSetupSupporter::SetOnStartButtonClick);
}
