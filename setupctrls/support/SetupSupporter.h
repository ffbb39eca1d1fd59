// The product's framing: the title line across the main window, the help and
// technical-support windows, the installed-cards window, and timed
// calibration runs for hosts that bind the events for them.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "ComCtrls.h"
#include "Forms.h"
#include "HelpForm.h"
#include "PCIForm.h"
#include "StdCtrls.h"
#include "TechForm.h"
#include "Windows.h"

// The text for one installed card, or "" for none.
using TPCIEvent = TEvent<std::string(TObject* Sender, int32_t CardIndex)>;
// The text for one channel of a calibration pass; a usable reading clears ItsAllBad.
using TCalibEvent = TEvent<std::string(TObject* Sender, uint8_t Channel, bool& ItsAllBad)>;

// One view that shows a calibration run, through the variables that hold its
// controls: they are read at each use, so a view may come and go. A variable
// that holds no control is passed over.
struct TCalibEntry {
  TMemo** ChannelList = nullptr;   // line n shows channel n; the lines must exist
  TButton** RunButton = nullptr;   // the view's Start/Stop button
  TControl** RunHidden = nullptr;  // hidden at the start of every pass
  int32_t Data = 0;                // the host's own; the supporter never reads it
};

class TSetupSupporter : public TComponent {
  VCL_CLASS(TSetupSupporter)
 public:
  explicit TSetupSupporter(TComponent* AOwner);
  ~TSetupSupporter() override;

  const std::string& CompanyName() const { return FCompanyName; }
  void SetCompanyName(const std::string& Value) { FCompanyName = Value; }
  const std::string& CardNameA() const { return FCardNameA; }
  void SetCardNameA(const std::string& Value) { FCardNameA = Value; }
  const std::string& CardNameB() const { return FCardNameB; }
  void SetCardNameB(const std::string& Value) { FCardNameB = Value; }
  bool UseCardNameB() const { return FUseCardNameB; }
  void SetUseCardNameB(bool Value) { FUseCardNameB = Value; }
  // Put into the support text after "You can call us ".
  const std::string& CallHow() const { return FCallHow; }
  void SetCallHow(const std::string& Value) { FCallHow = Value; }
  // Adds the note about setting every port's options to the help text.
  bool MultiPort() const { return FMultiPort; }
  void SetMultiPort(bool Value) { FMultiPort = Value; }
  // Channels asked per calibration pass.
  uint8_t Channels() const { return FChannels; }
  void SetChannels(uint8_t Value) { FChannels = Value; }
  // A stopped run turns its buttons back into Start buttons.
  bool ChangeButtons() const { return FChangeButtons; }
  void SetChangeButtons(bool Value) { FChangeButtons = Value; }
  // Titles say "Series" after the card name.
  bool bSeries() const { return FbSeries; }
  void SetbSeries(bool Value) { FbSeries = Value; }

  // Raised at the start of every calibration pass; binding it restarts the timer's period.
  const TNotifyEvent& OnBeginCalib() const { return FOnBeginCalib; }
  void SetOnBeginCalib(const TNotifyEvent& Value);
  // Bound: the installed-cards window and its File-menu item are built, and
  // the help text tells where to find them.
  const TPCIEvent& OnGetCardString() const { return FOnGetCardString; }
  void SetOnGetCardString(const TPCIEvent& Value) { FOnGetCardString = Value; }
  const TCalibEvent& OnGetCalibString() const { return FOnGetCalibString; }
  void SetOnGetCalibString(const TCalibEvent& Value) { FOnGetCalibString = Value; }
  // Kept for the host's own Stop buttons; the supporter never raises it.
  const TNotifyEvent& OnStopButtonClick() const { return FOnStopButtonClick; }
  void SetOnStopButtonClick(const TNotifyEvent& Value) { FOnStopButtonClick = Value; }
  // What a stopped run's buttons do when clicked.
  const TNotifyEvent& OnStartButtonClick() const { return FOnStartButtonClick; }
  void SetOnStartButtonClick(const TNotifyEvent& Value) { FOnStartButtonClick = Value; }

  // Builds the title line and the windows on the application's main window,
  // once, and arms the timer whose first tick shows the help window.
  void BuildWindows();
  // Null until BuildWindows has made them; the main window owns them.
  TLabel* HeaderLabel() const { return FHeaderLabel; }
  THelpForm* HelpForm() const { return FHelpForm; }
  TTechForm* TechForm() const { return FTechForm; }
  TPCIForm* PCIForm() const { return FPCIForm; }
  // The card name the titles use.
  const std::string& CardName() const { return FUseCardNameB ? FCardNameB : FCardNameA; }
  // The help window's RTF document and the support window's text.
  std::string HelpDocument() const;
  std::string SupportText() const;
  // The help window waits for the timer's first tick.
  bool ShowHelpPending() const { return FShowHelpPending; }

  // Hides the window that holds the clicked button.
  void CloseButtonClick(TObject* Sender);
  // Shows the installed-cards window as it was left.
  void DisplayPCIClick(TObject* Sender);

  // Calibration runs: a pass every timer period while one is active.
  bool Calibrating() const { return FCalibrating; }
  void SetCalibrating(bool Value);
  // Ends the run and, with ChangeButtons, makes every run button a Start button.
  void StopCalibration();
  // Replaces line Channel of every view's channel list.
  void ShowChannel(uint8_t Channel, const std::string& Text);
  // The views that show runs, in the order the host added them.
  std::vector<TCalibEntry>& CalibControls() { return FCalibControls; }

 protected:
  void Notification(TComponent* AComponent, TOperation Operation) override;
  // One timer tick: the help window's first showing, or a calibration pass.
  virtual void TimerTick();
  // The number of installed cards, as the card driver library counts them.
  virtual int32_t CardCount();

 private:
  void TimerWndProc(TMessage& Message);
  void RearmTimer();
  // One pass of a calibration run (CalibrationRun.cpp).
  void CalibrationPass();
  // The installed-cards step: the File-menu item, the window and the host's
  // line for each card; true when a card was listed.
  bool ListInstalledCards(TCustomForm* Main, const std::string& CardName);
  void Watch(TComponent* AComponent);

  std::string FCompanyName;
  std::string FCardNameA;
  std::string FCardNameB;
  bool FUseCardNameB = false;
  std::string FCallHow;
  bool FMultiPort = false;
  uint8_t FChannels = 8;
  // The stored layout's default is false; a layout that leaves it out keeps true.
  bool FChangeButtons = true;
  bool FbSeries = true;
  TNotifyEvent FOnBeginCalib;
  TPCIEvent FOnGetCardString;
  TCalibEvent FOnGetCalibString;
  TNotifyEvent FOnStopButtonClick;
  TNotifyEvent FOnStartButtonClick;

  TLabel* FHeaderLabel = nullptr;
  THelpForm* FHelpForm = nullptr;
  TTechForm* FTechForm = nullptr;
  TPCIForm* FPCIForm = nullptr;
  bool FBuilt = false;
  bool FShowHelpPending = false;
  bool FCalibrating = false;
  HWND FTimerWindow = nullptr;
  std::vector<TCalibEntry> FCalibControls;
  bool FInTick = false;           // a tick is running, perhaps inside a message box's loop
  bool FFailureReported = false;  // a pass failed and was reported in this run
};
