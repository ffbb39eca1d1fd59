/*
 * Builds the title line and the support windows on the main window, writes their texts, and runs
 * the timer behind the help window and the calibration runs. Names, options and OnGetCardString
 * must be set before BuildWindows, which composes the texts and captions once. One timer serves
 * both FShowHelpPending and FCalibrating, and RearmTimer keeps it going while either is set. Each
 * tick passes through TimerWndProc, which blocks nested ticks and reports exceptions, to
 * TimerTick, which shows the help window or makes a pass.
 */
#include "SetupSupporter.h"

#include "BDXWDM.h"

namespace {

constexpr uintptr_t kTimerId = 1;
// In milliseconds, so a run makes at most about ten passes a second.
constexpr uint32_t kTimerPeriod = 100;
const char* const kCrLf = "\r\n";

}  // namespace

TSetupSupporter::TSetupSupporter(TComponent* AOwner) : TComponent(AOwner) {
  // A component has no window of its own, so this one receives the timer messages. The handler
  // captures this, so the window must not outlive the supporter.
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
  RearmTimer();
}

void TSetupSupporter::Watch(TComponent* AComponent) { AComponent->FreeNotification(this); }

// The main window owns the watched controls and may free them first. Clearing the pointers here
// lets the null tests elsewhere work.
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
  // Inserted unescaped, so the names must hold no backslash or brace, which RTF reads as markup.
  s += FCompanyName;
  s += " ";
  s += card;
  if (FbSeries) s += " Series";
  s += R"( Settings Program}\par\par\fs24)";
  s += kCrLf;
  s += R"(This program will help you configure the option jumpers and settings associated with this product. )"
       R"(You should have the product in-hand when first using this program.\par\par)";
  s += kCrLf;
  // Colour numbers count from 0, so \cf1 is the table's second entry, the yellow one; \cf2 is blue
  // and \cf3 red.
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
  // The quoted words must match the menu caption set in ListInstalledCards, which runs under the
  // same condition.
  if (FOnGetCardString) {
    s += "To see a list of " + card + " cards installed, click ";
    s += "\"";
    s += "Display " + card + " Cards Installed";
    s += "\"";
    s += R"( under the File menu.\par\par)";
    s += kCrLf;
  }
  // Closes the group that the \rtf1 header opened.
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
  // Thrown before FBuilt is set, so the call can be repeated once a main window exists. A failure
  // further down is not retried.
  if (!main) throw EInvalidOperation("The windows of the program need its main window");
  FBuilt = true;
  const std::string cardName = CardName();

  // The title line; its text waits for the installed-cards step.
  FHeaderLabel = new TLabel(main);
  Watch(FHeaderLabel);
  FHeaderLabel->SetName("HeaderLabel");
  FHeaderLabel->SetAlign(alTop);
  FHeaderLabel->SetAlignment(taCenter);
  FHeaderLabel->Font()->SetName("Arial");
  FHeaderLabel->Font()->SetSize(18);
  FHeaderLabel->Font()->SetStyle({.Bold = true});
  FHeaderLabel->Font()->SetColor(clBlack);
  FHeaderLabel->SetParent(main);

  FHelpForm = new THelpForm(main);
  Watch(FHelpForm);
  FHelpForm->Build(HelpDocument());

  FTechForm = new TTechForm(main);
  Watch(FTechForm);
  FTechForm->Build(SupportText(), TNotifyEvent(this, &TSetupSupporter::CloseButtonClick));

  // Stays true when no card event is bound, so the title then names the program instead of
  // reporting a missing card.
  bool found = true;
  if (FOnGetCardString)
    found = ListInstalledCards(main, cardName);
  else
    FPCIForm = nullptr;

  // The host's card handler has run by now and may have freed the label.
  if (FHeaderLabel) {
    if (found)
      FHeaderLabel->SetCaption(cardName + (FbSeries ? " Series" : "") + " Settings Program");
    else
      FHeaderLabel->SetCaption("No " + cardName + (FbSeries ? " Series Card" : "") + " Found");
  }

  FShowHelpPending = true;
  RearmTimer();
}

