#include "Program.h"

#include "WindowSystem.h"
#include "template.h"

void StartSettings(std::unique_ptr<TWindowSystem> System) {
  StartApplication(std::move(System));
  RegisterSetupCtrls();
  TMainForm::Register();
  RegisterSettingsResources();
}

int RunMainWindow() {
  int code = 1;
  try {
    Application->CreateForm(MainForm);
    code = Application->Run();
  } catch (const std::exception& e) {
    // A main window that cannot be built is reported; there is nothing to run.
    Application->ShowException(e);
  }
  DoneApplication();
  return code;
}
