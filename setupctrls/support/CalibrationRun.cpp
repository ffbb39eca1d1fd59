// The supporter's calibration run: a pass over the card's channels at every
// tick of its timer while a run is active.
#include "SetupSupporter.h"

void TSetupSupporter::SetCalibrating(bool Value) {
  if (Value == FCalibrating) return;
  FCalibrating = Value;
  // A new run may report its first failure again, even if the last run had already reported one.
  if (Value) FFailureReported = false;
  try {
    RearmTimer();
  } catch (...) {
    // Without a timer there is no run.
    FCalibrating = false;
    throw;
  }
}

void TSetupSupporter::StopCalibration() {
  // Done before the flag is tested, so the buttons are reset even when the run has already ended.
  if (FChangeButtons)
    for (const TCalibEntry& e : FCalibControls)
      if (e.RunButton && *e.RunButton) {
        (*e.RunButton)->SetOnClick(FOnStartButtonClick);
        (*e.RunButton)->SetCaption("Start");
      }
  SetCalibrating(false);
}

void TSetupSupporter::ShowChannel(uint8_t Channel, const std::string& Text) {
  const std::string line = "Channel " + std::to_string(Channel) + "\t" + Text;
  for (const TCalibEntry& e : FCalibControls)
    if (e.ChannelList && *e.ChannelList) (*e.ChannelList)->Lines()->Put(Channel, line);
}

void TSetupSupporter::CalibrationPass() {
  // Event handlers and message boxes can free the supporter, so this is tested after each of them
  // before a member is touched.
  auto alive = WeakRef();
  if (FOnBeginCalib) FOnBeginCalib(this);
  if (alive.expired()) return;
  if (!FOnGetCalibString) {
    // Stops the timer before the box waits for an answer; StopCalibration afterwards only has the
    // buttons left to reset.
    SetCalibrating(false);
    Application->MessageBox("Error: calibration begun, but OnGetCalibString isn't assigned.",
                            "OnGetCalibString Not Assigned", MB_OK | MB_ICONWARNING | MB_TOPMOST | MB_SETFOREGROUND);
    if (!alive.expired()) StopCalibration();
    return;
  }
  for (const TCalibEntry& e : FCalibControls)
    if (e.RunHidden && *e.RunHidden) (*e.RunHidden)->Hide();
  // One flag goes by reference through all channels, so a single usable reading can clear it. With
  // zero channels it stays true and the pass counts as a total failure.
  bool itsAllBad = true;
  for (int channel = 0; channel < FChannels; ++channel) {
    const std::string text = FOnGetCalibString(this, static_cast<uint8_t>(channel), itsAllBad);
    if (alive.expired()) return;
    ShowChannel(static_cast<uint8_t>(channel), text);
  }
  if (!itsAllBad) {
    FFailureReported = false;
    return;
  }
  SetCalibrating(false);
  const int answer = Application->MessageBox(
      "Total A/D failure. The card may not be installed, or it may be installed at a different base address.",
      "Total A/D failure", MB_RETRYCANCEL | MB_DEFBUTTON2 | MB_ICONWARNING | MB_TOPMOST | MB_SETFOREGROUND);
  if (alive.expired()) return;
  // Retry starts a fresh run, whose first pass waits one timer period; any other answer also
  // resets the buttons.
  if (answer == IDRETRY)
    SetCalibrating(true);
  else
    StopCalibration();
}
