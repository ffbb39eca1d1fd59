// The main window with its supporter: the first activation builds the title
// line and the windows once, the Help menu shows them again, Start begins the
// tour at BaseA. When the help window opens, and a build without a timer,
// are in the core suite (tests/core/test_supportertimers.cpp).
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <string>
#include <vector>

#include "InputSim.h"
#include "Windows.h"
#include "template.h"

namespace {

// Checks Done before pumping, so a condition that already holds returns true without processing
// any events. Otherwise events run in slices of 5 and Done is asked again, until the steady clock
// passes the deadline and the result is false.
bool WaitFor(const std::function<bool()>& Done, int Milliseconds = 3000) {
  const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(Milliseconds);
  while (!Done()) {
    if (std::chrono::steady_clock::now() > end) return false;
    sim::Process(5);
  }
  return true;
}

// Each test gets its own main window. Message boxes are answered with IDOK at once and their first
// string is kept in Reports, so a test can assert that nothing was reported.
class MainWindowSupport : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    RegisterSetupCtrls();
    TMainForm::Register();
  }
  void SetUp() override {
    RegisterSettingsResources();
    Application->SetMessageBoxResponder([this](const std::string& T, const std::string&, uint32_t) {
      Reports.push_back(T);
      return IDOK;
    });
  }
  // Form may be null here, when a test never built it or has deleted it itself. The responder
  // captures this fixture, so it is taken away before the fixture goes, but after the form's
  // destruction, whose messages it can still answer.
  void TearDown() override {
    delete Form;
    MainForm = nullptr;
    Application->SetMainForm(nullptr);
    Application->SetMessageBoxResponder(nullptr);
  }
  // Builds the window without showing it, which lets a test look at the state before the first
  // activation.
  void Create() {
    Form = new TMainForm(Application);
    Application->SetMainForm(Form);
    MainForm = Form;
  }
  // Shown and activated, as the message loop does at start.
  void Start() {
    Create();
    Form->Show();
    // OnActivate losing its handler is the sign that the first activation has run.
    ASSERT_TRUE(WaitFor([&] { return !Form->OnActivate().Assigned(); }));
  }
  TMainForm* Form = nullptr;
  std::vector<std::string> Reports;
};

}  // namespace

TEST_F(MainWindowSupport, TheLayoutPlacesTheSupporterWithTheProductsValues) {
  Create();
  TSetupSupporter* s = Form->SetSup;
  ASSERT_NE(s, nullptr);
  EXPECT_EQ(s->Owner(), Form);
  EXPECT_EQ(Form->FindComponent("SetSup"), s);
  EXPECT_EQ(s->CompanyName(), "ORVAN");
  EXPECT_EQ(s->CardNameA(), "QSX-44");
  EXPECT_NE(s->CallHow().find("(555)"), std::string::npos) << s->CallHow();
  EXPECT_TRUE(s->MultiPort());
  EXPECT_TRUE(s->ChangeButtons());
  EXPECT_EQ(s->CardNameB(), "");
  EXPECT_FALSE(s->UseCardNameB());
  EXPECT_TRUE(s->bSeries());
  EXPECT_EQ(s->Channels(), 8);
  EXPECT_FALSE(s->OnGetCardString().Assigned());
  EXPECT_FALSE(s->OnBeginCalib().Assigned());
  EXPECT_EQ(s->DesignLeft(), 16);
  EXPECT_EQ(s->DesignTop(), 40);
  EXPECT_EQ(s->HelpForm(), nullptr);  // nothing is built before the first activation
}

TEST_F(MainWindowSupport, FirstActivationBuildsOnceAndTheHelpWindowOpensAboveTheMainWindow) {
  Start();
  TSetupSupporter* s = Form->SetSup;
  ASSERT_NE(s->HelpForm(), nullptr);
  TLabel* title = s->HeaderLabel();
  ASSERT_NE(title, nullptr);
  EXPECT_EQ(title->Caption(), "QSX-44 Series Settings Program");
  EXPECT_EQ(title->Parent(), Form);
  EXPECT_EQ(title->Top(), 0);
  EXPECT_EQ(title->Width(), Form->ClientWidth());
  // Visibility is waited for separately, since Start returns once the activation is done and the
  // help window may open later.
  ASSERT_TRUE(WaitFor([&] { return s->HelpForm()->Visible(); }));
  EXPECT_TRUE(sim::KeptAbove(s->HelpForm(), Form));
  EXPECT_FALSE(s->TechForm()->Visible());
  EXPECT_EQ(s->PCIForm(), nullptr);
  // No installed-cards entry in this product: the sheet's three, a separator and Exit.
  EXPECT_EQ(Form->File1->Count(), 5);

  // Away to another window and back: nothing is built again.
  const int forms = Screen->FormCount();
  auto* other = new TForm(Application);
  other->Show();
  sim::Process(50);
  Form->Show();
  sim::Process(50);
  // The extra form must be gone before the count is compared, or it would be counted too.
  delete other;
  EXPECT_EQ(Screen->FormCount(), forms);
  EXPECT_EQ(Form->FindComponent("HeaderLabel"), title);
  EXPECT_TRUE(Reports.empty());
}

