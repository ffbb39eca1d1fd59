// The program exactly as a user starts it, except that it ends as soon as its
// main window has painted completely for the first time and the benchmark has
// looked at the screen: what the start-up benchmark times.
#include <unistd.h>

#include "Descriptors.h"
#include "Forms.h"
#include "Start.h"

int main() {
  if (!HasBenchmarkPipes("settings_firstpaint")) return 2;
  Application->SetOnFirstPaint(TNotifyEvent(Application, [](TObject* Sender) {
    if (Sender != Application->MainForm()) return;
    // The timer listens on descriptor 3 and takes a last look at the screen
    // before it closes descriptor 4; the orderly end that follows is not timed.
    (void)!write(3, "P", 1);
    char done = 0;
    (void)!read(4, &done, 1);
    Application->Terminate();
  }));
  return RunSettingsOnQt();
}
