// The standard controls driven through real key and pointer events: edit box,
// combo box, memo, status bar, buttons, and the form features they need.
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <string>
#include <vector>

#include "ComCtrls.h"
#include "Forms.h"
#include "InputSim.h"
#include "LayoutReader.h"
#include "StdCtrls.h"
#include "Windows.h"

namespace {

// A shown form with the controls made by Build; deleted at the end.
struct FormFixture {
  TForm* Form = new TForm(Application);
  FormFixture() { Form->SetBounds(100, 100, 400, 300); }
  ~FormFixture() { delete Form; }
  template <class T>
  T* Add(int Left, int Top, int Width, int Height) {
    // The form is passed as the owner and set as the parent; the fixture deletes only the form.
    auto* c = new T(Form);
    c->SetParent(Form);
    c->SetBounds(Left, Top, Width, Height);
    return c;
  }
  void Show() {
    Form->Show();
    // Runs the event loop so that the effects of showing are in place before a test sends keys or
    // reads sizes.
    sim::Process(30);
  }
};

}  // namespace

TEST(Edit, TypedCharactersPassThroughOnKeyPressWhichMayDropOrReplaceThem) {
  FormFixture f;
  auto* edit = f.Add<TEdit>(10, 10, 100, 21);
  std::vector<int> seen;
  int changes = 0;
  edit->SetOnKeyPress(TKeyPressEvent(edit, [&](TObject*, char& Key) {
    seen.push_back(static_cast<unsigned char>(Key));
    // A dropped key is 0 by the time the next test looks at it, so the range check leaves it
    // alone.
    if (Key == 'x') Key = 0;                  // dropped
    if (Key >= 'a' && Key <= 'f') Key -= 32;  // upper case instead
  }));
  edit->SetOnChange(TNotifyEvent(edit, [&](TObject*) { ++changes; }));
  f.Show();
  edit->SetFocus();
  sim::Process();
  sim::Type(f.Form, "1ax2f");
  EXPECT_EQ(edit->Text(), "1A2F");
  EXPECT_EQ(seen, (std::vector<int>{'1', 'a', 'x', '2', 'f'}));
  // Five keys but four changes: the dropped x never alters the text.
  EXPECT_EQ(changes, 4);
  // Control keys arrive as the classic control characters.
  seen.clear();
  for (const char* chord : {"Ctrl+C", "Ctrl+V", "Ctrl+X", "Ctrl+A", "Ctrl+Z"}) sim::Key(f.Form, chord);
  // Each code is the letter's place in the alphabet: C is 3, V 22, X 24, A 1 and Z 26.
  EXPECT_EQ(seen, (std::vector<int>{3, 22, 24, 1, 26}));
}

TEST(Edit, AKeyHandlerCanPasteItselfThroughTheSelection) {
  FormFixture f;
  auto* edit = f.Add<TEdit>(10, 10, 100, 21);
  edit->SetText("200");
  // Paste only the hexadecimal digits of the clipboard, in upper case.
  edit->SetOnKeyPress(TKeyPressEvent(edit, [&](TObject*, char& Key) {
    if (Key != 22) return;
    // Clearing the key stops the box's own paste; otherwise "junk" would go in as well.
    Key = 0;
    // Replaces the selected "200" and leaves the caret behind the new text, at 2 with nothing
    // selected.
    edit->SetSelText("3F");
  }));
  f.Show();
  edit->SetFocus();
  sim::Process();
  edit->SelectAll();
  EXPECT_EQ(edit->SelLength(), 3);
  EXPECT_EQ(edit->SelText(), "200");
  sim::SetClipboard("junk");
  sim::Key(f.Form, "Ctrl+V");
  EXPECT_EQ(edit->Text(), "3F");
  EXPECT_EQ(edit->SelStart(), 2);
  EXPECT_EQ(edit->SelLength(), 0);
  // Without the handler the box pastes the clipboard itself.
  edit->SetOnKeyPress(TKeyPressEvent());
  sim::Key(f.Form, "Ctrl+V");
  // The caret still stands after "3F", so the clipboard text is appended.
  EXPECT_EQ(edit->Text(), "3Fjunk");
}

