/*
 * Builds the title line and the support windows on the main window, then drives the first showing
 * of the help window and the calibration passes from one timer. The texts are composed from the
 * properties while BuildWindows runs, so the host has to set names and bind the card event before
 * that call. Two flags, one for the waiting help window and one for an active run, decide whether
 * the timer is armed, and RearmTimer has to follow a change to either. Host handlers and message
 * boxes may destroy the supporter, so the tick code holds a weak reference and checks it before
 * touching members again.
 */
#include "SetupSupporter.h"

#include <algorithm>
#include <cmath>

#include "BDXWDM.h"

namespace {

constexpr uintptr_t kTimerId = 1;
// In milliseconds, as SetTimer takes it.
constexpr uint32_t kTimerPeriod = 100;
const char* const kCrLf = "\r\n";

// Halves go to the even neighbour, so that scaled sizes do not creep upwards.
int RoundHalfEven(double X) {
  // Gives 2.5 as 2 and 3.5 as 4. Taking the floor first makes the rule hold below zero too: -2.5
  // has floor -3 and rest 0.5, and the odd -3 moves up to -2.
  const double floor = std::floor(X);
  const double rest = X - floor;
  auto n = static_cast<long long>(floor);
  if (rest > 0.5 || (rest == 0.5 && n % 2 != 0)) ++n;
  return static_cast<int>(n);
}

TFontStyles Bold() {
  TFontStyles s;
  s.Bold = true;
  return s;
}

}  // namespace

TSetupSupporter::TSetupSupporter(TComponent* AOwner) : TComponent(AOwner) {
  // A window of its own receives the ticks. The callback holds a plain this, so the window must
  // not outlive the supporter; the destructor sees to that.
  FTimerWindow = AllocateHWnd([this](TMessage& M) { TimerWndProc(M); });
}

TSetupSupporter::~TSetupSupporter() {
  // No tick may reach a supporter that is going away.
  FCalibrating = false;
  FShowHelpPending = false;
  KillTimer(FTimerWindow, kTimerId);
  DeallocateHWnd(FTimerWindow);
  FTimerWindow = nullptr;
}

void TSetupSupporter::SetOnBeginCalib(const TNotifyEvent& Value) {
  FOnBeginCalib = Value;
  // With neither a run nor a waiting help window, this only stops the timer.
  RearmTimer();
}

void TSetupSupporter::Watch(TComponent* AComponent) { AComponent->FreeNotification(this); }

// The main window owns the label and the forms and may free them first. Clearing the pointer here
// is what makes the null checks before later uses meaningful; a window that is not passed to Watch
// would leave its pointer dangling.
void TSetupSupporter::Notification(TComponent* AComponent, TOperation Operation) {
  TComponent::Notification(AComponent, Operation);
  if (Operation != TOperation::opRemove) return;
  if (AComponent == FHeaderLabel) FHeaderLabel = nullptr;
  if (AComponent == FHelpForm) FHelpForm = nullptr;
  if (AComponent == FTechForm) FTechForm = nullptr;
  if (AComponent == FPCIForm) FPCIForm = nullptr;
}

// ---------------------------------------------------------------- texts

