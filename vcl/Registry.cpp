/*
 * Describes the standard classes as tables of property names, each tied to the member functions
 * that read or set it. RegisterStandardClasses fills these tables in one run: first the helper
 * objects that controls hold, then the controls and forms from base to derived, then the menus. A
 * property is listed at the class that introduces it, and the second template argument names the
 * base that supplies the rest. TSetConv turns font styles into bits for the one set that is a
 * struct of flags.
 */
#include "Registry.h"

#include "ComCtrls.h"
#include "ExtCtrls.h"
#include "Forms.h"
#include "Menus.h"
#include "StdCtrls.h"
#include "TypInfo.h"

// TFontStyles is a struct of separate flags, so the Style property needs its own conversion to and
// from a bit mask. The specialisation has to stand before RegisterStandardClasses, where the Set
// call for Style makes use of it.
template <>
struct TSetConv<TFontStyles> {
  // The bits follow the order of the names listed for Style below: fsBold 1, fsItalic 2,
  // fsUnderline 4, fsStrikeOut 8. Bold and underlined together give 1 + 4 = 5. Change the order in
  // ToBits, FromBits and the name list together.
  static uint32_t ToBits(const TFontStyles& S) {
    return (S.Bold ? 1u : 0u) | (S.Italic ? 2u : 0u) | (S.Underline ? 4u : 0u) | (S.StrikeOut ? 8u : 0u);
  }
  // The reverse of ToBits: 5 gives bold and underline. Bits above 8 have no flag and are ignored.
  static TFontStyles FromBits(uint32_t Bits) {
    TFontStyles s;
    s.Bold = Bits & 1u;
    s.Italic = Bits & 2u;
    s.Underline = Bits & 4u;
    s.StrikeOut = Bits & 8u;
    return s;
  }
};

