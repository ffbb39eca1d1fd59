#include "Program.h"

#include "Registry.h"
#include "WindowSystem.h"
#include "template.h"

int RunSettings(std::unique_ptr<TWindowSystem> System) {
  SetWindowSystem(std::move(System));
  Application->Initialize();
  RegisterStandardClasses();
  RegisterSetupCtrls();
  TMainForm::Register();
  RegisterSettingsResources();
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
