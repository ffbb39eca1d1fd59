// The supporter's timer on the manual clock: the help window's one tick and
// the calibration passes, each at the time it is due and not a millisecond
// before, and what a refused timer leaves behind.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "CalibView.h"
#include "Forms.h"
#include "SetupSupporter.h"
#include "TestWindowSystem.h"
#include "template.h"

namespace {

TTestWindowSystem& Clock() { return static_cast<TTestWindowSystem&>(WindowSystem()); }

// Counts the timer's ticks and stands in for the driver library's count.
class TTestSupporter : public TSetupSupporter {
 public:
  using TSetupSupporter::TSetupSupporter;
  int Ticks = 0;

 protected:
  void TimerTick() override {
    ++Ticks;
    TSetupSupporter::TimerTick();
  }
  int32_t CardCount() override { return 0; }
};

struct TBox {
  std::string Text, Caption;
  uint32_t Flags;
};

// A shown main window that owns a supporter; message boxes are recorded and
// answered by OnBox. Times are in milliseconds from Mark().
class SupporterTimers : public ::testing::Test {
 protected:
  void SetUp() override {
    // No manager: the help window's frame would move its middle by half its height.
    Clock().Manager().Present = false;
    Application->SetMessageBoxResponder([this](const std::string& T, const std::string& C, uint32_t F) {
      Boxes.push_back({T, C, F});
      return OnBox ? OnBox(Boxes.back()) : IDCANCEL;
    });
    Host = new TForm(Application);
    Host->SetCaption("Host");
    Host->SetPosition(poDesigned);
    Host->SetBounds(10, 20, 760, 560);
    Sup = new TTestSupporter(Host);
    Sup->SetCompanyName("ORVAN");
    Sup->SetCardNameA("QSX-44");
    Application->SetMainForm(Host);
    Host->Show();
    Clock().Settle();
    Mark();
  }
  void TearDown() override {
    delete Host;
    Application->SetMainForm(nullptr);
    Application->SetMessageBoxResponder(nullptr);
    Clock().Manager() = {};
    Clock().Settle();
  }
  void Mark() { T0 = Clock().Now(); }
  // Lets the clock run to Ms after the mark.
  void At(uint64_t Ms) {
    ASSERT_GE(T0 + Ms, Clock().Now()) << "the clock is past " << Ms << " ms already";
    Clock().Advance(static_cast<uint32_t>(T0 + Ms - Clock().Now()));
  }
  uint64_t Elapsed() const { return Clock().Now() - T0; }

  TForm* Host = nullptr;
  TTestSupporter* Sup = nullptr;
  uint64_t T0 = 0;
  std::vector<TBox> Boxes;
  std::function<int(const TBox&)> OnBox;
};

}  // namespace

// ---------------------------------------------------------------- the help window

TEST_F(SupporterTimers, TheHelpWindowShowsAtTheFirstTickAndTheTimerThenStaysQuiet) {
  Sup->BuildWindows();
  THelpForm* help = Sup->HelpForm();
  ASSERT_NE(help, nullptr);
  EXPECT_TRUE(Sup->ShowHelpPending());
  At(99);
  EXPECT_FALSE(help->Visible()) << "the help window came before the first tick";
  EXPECT_EQ(Sup->Ticks, 0);
  At(100);
  EXPECT_TRUE(help->Visible());
  EXPECT_EQ(Sup->Ticks, 1);
  EXPECT_FALSE(Sup->ShowHelpPending());
  // Centred on the main window.
  EXPECT_NEAR(help->Left() + help->Width() / 2, Host->Left() + Host->Width() / 2, 4);
  EXPECT_NEAR(help->Top() + help->Height() / 2, Host->Top() + Host->Height() / 2, 4);

  // Put away, it stays away: the timer stopped with its one tick.
  help->Hide();
  At(2000);
  EXPECT_EQ(Sup->Ticks, 1);
  EXPECT_FALSE(help->Visible());
  // Built once: a second call makes nothing and arms nothing.
  Sup->BuildWindows();
  EXPECT_EQ(Sup->HelpForm(), help);
  At(3000);
  EXPECT_EQ(Sup->Ticks, 1);
  EXPECT_FALSE(help->Visible());
  EXPECT_TRUE(Boxes.empty());
}

TEST_F(SupporterTimers, BindingBeginCalibWhileTheHelpWaitsRestartsTheWait) {
  Sup->BuildWindows();
  At(30);
  Sup->SetOnBeginCalib(TNotifyEvent(Host, [](TObject*) {}));
  At(129);
  EXPECT_FALSE(Sup->HelpForm()->Visible()) << "the wait went on from the build, not from the binding";
  EXPECT_EQ(Sup->Ticks, 0);
  At(130);
  EXPECT_TRUE(Sup->HelpForm()->Visible());
  EXPECT_EQ(Sup->Ticks, 1);
}