TEST(Edit, ReadOnlyRefusesTypingAndTextWorksWithoutAWindow) {
  // No owner, parent or window here: text and selection must work from the control's own state.
  TEdit loose(nullptr);
  loose.SetText("abc");
  loose.SetSelStart(1);
  loose.SetSelLength(5);  // clipped to the text
  // From position 1 of "abc" only two characters remain, so the length of 5 becomes 2.
  EXPECT_EQ(loose.SelText(), "bc");
  loose.SetSelText("Z");
  EXPECT_EQ(loose.Text(), "aZ");

  FormFixture f;
  auto* edit = f.Add<TEdit>(10, 10, 100, 21);
  edit->SetText("keep");
  // Read-only bars the user's typing; the text set by code just before stays.
  edit->SetReadOnly(true);
  f.Show();
  edit->SetFocus();
  sim::Process();
  sim::Type(f.Form, "xyz");
  EXPECT_EQ(edit->Text(), "keep");
}

TEST(ComboBox, ItemsFollowAndOnlyTheUserRaisesOnChange) {
  FormFixture f;
  auto* combo = f.Add<TComboBox>(10, 10, 120, 21);
  combo->Items()->Add("None");
  combo->Items()->Add("IRQ2");
  combo->Items()->Add("IRQ3");
  int changes = 0;
  combo->SetOnChange(TNotifyEvent(combo, [&](TObject*) { ++changes; }));
  f.Show();
  // Adding items selects none of them.
  EXPECT_EQ(combo->ItemIndex(), -1);
  EXPECT_EQ(combo->Text(), "");
  combo->SetItemIndex(1);
  EXPECT_EQ(combo->Text(), "IRQ2");
  EXPECT_EQ(changes, 0);  // code, not the user
  combo->SetFocus();
  sim::Process();
  sim::Key(f.Form, "Down");
  EXPECT_EQ(combo->ItemIndex(), 2);
  // Down moves from item 1 to 2 and counts as one user change.
  EXPECT_EQ(changes, 1);
  // Alt+Down opens the list; arrows and Enter pick.
  sim::Key(f.Form, "Alt+Down");
  EXPECT_TRUE(combo->DroppedDown());
  sim::Key(f.Form, "Up");
  sim::KeyEnter(f.Form);
  EXPECT_FALSE(combo->DroppedDown());
  EXPECT_EQ(combo->ItemIndex(), 1);
  // Up and Enter in the open list together raise a single change, from 1 to 2.
  EXPECT_EQ(changes, 2);
  // Typing: OnChange for each character; a text that is no item selects nothing.
  combo->SetText("");
  sim::Type(f.Form, "IRQ");
  // Three typed characters take the count from 2 to 5, so clearing the text by code added nothing.
  EXPECT_EQ(changes, 5);
  EXPECT_EQ(combo->ItemIndex(), -1);
  sim::Type(f.Form, "3");
  // The text is now "IRQ3", which equals item 2, so the index follows what was typed.
  EXPECT_EQ(combo->ItemIndex(), 2);
  // The list changes under the box.
  combo->Items()->Delete(2);
  EXPECT_EQ(combo->Items()->Count(), 2);
  combo->SetItemIndex(5);  // out of range: nothing
  // Two items are left, so only 0 and 1 are valid; 5 ends with no selection.
  EXPECT_EQ(combo->ItemIndex(), -1);
}

TEST(Memo, LinesFollowAndOptionsApply) {
  FormFixture f;
  auto* memo = f.Add<TMemo>(10, 10, 200, 80);
  memo->Lines()->Add("first");
  memo->Lines()->Add("second");
  EXPECT_TRUE(memo->WordWrap());
  // Lines are joined by CR LF, with no break after the last one.
  EXPECT_EQ(memo->Text(), "first\r\nsecond");
  f.Show();
  memo->SetFocus();
  sim::Process();
  sim::Type(f.Form, "x");
  EXPECT_EQ(memo->Lines()->Count(), 2);
  // The caret starts at the beginning even though lines were added by code, so x lands in front of
  // "first".
  EXPECT_EQ(memo->Lines()->Get(0), "xfirst");
  memo->SetReadOnly(true);
  // Changed while the memo is on screen; the next key checks that read-only still holds
  // afterwards.
  memo->SetScrollBars(ssVertical);
  sim::Type(f.Form, "y");
  EXPECT_EQ(memo->Lines()->Get(0), "xfirst");
  // Code may still empty a memo that is read-only to the user.
  memo->Lines()->Clear();
  EXPECT_EQ(memo->Text(), "");
}

