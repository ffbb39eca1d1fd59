// The card's bank of address DIP switches, drawn set for a base address: one
// switch per address bit, from bit 9 downward.
#pragma once

#include <cstdint>
#include <string>

#include "Pictogram.h"

class TBaseAddress : public TPictogram {
  VCL_CLASS(TBaseAddress)
 public:
  explicit TBaseAddress(TComponent* AOwner);
  ~TBaseAddress() override;

  TColor SwitchColor() const { return FSwitchColor; }
  void SetSwitchColor(TColor Value);
  // False: a switch is ON for a 0 bit; true: ON for a 1 bit.
  bool OnIsOne() const { return FOnIsOne; }
  void SetOnIsOne(bool Value);
  // False: the leftmost switch shows the lowest bit; true: it shows bit 9.
  bool LeftToRight() const { return FLeftToRight; }
  void SetLeftToRight(bool Value);
  // 1 to 10 switches, showing bits 9 down to 10 - N; other values are brought
  // into that range. The stored address is not re-masked.
  uint8_t NumSwitches() const { return FNumSwitches; }
  void SetNumSwitches(int Value);
  // Upper-case hexadecimal without leading zeros. A write keeps only the hex
  // digits and masks the value to the switch bits; text without any digit or
  // an unchanged masked value changes nothing. Throws EConvertError when the
  // digits do not fit 32 bits.
  const std::string& BaseAddressStr() const { return FBaseAddressStr; }
  void SetBaseAddressStr(const std::string& Value);

  // The address bits the switches show.
  int32_t AddressBits() const { return FAddressBits; }
  // Bits 9 down to 10 - NumSwitches.
  int32_t SwitchMask() const;

  // A graphic whose description reads the address and each switch's side,
  // from the lowest bit up: "Address 2A8: A3 off, A4 on, ...". A switch is on
  // when its lever is at the edge marked ON (the top).
  TAccessibleRole AccessibleRole() const override { return arGraphic; }
  std::string AccessibleName() const override { return "Address switches"; }
  std::string AccessibleDescription() const override;

 protected:
  void Paint() override;

 private:
  uint8_t FNumSwitches = 7;
  int32_t FAddressBits = 0;
  std::string FBaseAddressStr = "0";
  TColor FSwitchColor = clWhite;
  bool FOnIsOne = false;
  bool FLeftToRight = false;
};
