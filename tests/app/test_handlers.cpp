// The main window's option handlers, driven in their popups through real
// keys, clicks and menu choices: the base-address entry and its commit, the
// interrupt bank and its combo box, the termination choice, and a seeded
// random run over all three.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include "InputSim.h"
#include "MainWindowTest.h"
#include "template.h"

namespace {

// The main window shown, with its menus made and the help window away.
class Handlers : public MainWindowTest {
 protected:
  void SetUp() override {
    RecordReports();
    MainWindowTest::SetUp();
    sim::Process(50);
    PutAwayHelpWindow(Form);
    sim::PaintNow(Form->BoardImage1);
  }

  // Opens an option's popup from the "&Settings" menu, pinned and focused.
  TPopupForm* Open(const char* Entry) {
    sim::Choose(dynamic_cast<TMenuItem*>(Form->FindComponent(Entry)));
    sim::Process(30);
    auto* entry = dynamic_cast<TMenuItem*>(Form->FindComponent(Entry));
    const std::string caption = entry ? TBoardHighlight::StripAmpersands(entry->Caption()) : std::string();
    for (int i = 0; i < Screen->FormCount(); ++i)
      if (auto* p = dynamic_cast<TPopupForm*>(Screen->Forms(i)); p && p->Visible() && p->Caption() == caption) return p;
    return nullptr;
  }
  TMemo* MemoOf(TPopupForm* P) { return dynamic_cast<TMemo*>(P->FindComponent("StatusMemo")); }
  // Replaces what the base-address box holds by typing Text.
  void TypeAddress(const std::string& Text) {
    sim::ClickAt(Form->BaseEdit, 5, 5);
    sim::Key(Form, "Ctrl+A");
    if (Text.empty())
      sim::Type(Form, "\b");
    else
      sim::Type(Form, Text);
  }
  // The base-address box after Enter.
  std::string Commit() {
    sim::KeyEnter(Form);
    return Form->BaseEdit->Text();
  }
  // Which of the eleven interrupt jumpers are closed, as "0000100000" digits.
  std::string IRQClosed() const {
    std::string out;
    for (TTwoJumper* j : Form->IRQJumpers) out += j->Closed() ? '1' : '0';
    return out;
  }
  static std::string OnlyClosed(int K) {
    std::string out(11, '0');
    if (K >= 1 && K <= 11) out[K - 1] = '1';
    return out;
  }
  void ClickIRQJumper(int K) { sim::ClickAt(Form->IRQPanel, 80 + 17, 18 * K - 18 + 9); }
  // Where the jumper is: it moves along when the combo box before it widens to its text.
  void ClickLoadJumper() { sim::ClickAt(Form->LoadPanel, Form->LoadJumper->Left() + 17, Form->LoadJumper->Top() + 9); }
  // Into a combo box's text, then keys.
  void ComboKeys(TComboBox* Box, const std::vector<std::string>& Chords) {
    sim::ClickAt(Box, 10, 10);
    for (const std::string& c : Chords) sim::Key(Form, c);
  }
};

}  // namespace

TEST_F(Handlers, CommittedEntries) {
  ASSERT_NE(Open("BaseAddress1"), nullptr);
  struct Case {
    std::string Typed, Shown;
  } const cases[] = {
      {"200", "200"},      {"204", "200"},  // 64.5 goes to 64
      {"20C", "210"},                       // 65.5 goes to 66
      {"205", "208"},      {"1F4", "1F0"},      {"3F4", "3F0"},       {"3FC", "3F0"},
      {"FC", "100"},       {"F4", "100"},       {"0", "100"},         {"2A8", "2A8"},
      {"FFFFFFFF", "3F0"}, {"7FFFFFFC", "3F0"}, {"ABCDEF123", "3F0"},  // the last digit does not fit 32 bits
      {"2a8", "2A8"},      {"", "100"},         {"0000208", "208"},   {"3F8", "3F0"},
      {"104", "100"},      {"10C", "110"},      {"FFFFFFFFF", "3F0"},
  };
  for (const auto& c : cases) {
    TypeAddress(c.Typed);
    EXPECT_EQ(Commit(), c.Shown) << "typed '" << c.Typed << "'";
    EXPECT_EQ(Form->BaseBA->BaseAddressStr(), c.Shown) << "typed '" << c.Typed << "'";
  }
  EXPECT_TRUE(Reports.empty()) << Reports.front();
}