// A class whose base is registered here too comes after that base; keep this order when adding
// one. Names are plain strings, so a misspelt property or value still compiles.
void RegisterStandardClasses() {
  RegisterPersistent<TFont>("TFont")
      .Prop("Name", &TFont::Name, &TFont::SetName)
      .Prop("Height", &TFont::Height, &TFont::SetHeight)
      .Prop("Size", &TFont::Size, &TFont::SetSize)
      .Color("Color", &TFont::Color, &TFont::SetColor)
      .Set("Style", &TFont::Style, &TFont::SetStyle, {"fsBold", "fsItalic", "fsUnderline", "fsStrikeOut"})
      .Enum("Charset", &TFont::Charset, &TFont::SetCharset, {"ANSI_CHARSET", "DEFAULT_CHARSET"});
  // Data is given two loading functions and no getter, so this entry offers only ways to fill the
  // picture.
  RegisterPersistent<TPicture>("TPicture").Binary("Data", &TPicture::LoadFromBytes, &TPicture::LoadFromLastingBytes);
  // Controls reach this object through their Constraints entry, as they reach TFont through Font.
  RegisterPersistent<TSizeConstraints>("TSizeConstraints")
      .Prop("MinWidth", &TSizeConstraints::MinWidth, &TSizeConstraints::SetMinWidth)
      .Prop("MinHeight", &TSizeConstraints::MinHeight, &TSizeConstraints::SetMinHeight)
      .Prop("MaxWidth", &TSizeConstraints::MaxWidth, &TSizeConstraints::SetMaxWidth)
      .Prop("MaxHeight", &TSizeConstraints::MaxHeight, &TSizeConstraints::SetMaxHeight);

  // What is listed here holds for every control below, so derived classes add only their own
  // properties. Font and Constraints are given a getter and no setter: the control keeps its
  // object, and a layout sets values inside it instead of replacing it. The same goes for the
  // string lists further down.
  RegisterClass<TControl, TComponent>("TControl")
      .Prop("Left", &TControl::Left, &TControl::SetLeft)
      .Prop("Top", &TControl::Top, &TControl::SetTop)
      .Prop("Width", &TControl::Width, &TControl::SetWidth)
      .Prop("Height", &TControl::Height, &TControl::SetHeight)
      .Prop("Tag", &TControl::Tag, &TControl::SetTag)
      .Prop("Visible", &TControl::Visible, &TControl::SetVisible)
      .Prop("Enabled", &TControl::Enabled, &TControl::SetEnabled)
      .Enum("Align", &TControl::Align, &TControl::SetAlign,
            {"alNone", "alTop", "alBottom", "alLeft", "alRight", "alClient", "alCustom"})
      .Set("Anchors", &TControl::Anchors, &TControl::SetAnchors, {"akLeft", "akTop", "akRight", "akBottom"})
      .Object("Constraints", &TControl::Constraints)
      .Color("Color", &TControl::Color, &TControl::SetColor)
      .Prop("ParentColor", &TControl::ParentColor, &TControl::SetParentColor)
      .Object("Font", &TControl::Font)
      .Prop("ParentFont", &TControl::ParentFont, &TControl::SetParentFont)
      .Prop("Caption", &TControl::Caption, &TControl::SetCaption)
      .Prop("Hint", &TControl::Hint, &TControl::SetHint)
      .Prop("ShowHint", &TControl::ShowHint, &TControl::SetShowHint)
      .Prop("ParentShowHint", &TControl::ParentShowHint, &TControl::SetParentShowHint)
      .Event("OnClick", &TControl::OnClick, &TControl::SetOnClick)
      .Event("OnDblClick", &TControl::OnDblClick, &TControl::SetOnDblClick)
      .Event("OnMouseDown", &TControl::OnMouseDown, &TControl::SetOnMouseDown)
      .Event("OnMouseMove", &TControl::OnMouseMove, &TControl::SetOnMouseMove)
      .Event("OnMouseUp", &TControl::OnMouseUp, &TControl::SetOnMouseUp)
      .Event("OnResize", &TControl::OnResize, &TControl::SetOnResize);
  // Has no properties of its own, but stands between TControl and TLabel in the chain of bases.
  RegisterClass<TGraphicControl, TControl>("TGraphicControl");
  // TabOrder is read through StoredTabOrder but set through the ordinary SetTabOrder; keep that
  // pairing when editing the entry.
  RegisterClass<TWinControl, TControl>("TWinControl")
      .Prop("TabOrder", &TWinControl::StoredTabOrder, &TWinControl::SetTabOrder)
      .Prop("TabStop", &TWinControl::TabStop, &TWinControl::SetTabStop)
      .Event("OnEnter", &TWinControl::OnEnter, &TWinControl::SetOnEnter)
      .Event("OnExit", &TWinControl::OnExit, &TWinControl::SetOnExit)
      .Event("OnKeyPress", &TWinControl::OnKeyPress, &TWinControl::SetOnKeyPress);
  // Adds no properties; panels and forms both build on it.
  RegisterClass<TCustomControl, TWinControl>("TCustomControl");
  // Both bevels take the same four names in the same order, so a new bevel style has to go into
  // both lists. Everything is listed at this level, which leaves TPanel below with nothing to add.
  RegisterClass<TCustomPanel, TCustomControl>("TCustomPanel")
      .Enum("BevelOuter", &TCustomPanel::BevelOuter, &TCustomPanel::SetBevelOuter,
            {"bvNone", "bvLowered", "bvRaised", "bvSpace"})
      .Enum("BevelInner", &TCustomPanel::BevelInner, &TCustomPanel::SetBevelInner,
            {"bvNone", "bvLowered", "bvRaised", "bvSpace"})
      .Prop("BevelWidth", &TCustomPanel::BevelWidth, &TCustomPanel::SetBevelWidth)
      .Prop("BorderWidth", &TCustomPanel::BorderWidth, &TCustomPanel::SetBorderWidth)
      .Enum("BorderStyle", &TCustomPanel::BorderStyle, &TCustomPanel::SetBorderStyle, {"bsNone", "bsSingle"})
      .Prop("FullRepaint", &TCustomPanel::FullRepaint, &TCustomPanel::SetFullRepaint);
  RegisterClass<TPanel, TCustomPanel>("TPanel");
  // Caption, Color and Font come from TControl. The order of Alignment, AutoSize and Caption in a
  // layout does not affect the label's size, because it holds back fitting its bounds while
  // loading and does so in Loaded.
  RegisterClass<TLabel, TGraphicControl>("TLabel")
      .Enum("Alignment", &TLabel::Alignment, &TLabel::SetAlignment, {"taLeftJustify", "taRightJustify", "taCenter"})
      .Prop("AutoSize", &TLabel::AutoSize, &TLabel::SetAutoSize)
      .Prop("Transparent", &TLabel::Transparent, &TLabel::SetTransparent);
  // Without a window, Text reads the inherited Caption, so both names lead to the same string.
  RegisterClass<TEdit, TWinControl>("TEdit")
      .Prop("Text", &TEdit::Text, &TEdit::SetText)
      .Prop("ReadOnly", &TEdit::ReadOnly, &TEdit::SetReadOnly)
      .Event("OnChange", &TEdit::OnChange, &TEdit::SetOnChange);
  // ItemIndex is checked against the number of items when it is set, so Items has to be filled
  // first. With an empty list, an ItemIndex of 2 ends up as -1.
  RegisterClass<TComboBox, TWinControl>("TComboBox")
      .Strings("Items", &TComboBox::Items)
      .Prop("ItemIndex", &TComboBox::ItemIndex, &TComboBox::SetItemIndex)
      .Prop("ItemHeight", &TComboBox::ItemHeight, &TComboBox::SetItemHeight)
      .Prop("Text", &TComboBox::Text, &TComboBox::SetText)
      .Event("OnChange", &TComboBox::OnChange, &TComboBox::SetOnChange);
  // Lines has only a getter: strings put into the list reach the memo through the list's change
  // event, which ends in LinesChanged.
  RegisterClass<TMemo, TWinControl>("TMemo")
      .Strings("Lines", &TMemo::Lines)
      .Prop("ReadOnly", &TMemo::ReadOnly, &TMemo::SetReadOnly)
      .Enum("ScrollBars", &TMemo::ScrollBars, &TMemo::SetScrollBars, {"ssNone", "ssHorizontal", "ssVertical", "ssBoth"})
      .Prop("WordWrap", &TMemo::WordWrap, &TMemo::SetWordWrap)
      .Prop("WantReturns", &TMemo::WantReturns, &TMemo::SetWantReturns)
      .Event("OnChange", &TMemo::OnChange, &TMemo::SetOnChange);
  // The scroll bar names repeat those of TMemo in the same order; change both lists together.
  RegisterClass<TRichEdit, TWinControl>("TRichEdit")
      .Strings("Lines", &TRichEdit::Lines)
      .Prop("PlainText", &TRichEdit::PlainText, &TRichEdit::SetPlainText)
      .Prop("ReadOnly", &TRichEdit::ReadOnly, &TRichEdit::SetReadOnly)
      .Enum("ScrollBars", &TRichEdit::ScrollBars, &TRichEdit::SetScrollBars,
            {"ssNone", "ssHorizontal", "ssVertical", "ssBoth"})
      .Prop("WordWrap", &TRichEdit::WordWrap, &TRichEdit::SetWordWrap);
  RegisterClass<TStatusBar, TWinControl>("TStatusBar")
      .Prop("SimplePanel", &TStatusBar::SimplePanel, &TStatusBar::SetSimplePanel)
      .Prop("SimpleText", &TStatusBar::SimpleText, &TStatusBar::SetSimpleText);
  // The button's text and click event are TControl's Caption and OnClick.
  RegisterClass<TButton, TWinControl>("TButton")
      .Prop("Default", &TButton::Default, &TButton::SetDefault)
      .Prop("Cancel", &TButton::Cancel, &TButton::SetCancel);

  // BorderStyle shares its name with the panel's property but has its own six values. The two
  // never meet in one class, as forms derive from TCustomControl and not from TCustomPanel. The
  // "fs" names of FormStyle are likewise separate from the font styles.
  RegisterClass<TCustomForm, TCustomControl>("TCustomForm")
      .Enum("BorderStyle", &TCustomForm::BorderStyle, &TCustomForm::SetBorderStyle,
            {"bsNone", "bsSingle", "bsSizeable", "bsDialog", "bsToolWindow", "bsSizeToolWin"})
      .Enum("FormStyle", &TCustomForm::FormStyle, &TCustomForm::SetFormStyle,
            {"fsNormal", "fsMDIChild", "fsMDIForm", "fsStayOnTop"})
      .Enum("Position", &TCustomForm::Position, &TCustomForm::SetPosition,
            {"poDesigned", "poDefault", "poDefaultPosOnly", "poDefaultSizeOnly", "poScreenCenter", "poDesktopCenter",
             "poMainFormCenter", "poOwnerFormCenter"})
      .Enum("WindowState", &TCustomForm::WindowState, &TCustomForm::SetWindowState,
            {"wsNormal", "wsMinimized", "wsMaximized"})
      .Prop("Menu", &TCustomForm::Menu, &TCustomForm::SetMenu)
      .Prop("AutoScroll", &TCustomForm::AutoScroll, &TCustomForm::SetAutoScroll)
      .Prop("PixelsPerInch", &TCustomForm::PixelsPerInch, &TCustomForm::SetPixelsPerInch)
      .Prop("TextHeight", &TCustomForm::TextHeight, &TCustomForm::SetTextHeight)
      .Prop("OldCreateOrder", &TCustomForm::OldCreateOrder, &TCustomForm::SetOldCreateOrder)
      .Event("OnActivate", &TCustomForm::OnActivate, &TCustomForm::SetOnActivate)
      .Event("OnDeactivate", &TCustomForm::OnDeactivate, &TCustomForm::SetOnDeactivate)
      .Event("OnClose", &TCustomForm::OnClose, &TCustomForm::SetOnClose)
      .Event("OnShow", &TCustomForm::OnShow, &TCustomForm::SetOnShow)
      .Event("OnHide", &TCustomForm::OnHide, &TCustomForm::SetOnHide);
  RegisterClass<TForm, TCustomForm>("TForm");

  // An item's place in the menu tree is not among its properties; the class takes its parent
  // through SetParentComponent.
  RegisterClass<TMenuItem, TComponent>("TMenuItem")
      .Prop("Caption", &TMenuItem::Caption, &TMenuItem::SetCaption)
      .Prop("Checked", &TMenuItem::Checked, &TMenuItem::SetChecked)
      .Prop("Enabled", &TMenuItem::Enabled, &TMenuItem::SetEnabled)
      .Prop("Visible", &TMenuItem::Visible, &TMenuItem::SetVisible)
      .Event("OnClick", &TMenuItem::OnClick, &TMenuItem::SetOnClick);
  // A menu is a component and not a control, so its Left and Top are the design position kept by
  // TComponent, not bounds on the screen.
  RegisterClass<TMenu, TComponent>("TMenu")
      .Prop("Left", &TComponent::DesignLeft, &TComponent::SetDesignLeft)
      .Prop("Top", &TComponent::DesignTop, &TComponent::SetDesignTop);
  RegisterClass<TMainMenu, TMenu>("TMainMenu");
}
