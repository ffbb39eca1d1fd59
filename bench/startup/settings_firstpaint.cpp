// The program exactly as a user starts it, except that it ends as soon as its
// main window has painted completely for the first time: what the start-up
// benchmark times.
#include <unistd.h>

#include "Forms.h"
#include "Program.h"

int main() {
  Application->SetOnFirstPaint(TNotifyEvent(Application, [](TObject* Sender) {
    if (Sender != Application->MainForm()) return;
    // The timer listens on descriptor 3; the orderly end that follows is not timed.
    (void)!write(3, "P", 1);
    Application->Terminate();
  }));
  return RunSettings();
}