TEST_F(Handlers, TypingShowsUpperCaseDropsOtherKeysAndNeverCommitsByItself) {
  TPopupForm* popup = Open("BaseAddress1");
  ASSERT_NE(popup, nullptr);
  TypeAddress("2a8");
  EXPECT_EQ(Form->BaseEdit->Text(), "2A8");
  EXPECT_EQ(Form->BaseBA->BaseAddressStr(), "200");
  // Keys that put nothing into the box, printable or not.
  for (const char* chord : {"g", "x", "-", " ", "Ctrl+B", "Ctrl+Y", "Ctrl+D"}) {
    sim::Key(Form, chord);
    EXPECT_EQ(Form->BaseEdit->Text(), "2A8") << chord;
  }
  // Every character of every key event goes through the filter, in order,
  // those beyond one byte too, from the keyboard and from an input method.
  for (const char* text : {"\u20ac", "\U0001F600", "\u0131", "\u0130", "\u05d0", "\u0627", "\u00e9", "G"}) {
    sim::TypeAtOnce(Form, text);
    sim::Commit(Form, text);
    EXPECT_EQ(Form->BaseEdit->Text(), "2A8") << text;
  }
  sim::Key(Form, "End");
  sim::TypeAtOnce(Form, "2\u20ac8");
  EXPECT_EQ(Form->BaseEdit->Text(), "2A828");
  sim::Commit(Form, "\u05d0c\u00e9");
  EXPECT_EQ(Form->BaseEdit->Text(), "2A828C");
  sim::Key(Form, "Ctrl+A");
  sim::Type(Form, "2a8");
  // Editing keys still edit.
  sim::Key(Form, "Home");
  sim::Key(Form, "Delete");
  EXPECT_EQ(Form->BaseEdit->Text(), "A8");
  sim::Type(Form, "3\b1");
  EXPECT_EQ(Form->BaseEdit->Text(), "1A8");
  EXPECT_EQ(Form->BaseBA->BaseAddressStr(), "200");
  // Closing the popup without Enter commits nothing.
  sim::ClickAt(dynamic_cast<TButton*>(popup->FindComponent("DoneButton")), 5, 5);
  EXPECT_FALSE(popup->Visible());
  EXPECT_EQ(Form->BaseBA->BaseAddressStr(), "200");
  ASSERT_EQ(Open("BaseAddress1"), popup);
  EXPECT_EQ(Form->BaseBA->BaseAddressStr(), "200");
  EXPECT_TRUE(Reports.empty()) << Reports.front();
}

TEST_F(Handlers, ClipboardKeysCopyPasteCutSelectAndUndoAndEnterCommitsWhatWasPasted) {
  ASSERT_NE(Open("BaseAddress1"), nullptr);
  sim::ClickAt(Form->BaseEdit, 5, 5);
  sim::Key(Form, "Ctrl+A");
  sim::Key(Form, "Ctrl+C");
  EXPECT_EQ(sim::ClipboardText(), "200");
  sim::Key(Form, "Ctrl+X");
  EXPECT_EQ(Form->BaseEdit->Text(), "");
  EXPECT_EQ(Form->BaseBA->BaseAddressStr(), "200");
  sim::Key(Form, "Ctrl+Z");
  EXPECT_EQ(Form->BaseEdit->Text(), "200");
  struct Case {
    std::string Pasted, Shown;
  } const cases[] = {
      {"2 00", "200"},      // only the blank goes
      {"2G00", "200"},      // a letter beyond F goes
      {"0x2a8", "2A8"},     // as a programmer writes it
      {"  3f0 \t", "3F0"},  // blanks and a tab around it
      {"zz top", "100"},    // no hex digit: the lowest address
      {"12345678901234567890", "3F0"},
  };
  std::string committed = "200";
  for (const auto& c : cases) {
    sim::SetClipboard(c.Pasted);
    sim::Key(Form, "Ctrl+A");
    sim::Key(Form, "Ctrl+V");
    // The box holds what was pasted; only Enter makes an address of it.
    if (c.Pasted == "2 00") {
      EXPECT_EQ(Form->BaseEdit->Text(), "2 00");
    }
    EXPECT_EQ(Form->BaseBA->BaseAddressStr(), committed) << "pasted '" << c.Pasted << "'";
    EXPECT_EQ(Commit(), c.Shown) << "pasted '" << c.Pasted << "'";
    committed = c.Shown;
    EXPECT_EQ(Form->BaseBA->BaseAddressStr(), c.Shown) << "pasted '" << c.Pasted << "'";
  }
  EXPECT_TRUE(Reports.empty()) << Reports.front();
}