std::string TSetupSupporter::HelpDocument() const {
  const std::string& card = CardName();
  // Values go in as they are: they are the product's own names.
  std::string s =
      R"({\rtf1\ansi\ansicpg1252\deff0\deflang1033{\fonttbl{\f0\fswiss\fprq2\fcharset0 Verdana;}})"
      R"({\colortbl\red64\green64\blue64;\red255\green255\blue64;\red64\green64\blue255;\red255\green64\blue64;})"
      R"(\viewkind4\uc1\pard\f0\fs32\cf0)";
  s += kCrLf;
  s += R"({\b )";
  s += FCompanyName;
  s += " ";
  s += card;
  if (FbSeries) s += " Series";
  s += R"( Settings Program}\par\par\fs24)";
  s += kCrLf;
  s += R"(This program will help you configure the option jumpers and settings associated with this product. )"
       R"(You should have the product in-hand when first using this program.\par\par)";
  s += kCrLf;
  // Colour indexes count from 0 in the table at the top: cf1 is its second entry, yellow, cf2 blue
  // and cf3 red. Reordering the table would recolour the words that name those colours.
  s += R"({\cf1\fs24\b Yellow circles} provide information on configuring jumpers and switches.\par\par)";
  s += kCrLf;
  s += R"({\cf2\fs24\b Blue circles} are informational only. They provide information on standard and optional )"
       R"(features of the product family.\par\par)";
  s += kCrLf;
  s += R"({\cf3\fs24\b Red circles} handle calibration and types of configuration that require actually )"
       R"(controlling the hardware device. Run this settings program again once the card is installed. )";
  s += R"(Repeat the {\cf1 setup circles} (using the same settings) to configure this program, then perform )"
       R"(the {\cf3 calibration circles}.\par\par)";
  s += kCrLf;
  s += R"(Mouse over the highlight circles to see configuration or information popups for {\cf1 setup}, )"
       R"({\cf2 features}, and {\cf3 calibration}. Click a highlight circle to make its popup remain on-screen. )";
  s += R"(You can have all or as many of these popups onscreen at the same time as you desire.\par\par)";
  s += kCrLf;
  if (FMultiPort) {
    s += R"({\fs32\b Note:} Make sure to set the jumpers for each option group \emdash  the configuration )"
         R"(options for each port are handled identically; )";
    s += R"(this program only shows the setup once, but you need to perform this setup for each group of )"
         R"(options on your device.\par\par)";
    s += kCrLf;
  }
  // The same event decides whether BuildPCIWindow runs, so the text mentions the menu item only
  // when it is wanted. The quoted words must stay equal to the caption given there.
  if (FOnGetCardString) {
    s += "To see a list of " + card + " cards installed, click ";
    s += "\"";
    s += "Display " + card + " Cards Installed";
    s += "\"";
    s += R"( under the File menu.\par\par)";
    s += kCrLf;
  }
  // Closes the group opened by the very first brace of the document.
  s += "}";
  return s;
}

std::string TSetupSupporter::SupportText() const {
  std::string s =
      "There are several ways to get technical support. First and fastest is to skim the relevant sections of the "
      "manual. However, some questions require personal assistance, and ";
  s += FCompanyName;
  s += " stands ready to provide that help. You can call us ";
  s += FCallHow;
  s += " for any of your product questions.";
  s += kCrLf;
  s += kCrLf;
  s += "In order to provide the best and fastest support possible, we ask that you be at your computer when you "
       "call, and have the ";
  s += FCompanyName;
  s += " product manual and Kelvrum CD at hand.";
  return s;
}

// ---------------------------------------------------------------- windows

void TSetupSupporter::BuildWindows() {
  if (IsDesigning()) return;
  // Once: a second run would meet the names of the first one's windows.
  if (FBuilt) return;
  TCustomForm* main = Application->MainForm();
  // Thrown before FBuilt is set, so a call made too early can be repeated once the main window
  // exists.
  if (!main) throw EInvalidOperation("The windows of the program need its main window");
  FBuilt = true;
  // A copy, so that the titles below agree even if the host's card event changes the name
  // meanwhile.
  const std::string cardName = CardName();

  // The title line; its text waits for the installed-cards step.
  FHeaderLabel = new TLabel(main);
  Watch(FHeaderLabel);
  FHeaderLabel->SetName("HeaderLabel");
  FHeaderLabel->SetAlign(alTop);
  FHeaderLabel->SetAlignment(taCenter);
  FHeaderLabel->Font()->SetName("Arial");
  FHeaderLabel->Font()->SetSize(18);
  FHeaderLabel->Font()->SetStyle(Bold());
  FHeaderLabel->Font()->SetColor(clBlack);
  FHeaderLabel->SetParent(main);

  BuildHelpWindow(main);
  BuildTechWindow(main);

  // Stays true when no card event is bound: such a host cannot list cards, and the title then
  // shows the normal program name, not a missing card.
  bool found = true;
  if (FOnGetCardString)
    found = BuildPCIWindow(main, cardName);
  else
    FPCIForm = nullptr;

  // Checked again because BuildPCIWindow has run host code since the label was made.
  if (FHeaderLabel) {
    if (found)
      FHeaderLabel->SetCaption(cardName + (FbSeries ? " Series" : "") + " Settings Program");
    else
      FHeaderLabel->SetCaption("No " + cardName + (FbSeries ? " Series Card" : "") + " Found");
  }

  // The help window is built by now but not shown; the next tick does that, after this call has
  // returned to the message loop.
  FShowHelpPending = true;
  RearmTimer();
}