TEST(StatusBar, SitsAtTheBottomUnlessPlacedByBounds) {
  FormFixture f;
  auto* bar = new TStatusBar(f.Form);
  bar->SetParent(f.Form);
  EXPECT_EQ(bar->Align(), alBottom);
  f.Show();
  EXPECT_EQ(bar->Top() + bar->Height(), f.Form->ClientHeight());
  EXPECT_EQ(bar->Width(), f.Form->ClientWidth());
  // The alignment has to go first, as an aligned bar takes its place from the form and not from
  // its bounds.
  bar->SetAlign(alNone);
  bar->SetBounds(0, 50, 150, 19);
  TStatusPanel* panel = bar->Panels()->Add();
  panel->SetBevel(pbNone);
  panel->SetText("ready");
  sim::Process();
  // Neither the new panel nor the event loop may move the bar back to the bottom.
  EXPECT_EQ(bar->BoundsRect(), Bounds(0, 50, 150, 19));
  EXPECT_EQ(bar->Panels()->Count(), 1);
  // Panels count from 0, so with one panel index 1 is already out of range.
  EXPECT_THROW(bar->Panels()->Items(1), EListError);
}

TEST(Buttons, EnterAndEscapeReachDefaultAndCancelWhateverHasTheFocus) {
  FormFixture f;
  auto* ok = f.Add<TButton>(10, 200, 75, 25);
  auto* cancel = f.Add<TButton>(100, 200, 75, 25);
  ok->SetDefault(true);
  cancel->SetCancel(true);
  std::vector<std::string> log;
  ok->SetOnClick(TNotifyEvent(ok, [&](TObject*) { log.push_back("ok"); }));
  cancel->SetOnClick(TNotifyEvent(cancel, [&](TObject*) { log.push_back("cancel"); }));
  auto* edit = f.Add<TEdit>(10, 10, 100, 21);
  auto* combo = f.Add<TComboBox>(10, 40, 100, 21);
  combo->Items()->Add("a");
  auto* memo = f.Add<TMemo>(10, 70, 100, 60);
  memo->SetReadOnly(true);
  f.Show();
  for (TWinControl* c : std::vector<TWinControl*>{edit, combo, memo}) {
    c->SetFocus();
    sim::Process();
    // Stops the test if the focus did not move, as the keys would then prove nothing about this
    // control.
    ASSERT_TRUE(sim::HasFocus(c)) << c->ClassName();
    sim::KeyEnter(f.Form);
    sim::KeyEscape(f.Form);
  }
  // One "ok" and one "cancel" for each of the three controls; the memo passes Enter on because it
  // is read-only.
  EXPECT_EQ(log, (std::vector<std::string>{"ok", "cancel", "ok", "cancel", "ok", "cancel"}));
  // An editable memo keeps Enter for its new line.
  log.clear();
  memo->SetReadOnly(false);
  memo->SetFocus();
  sim::Process();
  sim::KeyEnter(f.Form);
  EXPECT_TRUE(log.empty());
  // Enter in the empty memo splits it into two empty lines.
  EXPECT_EQ(memo->Lines()->Count(), 2);
  // A focused button is pressed by Space, and by Enter.
  cancel->SetFocus();
  sim::Process();
  sim::Key(f.Form, "Space");
  sim::KeyEnter(f.Form);
  // Enter presses the focused button here, although the other one is the default.
  EXPECT_EQ(log, (std::vector<std::string>{"cancel", "cancel"}));
}

TEST(Buttons, TabOrderStoredBeforeTheWindowsExistHolds) {
  // One made third goes first; the others keep their order after it.
  FormFixture f;
  auto* a = f.Add<TEdit>(10, 10, 100, 21);
  auto* b = f.Add<TEdit>(10, 40, 100, 21);
  auto* c = f.Add<TButton>(10, 70, 75, 25);
  auto* d = f.Add<TEdit>(10, 100, 100, 21);
  // Creation order is a, b, c, d; moving c to 0 must give c, a, b, d.
  c->SetTabOrder(0);
  f.Show();
  c->SetFocus();
  sim::Process();
  std::vector<TWinControl*> chain;
  for (int i = 0; i < 4; ++i) {
    // Notes who has the focus before each Tab, so the starting control is the first entry.
    for (TWinControl* w : std::vector<TWinControl*>{a, b, c, d})
      if (sim::HasFocus(w)) chain.push_back(w);
    sim::Key(f.Form, "Tab");
  }
  EXPECT_EQ(chain, (std::vector<TWinControl*>{c, a, b, d}));
}