TEST_F(Handlers, InterruptBankBuiltOnceFollowsTheBoxAndTheJumpers) {
  TPopupForm* popup = Open("IRQLevel1");
  ASSERT_NE(popup, nullptr);
  // The first entry built the bank: eleven jumpers and labels in one column.
  ASSERT_EQ(Form->IRQJumpers.size(), 11u);
  ASSERT_EQ(Form->IRQLabels.size(), 11u);
  const char* captions[] = {"IRQ2",  "IRQ3",  "IRQ4",  "IRQ5",  "IRQ6", "IRQ7",
                            "IRQ10", "IRQ11", "IRQ12", "IRQ14", "IRQ15"};
  for (int k = 1; k <= 11; ++k) {
    TTwoJumper* j = Form->IRQJumpers[k - 1];
    TLabel* l = Form->IRQLabels[k - 1];
    EXPECT_EQ(j->Tag(), k);
    EXPECT_EQ(j->BoundsRect(), Bounds(80, 18 * k - 18, 34, 18)) << k;
    EXPECT_EQ(j->Owner(), Form);
    EXPECT_EQ(j->Parent(), Form->IRQPanel);
    EXPECT_EQ(j->OnClick().Object(), Form);
    EXPECT_EQ(l->Owner(), Form);
    EXPECT_EQ(l->Parent(), Form->IRQPanel);
    EXPECT_EQ(l->Left(), 120) << k;
    EXPECT_EQ(l->Top(), 18 * k - 16) << k;
    EXPECT_EQ(l->Caption(), captions[k - 1]);
    EXPECT_EQ(Form->IRQBox->Items()->Get(k), captions[k - 1]);
  }
  EXPECT_EQ(Form->IRQBox->ItemIndex(), 0);
  EXPECT_EQ(IRQClosed(), OnlyClosed(0));

  // IRQ5 from the keyboard, then jumper 7 twice.
  ComboKeys(Form->IRQBox, {"Down", "Down", "Down", "Down"});
  EXPECT_EQ(Form->IRQBox->Text(), "IRQ5");
  EXPECT_EQ(IRQClosed(), OnlyClosed(4));
  EXPECT_EQ(Form->IRQJumpers[3]->Top(), 54);
  ClickIRQJumper(7);
  EXPECT_EQ(IRQClosed(), OnlyClosed(7));
  EXPECT_EQ(Form->IRQBox->Text(), "IRQ10");
  EXPECT_EQ(Form->IRQBox->ItemIndex(), 7);
  ClickIRQJumper(7);
  EXPECT_EQ(IRQClosed(), OnlyClosed(0));
  EXPECT_EQ(Form->IRQBox->Text(), "None");
  // A level typed into the box, and a text that is no level.
  ComboKeys(Form->IRQBox, {"Ctrl+A"});
  sim::Type(Form, "irq12");
  EXPECT_EQ(IRQClosed(), OnlyClosed(9));
  sim::Type(Form, "x");
  EXPECT_EQ(Form->IRQBox->ItemIndex(), -1);
  EXPECT_EQ(IRQClosed(), OnlyClosed(0));

  // Away to the memo and back: the panel is entered again and starts afresh,
  // with the same eleven jumpers and labels.
  ClickIRQJumper(2);
  ASSERT_EQ(IRQClosed(), OnlyClosed(2));
  sim::ClickAt(MemoOf(popup), 5, 5);
  ComboKeys(Form->IRQBox, {});
  EXPECT_EQ(Form->IRQBox->Text(), "None");
  EXPECT_EQ(IRQClosed(), OnlyClosed(0));
  EXPECT_EQ(Form->IRQPanel->ControlCount(), 1 + 22);
  EXPECT_EQ(Form->IRQJumpers.size(), 11u);
  // A popup shown again gives the focus back where it was: nothing is
  // entered, the choice stands.
  ClickIRQJumper(11);
  sim::KeyEscape(Form);
  ASSERT_FALSE(popup->Visible());
  ASSERT_EQ(Open("IRQLevel1"), popup);
  EXPECT_EQ(IRQClosed(), OnlyClosed(11));
  EXPECT_EQ(Form->IRQBox->Text(), "IRQ15");
  EXPECT_EQ(Form->IRQPanel->ControlCount(), 1 + 22);
  EXPECT_TRUE(Reports.empty()) << Reports.front();
}