TEST_F(MainWindowSupport, HelpMenuShowsTheSameWindowsAgain) {
  Start();
  TSetupSupporter* s = Form->SetSup;
  THelpForm* help = s->HelpForm();
  TTechForm* tech = s->TechForm();
  ASSERT_TRUE(WaitFor([&] { return help->Visible(); }));
  const int forms = Screen->FormCount();
  for (int i = 0; i < 2; ++i) {  // shown already, and again after hiding
    sim::Choose(Form->Howtousethisprogram1);
    sim::Choose(Form->TechnicalSupport1);
    EXPECT_TRUE(help->Visible());
    EXPECT_TRUE(tech->Visible());
    EXPECT_EQ(Screen->FormCount(), forms);
    EXPECT_EQ(s->HelpForm(), help);
    EXPECT_EQ(s->TechForm(), tech);
    // The two windows are put away by different routes, Hide and the Close button. The next pass
    // expects the same pointers, so neither route may destroy its window.
    help->Hide();
    tech->CloseButton->Click();
  }
  EXPECT_NE(tech->TechMemo->Text().find("ORVAN stands ready"), std::string::npos);
}

TEST_F(MainWindowSupport, EnterInTheHelpWindowStartsTheTourAtBaseA) {
  Start();
  THelpForm* help = Form->SetSup->HelpForm();
  int clicks = 0;
  // The counter takes the place of BaseA's click handler, so the start of the tour shows up as
  // exactly one click.
  Form->BaseA->SetOnClick(TNotifyEvent(Form, [&](TObject*) { ++clicks; }));
  ASSERT_TRUE(WaitFor([&] { return help->Visible(); }));
  help->Show();
  sim::Process(20);
  sim::KeyEnter(help);
  EXPECT_FALSE(help->Visible());
  EXPECT_EQ(clicks, 1);
}

// Run blocks until the program ends, so the steps are driven from timer messages: timer 1 looks
// for the help window and then chooses Exit, timer 2 is the time limit.
TEST_F(MainWindowSupport, ExitEndsTheProgramWhileTheSupportWindowsAreOpen) {
  Create();
  std::vector<std::weak_ptr<void>> windows;
  bool timedOut = false;
  // The handler captures window by reference before it has its value, so it must return on
  // anything but WM_TIMER before reading it.
  HWND window = AllocateHWnd([&](TMessage& M) {
    if (M.Msg != WM_TIMER) return;
    // Stopping the timer first makes each one fire once; only the branch below that is still
    // waiting sets it again.
    KillTimer(window, M.WParam);
    if (M.WParam == 1) {
      TSetupSupporter* s = Form->SetSup;
      if (!s->HelpForm() || !s->HelpForm()->Visible()) {
        SetTimer(window, 1, 50);  // not yet: look again
        return;
      }
      sim::Choose(Form->TechnicalSupport1);
      // Weak references don't keep the windows alive, so they can show later whether the windows
      // were destroyed.
      windows = {s->HelpForm()->WeakRef(), s->TechForm()->WeakRef()};
      sim::Choose(Form->Exit2);
    } else {
      timedOut = true;
      // Ends Run when Exit has not done so within 5000 ms, so the test fails instead of hanging.
      Application->Terminate();
    }
  });
  SetTimer(window, 1, 50);
  SetTimer(window, 2, 5000);
  Application->Run();
  DeallocateHWnd(window);
  EXPECT_FALSE(timedOut);
  // Without two entries the loop at the end would pass over an empty list and prove nothing.
  ASSERT_EQ(windows.size(), 2u);
  delete Form;
  // Keeps TearDown from deleting the form a second time.
  Form = nullptr;
  for (const auto& w : windows) EXPECT_TRUE(w.expired());
}