void TSetupSupporter::BuildHelpWindow(TCustomForm* Main) {
  auto* help = new THelpForm(Main);
  FHelpForm = help;
  Watch(help);
  help->SetName("HelpForm");
  help->SetCaption("Instructions for Settings utility");
  // Above the main window and riding on it, as the option popups do.
  help->SetBorderStyle(bsSizeToolWin);
  help->SetFormStyle(fsStayOnTop);
  help->SetPosition(poMainFormCenter);

  auto* label = new TLabel(help);
  help->HelpLabel = label;
  label->SetName("HelpLabel");
  label->SetAlign(alTop);
  label->SetAlignment(taCenter);
  label->SetCaption("How to use this program");
  label->Font()->SetName("Verdana");
  label->Font()->SetSize(12);
  label->Font()->SetStyle(Bold());
  label->SetParent(help);

  auto* rich = new TRichEdit(help);
  help->HelpRich = rich;
  rich->SetName("HelpRich");
  rich->SetBounds(0, 24, 305, 73);
  rich->SetReadOnly(true);
  rich->SetScrollBars(ssVertical);
  rich->SetParent(help);
  rich->SetColor(0xDDDDDD);
  {
    TStringStream stream(HelpDocument());
    rich->Lines()->LoadFromStream(stream);
  }

  auto* start = new TButton(help);
  help->StartButton = start;
  start->SetName("StartButton");
  // Default and cancel together let both Enter and Escape press Start.
  start->SetDefault(true);
  start->SetCancel(true);
  start->SetBounds(0, 105, 173, 25);
  start->SetCaption("Start");
  start->SetTabOrder(0);
  start->SetOnClick(TNotifyEvent(help, &THelpForm::StartButtonClick));
  start->SetParent(help);

  // Fitted around the text box, then grown with the screen: the layout was
  // made for a screen 450 pixels high.
  help->SetClientWidth(rich->Width());
  help->AutoFit();
  help->SetClientHeight(help->ClientHeight() + 8);
  // Anchored only after the fit, so that the enlargement below stretches the text box with the
  // window while the button keeps to the bottom edge.
  rich->SetAnchors(akLeft | akTop | akRight | akBottom);
  start->SetLeft((help->ClientWidth() - start->Width()) / 2);
  start->SetAnchors(akBottom);
  // A screen 1080 pixels high gives 2.4, which turns a client width of 305 into 732. The lower
  // limit of 1.0 keeps the window from shrinking on a screen below 450.
  const double factor = std::max(1.0, static_cast<double>(Screen->Height()) / 450.0);
  help->SetClientWidth(RoundHalfEven(help->ClientWidth() * factor));
  help->SetClientHeight(RoundHalfEven(help->ClientHeight() * factor));
}

// Only builds the window and leaves it unshown; the host reaches it through TechForm. Its Close
// button hides it, so the same window can be shown again.
void TSetupSupporter::BuildTechWindow(TCustomForm* Main) {
  auto* tech = new TTechForm(Main);
  FTechForm = tech;
  Watch(tech);
  tech->SetName("TechForm");
  tech->SetCaption("Technical Support");
  tech->SetBorderStyle(bsSizeToolWin);
  tech->SetFormStyle(fsStayOnTop);

  auto* memo = new TMemo(tech);
  tech->TechMemo = memo;
  memo->SetName("TechMemo");
  memo->SetBounds(8, 8, 305, 89);
  memo->SetReadOnly(true);
  memo->SetScrollBars(ssVertical);
  memo->SetParent(tech);
  memo->SetText(SupportText());

  auto* close = new TButton(tech);
  tech->CloseButton = close;
  close->SetName("CloseButton");
  close->SetBounds(165, 105, 73, 25);
  close->SetCancel(true);
  close->SetCaption("Close");
  close->SetTabOrder(0);
  close->SetOnClick(TNotifyEvent(this, &TSetupSupporter::CloseButtonClick));
  close->SetParent(tech);

  tech->AutoFit();
  memo->SetAnchors(akLeft | akTop | akRight | akBottom);
  // Centred after AutoFit, because the fit may change the client width used here.
  close->SetLeft((tech->ClientWidth() - close->Width()) / 2);
  close->SetAnchors(akBottom);
}

