// The main window from its stored layout, shown with the pointer off the
// card, so that nothing opens by the pointer; the help window comes by
// itself (see HelpWindow.h). Each test gets a window of its own.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "Forms.h"
#include "HelpWindow.h"
#include "InputSim.h"
#include "template.h"

class MainWindowTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    RegisterSetupCtrls();
    TMainForm::Register();
    RegisterSettingsResources();
  }
  void SetUp() override {
    Form = new TMainForm(Application);
    Application->SetMainForm(Form);
    MainForm = Form;
    sim::MoveTo(Form, 0, 0);
    Form->Show();
  }
  void TearDown() override {
    Application->SetMessageBoxResponder(nullptr);
    Application->SetMainForm(nullptr);
    MainForm = nullptr;
    delete Form;
    sim::Process();
  }
  // From here on every message box is answered at once, its text kept in
  // Reports: a test that expects none shows what came.
  void RecordReports() {
    Application->SetMessageBoxResponder([this](const std::string& Text, const std::string&, uint32_t) {
      Reports.push_back(Text);
      return 1;
    });
  }

  TMainForm* Form = nullptr;
  std::vector<std::string> Reports;
};
