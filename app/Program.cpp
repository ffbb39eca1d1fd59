#include "Program.h"

#include "Registry.h"
#include "qt/QtWindowSystem.h"
#include "template.h"

int RunSettings() {
  // The name of the desktop entry the package installs.
  SetDesktopFileName("com.orvan.QSX44Settings");
  SetWindowSystem(CreateQtWindowSystem());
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