bool TSetupSupporter::BuildPCIWindow(TCustomForm* Main, const std::string& CardName) {
  if (TMainMenu* menu = Main->Menu()) {
    TMenuItem* items = menu->Items();
    for (int i = 0; i < items->Count(); ++i) {
      TMenuItem* file = items->Items(i);
      // The match is on the exact caption, ampersand included. Without a menu or such an item no
      // entry is added, but the window is still built.
      if (file->Caption() != "&File") continue;
      auto* item = new TMenuItem(file);
      item->SetName("DisplayPCI");
      item->SetCaption("Display " + CardName + " Cards Installed");
      item->SetOnClick(TNotifyEvent(this, &TSetupSupporter::DisplayPCIClick));
      // Goes in as the first entry of the File menu, which also owns it. The search ends here, so
      // a second menu of that caption gets nothing.
      file->Insert(0, item);
      break;
    }
  }

  auto* pci = new TPCIForm(Main);
  FPCIForm = pci;
  Watch(pci);
  pci->SetName("PCIForm");
  pci->SetCaption(CardName + " Cards installed");
  pci->SetBorderStyle(bsSizeToolWin);
  pci->SetFormStyle(fsStayOnTop);
  pci->Show();

  auto* memo = new TMemo(pci);
  pci->PCIMemo = memo;
  memo->SetName("PCIMemo");
  memo->SetBounds(8, 8, 305, 89);
  memo->Font()->SetName("Arial");
  memo->Font()->SetSize(10);
  memo->Font()->SetStyle(Bold());
  memo->SetReadOnly(true);
  memo->SetScrollBars(ssVertical);
  memo->SetParent(pci);

  auto* close = new TButton(pci);
  pci->CloseButton = close;
  close->SetName("CloseButton");
  // Centred on the window's width as it stands now; not again after the fit.
  close->SetBounds((pci->Width() - 73) / 2, 105, 73, 25);
  close->SetCancel(true);
  close->SetCaption("Close");
  close->SetTabOrder(0);
  close->SetOnClick(TNotifyEvent(this, &TSetupSupporter::CloseButtonClick));
  close->SetParent(pci);

  pci->AutoFit();
  memo->SetAnchors(akLeft | akTop | akRight | akBottom);
  close->SetAnchors(akBottom);

  // An index may yield an empty text and is then skipped, so a positive count alone does not mean
  // that a card was found. If every text is empty, the memo says so and the false result turns the
  // main title into its "No ... Found" form.
  const int32_t count = CardCount();
  bool found = false;
  if (count > 0) {
    memo->Lines()->Clear();
    for (int32_t i = 0; i < count; ++i) {
      const std::string line = FOnGetCardString(this, i);
      if (line.empty()) continue;
      memo->Lines()->Add(line);
      found = true;
    }
  }
  if (!found) memo->SetText("No Card Found");
  return found;
}

int32_t TSetupSupporter::CardCount() { return GetNumCards(); }

void TSetupSupporter::CloseButtonClick(TObject* Sender) {
  // Serves the Close buttons of both windows, finding the window through the button's parent.
  // Hiding instead of freeing keeps the pointers valid and lets DisplayPCIClick bring the card
  // list back.
  if (auto* button = dynamic_cast<TControl*>(Sender); button && button->Parent()) button->Parent()->Hide();
}

void TSetupSupporter::DisplayPCIClick(TObject*) {
  if (FPCIForm) FPCIForm->Show();
}

// ---------------------------------------------------------------- timer

void TSetupSupporter::RearmTimer() {
  // Both uses share one timer id, so the old timer goes first and a new period starts from zero.
  // If neither flag is set, the timer stays off.
  KillTimer(FTimerWindow, kTimerId);
  if (!FCalibrating && !FShowHelpPending) return;
  if (SetTimer(FTimerWindow, kTimerId, kTimerPeriod) == 0) throw EOutOfResources("Not enough timers available");
}