TEST_F(Handlers, TerminationFollowsTheBoxAndTheJumper) {
  TPopupForm* popup = Open("Load1");
  ASSERT_NE(popup, nullptr);
  EXPECT_EQ(Form->LoadBox->Text(), "None");
  EXPECT_FALSE(Form->LoadJumper->Closed());
  ComboKeys(Form->LoadBox, {"Down"});
  EXPECT_EQ(Form->LoadBox->ItemIndex(), 1);
  EXPECT_TRUE(Form->LoadJumper->Closed());
  ClickLoadJumper();
  EXPECT_FALSE(Form->LoadJumper->Closed());
  EXPECT_EQ(Form->LoadBox->Text(), "None");
  ClickLoadJumper();
  EXPECT_TRUE(Form->LoadJumper->Closed());
  EXPECT_EQ(Form->LoadBox->Text(), "120 ohm TRx+ to TRx-");
  // Entered again, the box says "None" while the jumper keeps its state.
  sim::ClickAt(MemoOf(popup), 5, 5);
  ComboKeys(Form->LoadBox, {});
  EXPECT_EQ(Form->LoadBox->Text(), "None");
  EXPECT_TRUE(Form->LoadJumper->Closed());
  ComboKeys(Form->LoadBox, {"Down", "Up"});
  EXPECT_EQ(Form->LoadBox->ItemIndex(), 0);
  EXPECT_FALSE(Form->LoadJumper->Closed());
  // A typed text that is no item counts as a termination.
  ComboKeys(Form->LoadBox, {"Ctrl+A"});
  sim::Type(Form, "maybe");
  EXPECT_EQ(Form->LoadBox->ItemIndex(), -1);
  EXPECT_TRUE(Form->LoadJumper->Closed());
  EXPECT_TRUE(Reports.empty()) << Reports.front();
}