// A system out of timers: the step that needs one fails with the error, what
// was built stays, and nothing ticks later, not even once a timer is free.
TEST_F(SupporterTimers, ARefusedTimerIsAnErrorAndLeavesNothingRunning) {
  int begins = 0;
  Sup->SetOnBeginCalib(TNotifyEvent(Host, [&](TObject*) { ++begins; }));
  Sup->SetOnGetCalibString(TCalibEvent(Host, [](TObject*, uint8_t, bool& Bad) {
    Bad = false;
    return std::string("x");
  }));
  struct Case {
    const char* Name;
    std::function<void()> Step;
    bool Run;
  } cases[] = {
      {"starting a calibration run", [&] { Sup->SetCalibrating(true); }, true},
      {"building the windows", [&] { Sup->BuildWindows(); }, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    Clock().Manager().RefuseTimers = true;
    try {
      c.Step();
      ADD_FAILURE() << "no error without a timer";
    } catch (const EOutOfResources& e) {
      EXPECT_STREQ(e.what(), "Not enough timers available");
    }
    Clock().Manager().RefuseTimers = false;
    EXPECT_FALSE(Sup->Calibrating()) << "a run without a timer";
    Mark();
    At(1000);
    EXPECT_EQ(Sup->Ticks, 0);
    if (c.Run) {
      // With a timer free again a run starts as ever: the refusal left no run behind.
      Sup->SetCalibrating(true);
      Mark();
      At(100);
      EXPECT_EQ(begins, 1);
      Sup->SetCalibrating(false);
      At(1000);
      EXPECT_EQ(Sup->Ticks, 1);
      Sup->Ticks = 0;
    }
  }
  ASSERT_NE(Sup->HelpForm(), nullptr);
  ASSERT_NE(Sup->TechForm(), nullptr);
  EXPECT_EQ(Sup->HeaderLabel()->Caption(), "QSX-44 Series Settings Program");
  EXPECT_FALSE(Sup->HelpForm()->Visible());
}

// ---------------------------------------------------------------- calibration

TEST_F(SupporterTimers, CalibrationPassesComeEveryPeriodShowEveryChannelInEveryViewAndEndQuietly) {
  TCalibView a(Host), b(Host);
  Sup->CalibControls().push_back(a.Entry());
  Sup->CalibControls().push_back(b.Entry());
  std::vector<std::string> log;
  std::vector<uint64_t> passTimes;
  Sup->SetOnBeginCalib(TNotifyEvent(Host, [&](TObject* Sender) {
    EXPECT_EQ(Sender, Sup);
    log.push_back("begin");
    passTimes.push_back(Elapsed());
  }));
  Sup->SetOnGetCalibString(TCalibEvent(Host, [&](TObject*, uint8_t Channel, bool& ItsAllBad) {
    EXPECT_FALSE(a.Hidden->Visible());
    EXPECT_EQ(ItsAllBad, Channel < 3);  // one variable for the whole pass
    if (Channel > 0) {
      EXPECT_EQ(a.List->Lines()->Get(Channel - 1).substr(0, 8), "Channel ");
    }
    if (Channel == 2) ItsAllBad = false;
    log.push_back("ask " + std::to_string(Channel));
    return "reading " + std::to_string(Channel);
  }));
  Mark();
  Sup->SetCalibrating(true);
  At(99);
  EXPECT_TRUE(log.empty()) << "a pass came before the first period was over";
  At(100);
  EXPECT_EQ(
      log, (std::vector<std::string>{"begin", "ask 0", "ask 1", "ask 2", "ask 3", "ask 4", "ask 5", "ask 6", "ask 7"}));
  for (TCalibView* v : {&a, &b}) {
    ASSERT_EQ(v->List->Lines()->Count(), 8);
    EXPECT_EQ(v->List->Lines()->Get(3), "Channel 3\treading 3");
    EXPECT_FALSE(v->Hidden->Visible());
  }
  At(399);
  EXPECT_EQ(passTimes, (std::vector<uint64_t>{100, 200, 300}));
  EXPECT_TRUE(Sup->Calibrating());
  EXPECT_TRUE(Boxes.empty());
  Sup->SetCalibrating(false);
  At(2000);
  EXPECT_EQ(passTimes.size(), 3u) << "a pass came after the run ended";
}

TEST_F(SupporterTimers, AllBadStopsTheRunWithTheFailureBoxRetryResumesAPeriodLaterCancelResetsTheButtons) {
  TCalibView view(Host);
  Sup->CalibControls().push_back(view.Entry());
  int starts = 0;
  Sup->SetOnStartButtonClick(TNotifyEvent(Host, [&](TObject*) { ++starts; }));
  Sup->SetChannels(0);  // nothing asked, so every pass fails
  std::vector<uint64_t> passTimes;
  Sup->SetOnBeginCalib(TNotifyEvent(Host, [&](TObject*) { passTimes.push_back(Elapsed()); }));
  Sup->SetOnGetCalibString(TCalibEvent(Host, [&](TObject*, uint8_t, bool&) -> std::string {
    ADD_FAILURE() << "no channel may be asked";
    return "";
  }));
  std::vector<bool> runningAtBox;
  OnBox = [&](const TBox&) {
    runningAtBox.push_back(Sup->Calibrating());
    return Boxes.size() == 1 ? IDRETRY : IDCANCEL;
  };
  Sup->SetCalibrating(true);
  At(100);
  ASSERT_EQ(Boxes.size(), 1u);
  At(199);
  EXPECT_EQ(Boxes.size(), 1u) << "Retry ran the next pass before a period had passed";
  At(200);
  EXPECT_EQ(Boxes.size(), 2u);
  At(2000);
  ASSERT_EQ(Boxes.size(), 2u);
  EXPECT_EQ(passTimes, (std::vector<uint64_t>{100, 200}));
  for (const TBox& b : Boxes) {
    EXPECT_EQ(b.Text,
              "Total A/D failure. The card may not be installed, or it may be installed at a different base "
              "address.");
    EXPECT_EQ(b.Caption, "Total A/D failure");
    EXPECT_EQ(b.Flags, 0x00050135u);
  }
  EXPECT_EQ(runningAtBox, (std::vector<bool>{false, false}));  // the run stops before each box
  EXPECT_FALSE(Sup->Calibrating());
  EXPECT_EQ(view.Button->Caption(), "Start");
  view.Button->Click();
  EXPECT_EQ(starts, 1);
}

TEST_F(SupporterTimers, WithNoViewsAPassStillAsksEveryChannelAndAStopEndsTheRun) {
  int begins = 0, asks = 0;
  Sup->SetOnBeginCalib(TNotifyEvent(Host, [&](TObject*) { ++begins; }));
  Sup->SetOnGetCalibString(TCalibEvent(Host, [&](TObject*, uint8_t, bool& Bad) {
    ++asks;
    Bad = false;
    return std::string("x");
  }));
  Sup->SetCalibrating(true);
  At(100);
  EXPECT_EQ(begins, 1);
  EXPECT_EQ(asks, 8);
  Sup->StopCalibration();
  EXPECT_FALSE(Sup->Calibrating());
  At(2000);
  EXPECT_EQ(begins, 1);
}

TEST_F(SupporterTimers, MissingCalibStringHandlerIsReportedAfterOneBeginAndTheRunStops) {
  TCalibView view(Host);
  Sup->CalibControls().push_back(view.Entry());
  int begins = 0;
  Sup->SetOnBeginCalib(TNotifyEvent(Host, [&](TObject*) { ++begins; }));
  Sup->SetCalibrating(true);
  At(99);
  EXPECT_TRUE(Boxes.empty());
  EXPECT_EQ(begins, 0);
  At(100);
  ASSERT_EQ(Boxes.size(), 1u);
  At(2000);
  ASSERT_EQ(Boxes.size(), 1u);
  EXPECT_EQ(Boxes[0].Text, "Error: calibration begun, but OnGetCalibString isn't assigned.");
  EXPECT_EQ(Boxes[0].Caption, "OnGetCalibString Not Assigned");
  EXPECT_EQ(Boxes[0].Flags, 0x00050030u);
  EXPECT_EQ(begins, 1);
  EXPECT_FALSE(Sup->Calibrating());
  EXPECT_EQ(view.Button->Caption(), "Start");
  EXPECT_TRUE(view.Hidden->Visible());
}

// The report of a failing pass holds its tick while it is open (as a message
// box runs a loop of its own): the ticks due meanwhile are dropped, not saved
// up, and the run goes on at its period.
TEST_F(SupporterTimers, AFailingPassIsReportedOnceWhileTheRunGoesOnAndTicksDoNotPileUp) {
  TCalibView view(Host, 2);  // channels 2 and up have no line
  Sup->CalibControls().push_back(view.Entry());
  std::vector<uint64_t> passTimes;
  bool fail = true;
  std::vector<uint64_t> passesDuringReport;
  Sup->SetOnBeginCalib(TNotifyEvent(Host, [&](TObject*) { passTimes.push_back(Elapsed()); }));
  Sup->SetOnGetCalibString(TCalibEvent(Host, [&](TObject*, uint8_t, bool& Bad) {
    Bad = false;
    if (fail) throw Exception("Sensor lost");
    return std::string("ok");
  }));
  Sup->SetChannels(2);
  OnBox = [&](const TBox&) {
    const size_t before = passTimes.size();
    Clock().Advance(350);  // the report stays open over three ticks
    passesDuringReport.push_back(passTimes.size() - before);
    return IDOK;
  };
  Sup->SetCalibrating(true);
  At(100);
  ASSERT_EQ(Boxes.size(), 1u);
  EXPECT_EQ(Elapsed(), 450u);
  EXPECT_EQ(Boxes[0].Text, "Sensor lost.");
  EXPECT_EQ(Boxes[0].Flags, static_cast<uint32_t>(MB_OK | MB_ICONERROR));
  EXPECT_EQ(passesDuringReport, std::vector<uint64_t>{0});
  // No pass makes up for the dropped ticks: the next one is at its period.
  At(499);
  EXPECT_EQ(passTimes, std::vector<uint64_t>{100});
  At(700);
  EXPECT_EQ(passTimes, (std::vector<uint64_t>{100, 500, 600, 700}));
  EXPECT_EQ(Boxes.size(), 1u) << "a failure that goes on was reported again";
  EXPECT_TRUE(Sup->Calibrating());

  // A pass that succeeds ends the quiet: the next failure is reported.
  fail = false;
  At(800);
  OnBox = nullptr;
  fail = true;
  At(899);
  EXPECT_EQ(Boxes.size(), 1u);
  At(900);
  EXPECT_EQ(Boxes.size(), 2u);
  EXPECT_TRUE(Sup->Calibrating());

  // A channel without its line is a failing pass like any other.
  fail = false;
  At(1000);
  Sup->SetChannels(3);
  At(1100);
  ASSERT_EQ(Boxes.size(), 3u);
  EXPECT_NE(Boxes.back().Text.find("index"), std::string::npos) << Boxes.back().Text;
  EXPECT_TRUE(Sup->Calibrating());
  Sup->StopCalibration();
}

// ---------------------------------------------------------------- the main window

// The product's main window builds its supporter at the first activation.
class MainWindowTimers : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    RegisterSetupCtrls();
    TMainForm::Register();
  }
  void SetUp() override {
    Clock().Manager() = {};
    RegisterSettingsResources();
    Application->SetMessageBoxResponder([this](const std::string& T, const std::string&, uint32_t) {
      Reports.push_back(T);
      return IDOK;
    });
    Form = new TMainForm(Application);
    Application->SetMainForm(Form);
    MainForm = Form;
  }
  void TearDown() override {
    delete Form;
    MainForm = nullptr;
    Application->SetMainForm(nullptr);
    Application->SetMessageBoxResponder(nullptr);
    Clock().Manager() = {};
    Clock().Settle();
  }
  TMainForm* Form = nullptr;
  std::vector<std::string> Reports;
};