void TSetupSupporter::TimerWndProc(TMessage& Message) {
  if (Message.Msg != WM_TIMER) {
    Message.Result = DefWindowProc(FTimerWindow, Message.Msg, Message.WParam, Message.LParam);
    return;
  }
  Message.Result = 0;
  // A tick that comes while the last one is still busy (in a message box's
  // own loop) is dropped: passes never pile up.
  if (FInTick) return;
  FInTick = true;
  // A handler called during the tick may free the supporter. From here on members are touched only
  // after this reference proves that it still exists.
  auto alive = WeakRef();
  try {
    TimerTick();
  } catch (const std::exception& e) {
    // A pass that keeps failing is reported once, not every period: the
    // next report waits for a pass that succeeds or for a new run.
    if (!alive.expired() && !FFailureReported) {
      // Set only during a run, so a failure to show the help window does not silence the first
      // report of a later calibration.
      if (FCalibrating) FFailureReported = true;
      Application->HandleException(e);
    }
  } catch (...) {
    if (!alive.expired() && !FFailureReported) {
      if (FCalibrating) FFailureReported = true;
      Application->HandleException(Exception("Unknown error"));
    }
  }
  // Reached after a failed tick as well, since both catch blocks fall through to it; otherwise one
  // exception would block all later ticks.
  if (!alive.expired()) FInTick = false;
}

void TSetupSupporter::TimerTick() {
  if (FShowHelpPending) {
    // Cleared first: a help window that cannot show is reported once, not
    // at every tick.
    FShowHelpPending = false;
    // Stops the timer, or restarts its period if a run is active. The help window takes this whole
    // tick, so calibration begins with the next one.
    RearmTimer();
    if (FHelpForm) FHelpForm->Show();
    return;
  }
  // A tick already on its way when the run ended brings no pass.
  if (FCalibrating) CalibrationPass();
}

// ---------------------------------------------------------------- calibration

void TSetupSupporter::SetCalibrating(bool Value) {
  if (Value == FCalibrating) return;
  FCalibrating = Value;
  // A new run may report a failure again, even if the last one had already done so.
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
  // The buttons are reset even when the run is already off, which CalibrationPass relies on: it
  // ends the run before its message box and calls here afterwards.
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
  auto alive = WeakRef();
  // Raised before the check below, so this handler still has a chance to bind OnGetCalibString.
  if (FOnBeginCalib) FOnBeginCalib(this);
  if (alive.expired()) return;
  if (!FOnGetCalibString) {
    // Ended before the box opens, so that the timer is off while the box waits for an answer.
    SetCalibrating(false);
    Application->MessageBox("Error: calibration begun, but OnGetCalibString isn't assigned.",
                            "OnGetCalibString Not Assigned", MB_OK | MB_ICONWARNING | MB_TOPMOST | MB_SETFOREGROUND);
    if (!alive.expired()) StopCalibration();
    return;
  }
  for (const TCalibEntry& e : FCalibControls)
    if (e.RunHidden && *e.RunHidden) (*e.RunHidden)->Hide();
  // One flag goes through all the channels by reference. It starts out true, and a single handler
  // call that clears it is enough to save the pass, as long as no later call sets it again. With
  // Channels at 0 nothing can clear it, and the pass counts as a total failure.
  bool itsAllBad = true;
  for (int channel = 0; channel < FChannels; ++channel) {
    const std::string text = FOnGetCalibString(this, static_cast<uint8_t>(channel), itsAllBad);
    if (alive.expired()) return;
    ShowChannel(static_cast<uint8_t>(channel), text);
  }
  if (!itsAllBad) {
    // A usable pass ends a streak of failures, so the next exception is reported again.
    FFailureReported = false;
    return;
  }
  SetCalibrating(false);
  // The second button, Cancel, is the default, so a stray Enter ends the run instead of starting
  // it again.
  const int answer = Application->MessageBox(
      "Total A/D failure. The card may not be installed, or it may be installed at a different base address.",
      "Total A/D failure", MB_RETRYCANCEL | MB_DEFBUTTON2 | MB_ICONWARNING | MB_TOPMOST | MB_SETFOREGROUND);
  if (alive.expired()) return;
  // A retry leaves the buttons as they are, because for the user the run simply goes on; any other
  // answer also turns them back into Start buttons if ChangeButtons is set.
  if (answer == IDRETRY)
    SetCalibrating(true);
  else
    StopCalibration();
}