TEST(Layout, StandardControlsReadTheirPublishedProperties) {
  TForm form(Application);
  ReadLayout(&form, R"(object Form1: TForm
  object Label29: TLabel
    Left = 141
    Top = 21
    Width = 14
    Height = 13
    Alignment = taRightJustify
    Caption = 'LD'
  end
  object Wide: TLabel
    Left = 141
    Top = 40
    Width = 40
    Height = 20
    Alignment = taRightJustify
    Caption = 'LD'
  end
  object LoadBox: TComboBox
    Left = 9
    Top = 21
    Width = 112
    Height = 21
    ItemHeight = 13
    TabOrder = 0
    Items.Strings = ('None' '120 ohm TRx+ to TRx-')
  end
  object BaseEdit: TEdit
    Left = 60
    Top = 8
    Width = 41
    Height = 21
    TabOrder = 1
    Text = '200'
  end
  object StatusMemo: TMemo
    Left = 6
    Top = 60
    Width = 100
    Height = 40
    ReadOnly = True
    ScrollBars = ssVertical
    Lines.Strings = ('one' 'two')
  end
  object Bar: TStatusBar
    SimplePanel = True
    SimpleText = 'ready'
  end
end)");
  // Looked up by the names in the text above; each cast must match the class given there.
  auto* label = static_cast<TLabel*>(form.FindComponent("Label29"));
  auto* combo = static_cast<TComboBox*>(form.FindComponent("LoadBox"));
  auto* edit = static_cast<TEdit*>(form.FindComponent("BaseEdit"));
  auto* memo = static_cast<TMemo*>(form.FindComponent("StatusMemo"));
  auto* bar = static_cast<TStatusBar*>(form.FindComponent("Bar"));
  ASSERT_TRUE(label && combo && edit && memo && bar);
  // The right-justified label sizes itself to its caption and keeps its right edge.
  EXPECT_EQ(label->Left() + label->Width(), 155);
  // The stored right edge is 141 + 14 = 155; the width depends on the font, so only its sign is
  // checked.
  EXPECT_GT(label->Width(), 0);
  auto* wide = static_cast<TLabel*>(form.FindComponent("Wide"));
  EXPECT_EQ(wide->Width(), label->Width());  // the caption's width, not the stored 40
  // 141 + 40 = 181: the label shrinks to its caption by moving its left edge.
  EXPECT_EQ(wide->Left() + wide->Width(), 181);
  EXPECT_EQ(wide->Height(), 13);
  EXPECT_EQ(combo->Items()->Count(), 2);
  EXPECT_EQ(combo->ItemIndex(), -1);
  EXPECT_EQ(combo->ItemHeight(), 13);
  EXPECT_EQ(edit->Text(), "200");
  // The order read from the layout is available though the form was never shown.
  EXPECT_EQ(edit->StoredTabOrder(), 1);
  EXPECT_TRUE(memo->ReadOnly());
  EXPECT_EQ(memo->ScrollBars(), ssVertical);
  EXPECT_EQ(memo->Lines()->Get(1), "two");
  EXPECT_TRUE(bar->SimplePanel());
  // Controls take the form's font unless they set their own.
  form.Font()->SetHeight(-13);
  // The form's font changes after the controls were read, and they still follow it.
  EXPECT_EQ(edit->Font()->Height(), -13);
  EXPECT_EQ(combo->Font()->Height(), -13);
}

