// The main window on the test window system: built from its stored layout,
// shown, and the help window that opens at start put away, so that a test
// starts with the card on the screen and the clock under its control.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Forms.h"
#include "PopupForm.h"
#include "TestWindowSystem.h"
#include "template.h"

inline TTestWindowSystem& Tws() { return static_cast<TTestWindowSystem&>(WindowSystem()); }

class CoreMain : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    RegisterSetupCtrls();
    TMainForm::Register();
  }
  // The window manager the test runs under, set before the first window shows.
  virtual void ChooseManager(TTestWindowSystem::TManager&) {}
  // After the main window is up, before the help window opens.
  virtual void BeforeHelp() {}
  void SetUp() override {
    ChooseManager(Tws().Manager());
    Tws().JumpPointer({1279, 1023});
    RegisterSettingsResources();
    Form = new TMainForm(Application);
    Application->SetMainForm(Form);
    MainForm = Form;
    Form->Show();
    Tws().Settle();
    BeforeHelp();
    // The help window comes at the supporter's first tick after the activation.
    for (int i = 0; i < 100 && !Help(); ++i) Tws().Advance(10);
    ASSERT_NE(Help(), nullptr) << "the help window did not open at start";
  }
  void TearDown() override {
    delete Form;
    MainForm = nullptr;
    Application->SetMainForm(nullptr);
    Tws().Settle();
  }
  THelpForm* Help() const {
    THelpForm* help = Form->SetSup->HelpForm();
    return help && help->Visible() ? help : nullptr;
  }
  void PutAwayHelp() {
    if (THelpForm* help = Help()) help->Hide();
    Tws().Settle();
  }
  // The popup of a highlight's group, or null while none is built.
  static TPopupForm* PopupOf(TBoardHighlight* H) {
    TWinControl* board = H->Parent();
    for (int i = 0; board && i < board->ControlCount(); ++i)
      if (auto* h = dynamic_cast<TBoardHighlight*>(board->Controls(i)); h && h->Title() == H->Title() && h->Popup())
        return h->Popup();
    return nullptr;
  }
  static bool PopupShown(TBoardHighlight* H) {
    TPopupForm* p = PopupOf(H);
    return p && p->Visible() && Tws().Shown(p);
  }
  // A point of the bare board beside a highlight, clear of every circle.
  TPoint BoardBeside(TBoardHighlight* H, int DX) const {
    return TTestWindowSystem::At(H->Parent(), H->Left() + H->Width() / 2 + DX, H->Top() + H->Height() / 2);
  }
  // A menu entry by its path of captions without their "&" marks.
  TMenuItem* Entry(const std::vector<std::string>& Path) const {
    TMenuItem* item = Form->MainMenu1->Items();
    for (const std::string& caption : Path) {
      TMenuItem* found = nullptr;
      for (int i = 0; item && i < item->Count() && !found; ++i) {
        std::string plain;
        for (char c : item->Items(i)->Caption())
          if (c != '&') plain += c;
        if (plain == caption) found = item->Items(i);
      }
      item = found;
    }
    return item;
  }
  TMainForm* Form = nullptr;
};
