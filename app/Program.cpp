#include "Program.h"

#include "Registry.h"
#include "qt/QtWindowSystem.h"
#include "template.h"

extern "C" {
extern const uint32_t settings_window_icon_begin[];
extern const uint32_t settings_window_icon_end[];
}

int RunSettings() {
  // The name of the desktop entry the package installs, whose StartupWMClass
  // it is too, and the card's icon for the windows.
  SetDesktopFileName("com.orvan.QSX44Settings");
  SetWindowIcon(settings_window_icon_begin, static_cast<size_t>(settings_window_icon_end - settings_window_icon_begin));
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