// Qt's side of the layer's timers: ticks come through its loop, a tick may
// stop its own timer (Qt's record of it goes while it runs), a window that
// goes stops its timers there, and an interval longer than Qt keeps is
// refused. Periods, restarts and kills on the clock are in the core suite
// (tests/core/test_layertimers.cpp).
TEST(Timers, TicksArriveThroughQtsLoopAndATickMayStopItsOwnTimer) {
  auto waitFor = [](const std::function<bool()>& Done) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(3);
    while (!Done() && std::chrono::steady_clock::now() < deadline) sim::Process(5);
    return Done();
  };
  int ticks = 0;
  HWND window = AllocateHWnd([&](TMessage& M) {
    if (M.Msg == WM_TIMER && M.WParam == 7) ++ticks;
  });
  EXPECT_EQ(SetTimer(window, 7, 10), 7u);
  EXPECT_TRUE(waitFor([&] { return ticks >= 2; }));
  EXPECT_TRUE(KillTimer(window, 7));
  EXPECT_EQ(SetTimer(window, 2, 0xFFFFFFFFu), 0u);  // longer than the system keeps
  SetTimer(window, 3, 5);
  DeallocateHWnd(window);

  ticks = 0;
  window = AllocateHWnd([&](TMessage& M) {
    if (M.Msg != WM_TIMER) return;
    ++ticks;
    KillTimer(window, M.WParam);
  });
  SetTimer(window, 4, 5);
  EXPECT_TRUE(waitFor([&] { return ticks >= 1; }));
  sim::Process(50);  // ten periods more: a timer still running would have ticked again
  EXPECT_EQ(ticks, 1);
  DeallocateHWnd(window);
}

TEST(MessageBoxes, TheResponderHearsTextCaptionAndFlags) {
  std::vector<uint32_t> flags;
  Application->SetMessageBoxResponder([&](const std::string& Text, const std::string& Caption, uint32_t F) {
    flags.push_back(F);
    // The responder's return value becomes the result of MessageBox, so the two calls get
    // different answers.
    return Text == "Retry?" && Caption == "Setup" ? IDRETRY : IDNO;
  });
  EXPECT_EQ(Application->MessageBox("Retry?", "Setup", MB_RETRYCANCEL | MB_ICONWARNING | MB_TOPMOST), IDRETRY);
  EXPECT_EQ(Application->MessageBox("Sure?", "", MB_YESNO | MB_DEFBUTTON2 | MB_SETFOREGROUND), IDNO);
  // Removed before flags goes out of scope, because the responder holds a reference to it.
  Application->SetMessageBoxResponder(nullptr);
  // The flags must arrive whole, including the bits for icon, default button and window placement.
  EXPECT_EQ(flags, (std::vector<uint32_t>{MB_RETRYCANCEL | MB_ICONWARNING | MB_TOPMOST,
                                          MB_YESNO | MB_DEFBUTTON2 | MB_SETFOREGROUND}));
}

// The box or button with the keyboard shows a ring two pixels wide along its
// edge, the same on every side; the others show none.
TEST(Focus, TheControlWithTheKeyboardShowsARingAlongItsEdge) {
  FormFixture f;
  auto* edit = f.Add<TEdit>(10, 10, 120, 24);
  auto* combo = f.Add<TComboBox>(10, 50, 120, 24);
  combo->Items()->Add("IRQ5");
  auto* memo = f.Add<TMemo>(10, 90, 160, 60);
  memo->SetReadOnly(true);
  auto* button = f.Add<TButton>(10, 170, 80, 25);
  f.Show();
  const std::vector<TWinControl*> controls = {edit, combo, memo, button};
  // The colour at the middle of the left and right edges, one pixel in.
  auto ring = [](TWinControl* C) {
    const int y = C->Height() / 2;
    return std::make_pair(sim::ShownColorAt(C, 1, y), sim::ShownColorAt(C, C->Width() - 2, y));
  };
  std::vector<TColor> rings;
  for (size_t i = 0; i < controls.size(); ++i) {
    SCOPED_TRACE(controls[i]->ClassName());
    TWinControl* other = controls[(i + 1) % controls.size()];
    other->SetFocus();
    ASSERT_TRUE(sim::ProcessUntil([&] { return sim::HasFocus(other); }));
    const TColor unfocused = ring(controls[i]).first;
    controls[i]->SetFocus();
    ASSERT_TRUE(sim::ProcessUntil([&] { return sim::HasFocus(controls[i]); }));
    const auto [left, right] = ring(controls[i]);
    EXPECT_EQ(left, right) << "the ring is not the same on both sides";
    EXPECT_NE(left, unfocused) << "no ring along the edge";
    EXPECT_EQ(sim::ShownColorAt(controls[i], 0, controls[i]->Height() / 2), left) << "the ring is not two pixels wide";
    rings.push_back(left);
  }
  // One colour on every kind of control.
  for (TColor c : rings) EXPECT_EQ(c, rings.front());
}