// Random typing, pasting and Enter in the base-address box, and random picks,
// typing and clicks in the other two panels, with popups closed and opened
// again now and then. HANDLERS_RANDOM_EVENTS and HANDLERS_RANDOM_SEED make a
// longer or another run (tools/random_handlers.sh).
TEST_F(Handlers, ASeededRandomRunKeepsEveryPictureInStep) {
  const char* eventsEnv = std::getenv("HANDLERS_RANDOM_EVENTS");
  const char* seedEnv = std::getenv("HANDLERS_RANDOM_SEED");
  const long events = eventsEnv ? std::strtol(eventsEnv, nullptr, 10) : 3000;
  const unsigned seed = seedEnv ? static_cast<unsigned>(std::strtoul(seedEnv, nullptr, 10)) : 20241216u;
  std::mt19937 rng(seed);
  auto pick = [&](int N) { return static_cast<int>(rng() % static_cast<unsigned>(N)); };
  const std::string typed = "0123456789abcdefABCDEFgGxX -.!~";
  const std::vector<std::string> pastes = {"2 00", "2G00", "0x3f8", "", "FFFFFFFFFFFF", "1a0\n", "zz", "3F0", "7"};
  const std::vector<std::string> chords = {"Ctrl+A", "Ctrl+C", "Ctrl+X", "Ctrl+Z", "Ctrl+V", "Home", "Delete"};
  const char* entries[] = {"BaseAddress1", "IRQLevel1", "Load1"};
  TPopupForm* popups[3] = {Open("BaseAddress1"), Open("IRQLevel1"), Open("Load1")};
  for (TPopupForm* p : popups) ASSERT_NE(p, nullptr);

  long commits = 0, irqActs = 0, loadActs = 0, reopens = 0;
  const auto start = std::chrono::steady_clock::now();
  for (long i = 0; i < events; ++i) {
    const int which = pick(3);
    if (!popups[which]->Visible() || pick(200) == 0) {
      // Now and then Done, or Escape while the popup has the focus, and the
      // menu opens it again.
      if (popups[which]->Visible()) {
        if (pick(2))
          sim::ClickAt(dynamic_cast<TButton*>(popups[which]->FindComponent("DoneButton")), 5, 5);
        else if (sim::HasFocus(popups[which]))
          sim::KeyEscape(popups[which]);
        else
          sim::CloseBox(popups[which]);
      }
      ASSERT_FALSE(popups[which]->Visible()) << "event " << i;
      // As a window manager does, the focus goes back to the main window.
      Form->Show();
      sim::Process(5);
      ASSERT_EQ(Open(entries[which]), popups[which]) << "event " << i;
      ++reopens;
      continue;
    }
    // Keys go to the active window: a click on the option's circle brings
    // its pinned popup to the front, as it would for a user.
    if (!popups[which]->Active()) {
      TBoardHighlight* circle = which == 0 ? Form->BaseA : which == 1 ? Form->IRQ : Form->Load;
      sim::ClickAt(Form->BoardImage1, circle->Left() + circle->Width() / 2, circle->Top() + circle->Height() / 2);
      sim::Process(5);
      ASSERT_TRUE(popups[which]->Active()) << "event " << i;
    }
    bool committed = false;
    switch (which) {
      case 0: {
        if (!sim::HasFocus(Form->BaseEdit)) sim::ClickAt(Form->BaseEdit, 5, 5);
        const int r = pick(20);
        if (r < 10) {
          sim::Type(Form, std::string(1, typed[pick(static_cast<int>(typed.size()))]));
        } else if (r < 13) {
          sim::Type(Form, "\b");
        } else if (r < 15) {
          sim::SetClipboard(pastes[pick(static_cast<int>(pastes.size()))]);
          sim::Key(Form, "Ctrl+V");
        } else if (r < 18) {
          sim::Key(Form, chords[pick(static_cast<int>(chords.size()))]);
        } else {
          sim::KeyEnter(Form);
          committed = true;
          ++commits;
        }
        break;
      }
      case 1: {
        ++irqActs;
        const int r = pick(10);
        if (r < 4)
          ClickIRQJumper(1 + pick(11));
        else if (r < 7)
          ComboKeys(Form->IRQBox, {pick(2) ? "Down" : "Up"});
        else if (r < 8)
          ComboKeys(Form->IRQBox, {"Ctrl+A", std::string(1, "IRQ1257x"[pick(8)])});
        else
          sim::ClickAt(MemoOf(popups[1]), 5, 5);
        break;
      }
      default: {
        ++loadActs;
        const int r = pick(10);
        if (r < 4)
          ClickLoadJumper();
        else if (r < 8)
          ComboKeys(Form->LoadBox, {pick(2) ? "Down" : "Up"});
        else
          sim::ClickAt(MemoOf(popups[2]), 5, 5);
        break;
      }
    }
    // The switches always show a valid address; after Enter, the one the box shows.
    const std::string shown = Form->BaseBA->BaseAddressStr();
    const long value = std::strtol(shown.c_str(), nullptr, 16);
    ASSERT_TRUE(value % 8 == 0 && value >= 0x100 && value <= 0x3F0) << "event " << i << ": " << shown;
    if (committed) {
      ASSERT_EQ(Form->BaseEdit->Text(), shown) << "event " << i;
    }
    // At most one interrupt jumper is closed, the one the box shows.
    const int index = Form->IRQBox->ItemIndex();
    ASSERT_EQ(IRQClosed(), OnlyClosed(index)) << "event " << i << ": box at " << index;
    ASSERT_TRUE(Reports.empty()) << "event " << i << ": " << Reports.front();
  }
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  std::printf(
      "random run, seed %u: %ld events (%ld commits, %ld in the interrupt panel, %ld in the termination "
      "panel, %ld popups opened again) in %.1f s\n",
      seed, events, commits, irqActs, loadActs, reopens, seconds);
}