TEST_F(MainWindowTimers, TheHelpWindowOpensOneTickAfterTheFirstActivation) {
  const uint64_t shown = Clock().Now();
  Form->Show();
  Clock().Settle();
  ASSERT_FALSE(Form->OnActivate().Assigned()) << "the activation did not build the windows";
  THelpForm* help = Form->SetSup->HelpForm();
  ASSERT_NE(help, nullptr);
  Clock().Advance(static_cast<uint32_t>(shown + 99 - Clock().Now()));
  EXPECT_FALSE(help->Visible());
  Clock().Advance(1);
  EXPECT_TRUE(help->Visible());
  EXPECT_TRUE(Reports.empty());
}

TEST_F(MainWindowTimers, AFailedBuildIsReportedOnceAndTheHelpMenuStillWorks) {
  Clock().Manager().RefuseTimers = true;
  Form->Show();
  Clock().Settle();
  ASSERT_EQ(Reports, std::vector<std::string>{"Not enough timers available."});
  EXPECT_FALSE(Form->OnActivate().Assigned()) << "a failed build left the activation to build again";
  // Activated again (as when the box closes): no second build, no second box.
  Clock().FocusElsewhere();
  Form->Show();
  Clock().Settle();
  EXPECT_EQ(Reports.size(), 1u);
  Clock().Manager().RefuseTimers = false;
  THelpForm* help = Form->SetSup->HelpForm();
  ASSERT_NE(help, nullptr);
  Clock().Advance(2000);
  EXPECT_FALSE(help->Visible()) << "a tick came from a timer that was refused";
  Form->Howtousethisprogram1->Click();
  Clock().Settle();
  EXPECT_TRUE(help->Visible());
  EXPECT_EQ(Reports.size(), 1u);
}