bool TSetupSupporter::ListInstalledCards(TCustomForm* Main, const std::string& CardName) {
  if (TMainMenu* menu = Main->Menu()) {
    TMenuItem* items = menu->Items();
    for (int i = 0; i < items->Count(); ++i) {
      TMenuItem* file = items->Items(i);
      // The ampersand is part of the comparison. Without a menu, or an item captioned exactly so,
      // the window is still built but gets no menu entry.
      if (file->Caption() != "&File") continue;
      auto* item = new TMenuItem(file);
      item->SetName("DisplayPCI");
      item->SetCaption("Display " + CardName + " Cards Installed");
      item->SetOnClick(TNotifyEvent(this, &TSetupSupporter::DisplayPCIClick));
      file->Insert(0, item);
      break;
    }
  }

  FPCIForm = new TPCIForm(Main);
  Watch(FPCIForm);
  FPCIForm->Build(CardName, TNotifyEvent(this, &TSetupSupporter::CloseButtonClick));
  // Read only after Build, which creates the memo.
  TMemo* memo = FPCIForm->PCIMemo;

  const int32_t count = CardCount();
  bool found = false;
  if (count > 0) {
    memo->Lines()->Clear();
    for (int32_t i = 0; i < count; ++i) {
      const std::string line = FOnGetCardString(this, i);
      // An empty answer skips that card but not the ones after it: of three cards with the second
      // empty, two lines are listed.
      if (line.empty()) continue;
      memo->Lines()->Add(line);
      found = true;
    }
  }
  // Covers a zero or negative count as well as a host that described none of the cards.
  if (!found) memo->SetText("No Card Found");
  return found;
}

int32_t TSetupSupporter::CardCount() { return GetNumCards(); }

void TSetupSupporter::CloseButtonClick(TObject* Sender) {
  // Hidden, not freed, so the window can be shown again with its contents. A null Sender or a
  // button without a parent is ignored.
  if (auto* button = dynamic_cast<TControl*>(Sender); button && button->Parent()) button->Parent()->Hide();
}

void TSetupSupporter::DisplayPCIClick(TObject*) {
  if (FPCIForm) FPCIForm->Show();
}

// ---------------------------------------------------------------- timer

void TSetupSupporter::RearmTimer() {
  // Killing first makes every call start a full period, and leaves the timer off when neither flag
  // needs it.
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
  // The tick can free the supporter, so members are touched afterwards only if this still holds.
  auto alive = WeakRef();
  try {
    TimerTick();
  } catch (const std::exception& e) {
    // A pass that keeps failing is reported once, not every period: the
    // next report waits for a pass that succeeds or for a new run.
    if (!alive.expired() && !FFailureReported) {
      // Set only during a run, so an error from showing the help window does not silence a later
      // run's first report.
      if (FCalibrating) FFailureReported = true;
      Application->HandleException(e);
    }
  } catch (...) {
    // Catches what does not derive from std::exception, so that nothing escapes into the window
    // procedure's caller.
    if (!alive.expired() && !FFailureReported) {
      if (FCalibrating) FFailureReported = true;
      Application->HandleException(Exception("Unknown error"));
    }
  }
  if (!alive.expired()) FInTick = false;
}

void TSetupSupporter::TimerTick() {
  if (FShowHelpPending) {
    // Cleared first: a help window that cannot show is reported once, not
    // at every tick.
    FShowHelpPending = false;
    // The flag is already down, so this turns the timer off unless a run is active; that run's
    // first pass then comes with the next tick.
    RearmTimer();
    if (FHelpForm) FHelpForm->Show();
    return;
  }
  // A tick already on its way when the run ended brings no pass.
  if (FCalibrating) CalibrationPass();
}
