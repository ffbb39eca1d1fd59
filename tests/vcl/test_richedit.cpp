// The rich-text box: RTF from a stream shown run by run with its faces,
// sizes, styles and colours on the box's colour; plain lines; bad RTF; the
// stream it reads from.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ComCtrls.h"
#include "Forms.h"
#include "InputSim.h"
#include "LayoutReader.h"

namespace {

// Form must stay declared before Rich: members are initialised in that order, and Rich takes Form
// as its owner. For the same reason the destructor deletes only Form, which frees the box with it.
struct RichFixture {
  TForm* Form = new TForm(Application);
  TRichEdit* Rich = new TRichEdit(Form);
  RichFixture() {
    Form->SetBounds(100, 100, 400, 300);
    Rich->SetParent(Form);
    Rich->SetBounds(0, 0, 380, 200);
  }
  ~RichFixture() { delete Form; }
  // The stream lives only for this call, so everything the tests check later has to be taken from
  // it before LoadFromStream returns.
  void Load(const std::string& Rtf) {
    TStringStream stream(Rtf);
    Rich->Lines()->LoadFromStream(stream);
  }
};

}  // namespace

TEST(RichEdit, ShowsEachRunInItsFaceSizeStyleAndColourOnTheBoxsColour) {
  RichFixture f;
  f.Rich->SetColor(0xDDDDDD);
  f.Rich->SetReadOnly(true);
  // \fs counts half points, and the expected pixel sizes follow at 96 dots per inch: \fs32 is 16
  // pt or 21 px, \fs24 is 12 pt or 16 px, \fs20 is 10 pt or 13 px. The empty first entry of the
  // colour table makes \cf1 red and \cf2 blue.
  f.Load(R"({\rtf1\ansi{\fonttbl{\f0 Verdana;}{\f1 Arial;}}{\colortbl;\red255\green0\blue0;\red0\green0\blue255;})"
         R"(\f0\fs32\b Title\b0\par\fs24 plain {\f1\i italic} {\ul\cf1 red} {\cf2\fs20 blue}\line next\par)"
         "}");
  f.Form->Show();
  sim::Process(20);
  // \line stays inside its paragraph as U+2028, the bytes E2 80 A8, while the closing \par opens
  // one more paragraph, the empty last entry.
  EXPECT_EQ(f.Rich->Lines()->ToVector(),
            (std::vector<std::string>{"Title", "plain italic red blue\xE2\x80\xA8next", ""}));
  EXPECT_EQ(sim::ShownRichText(f.Rich),
            (std::vector<std::string>{"[DejaVu Sans 21px b #000000]Title",
                                      "[DejaVu Sans 16px #000000]plain [Liberation Sans 16px i #000000]italic"
                                      "[DejaVu Sans 16px #000000] [DejaVu Sans 16px u #FF0000]red[DejaVu Sans 16px "
                                      "#000000] [DejaVu Sans 13px #0000FF]blue[DejaVu Sans 16px #000000]\u2028next",
                                      ""}));
  // The point lies 2 pixels from the left and 4 above the bottom, below the lines of text, so it
  // shows background and no glyph.
  EXPECT_EQ(sim::ShownColorAt(f.Rich, 2, f.Rich->Height() - 4), static_cast<TColor>(0xDDDDDD));
  // Another colour later is shown as well.
  f.Rich->SetColor(clWhite);
  EXPECT_EQ(sim::ShownColorAt(f.Rich, 2, f.Rich->Height() - 4), clWhite);
}

TEST(RichEdit, PlainLinesAndPlainTextLoading) {
  RichFixture f;
  f.Rich->Font()->SetName("Arial");
  f.Rich->Font()->SetSize(10);
  f.Rich->Lines()->Add("one");
  f.Rich->Lines()->Add("{\\b two}");
  f.Form->Show();
  sim::Process(20);
  EXPECT_EQ(sim::ShownRichText(f.Rich),
            (std::vector<std::string>{"[Liberation Sans 13px #000000]one", "[Liberation Sans 13px #000000]{\\b two}"}));
  f.Rich->SetPlainText(true);
  f.Load("{\\rtf1 a}\r\nb");
  EXPECT_EQ(f.Rich->Lines()->ToVector(), (std::vector<std::string>{"{\\rtf1 a}", "b"}));
  EXPECT_EQ(f.Rich->Document().Paragraphs.size(), 2u);
  // Text ends each line with CR LF, the last one too, although the loaded text had no line end
  // after "b".
  EXPECT_EQ(f.Rich->Text(), "{\\rtf1 a}\r\nb\r\n");
}

TEST(RichEdit, BadRtfShowsWhatTextItCanWithoutFault) {
  // Text is what the shown text must begin with. In the first case the blank before the two braces
  // and the one after them both stay, hence two spaces. In the byte case 0x80 and 0xFF are read in
  // the code page, as the euro sign and U+00FF, while C3 A9 is valid UTF-8 and gives one U+00E9.
  struct Case {
    const char* Name;
    std::string Rtf;
    std::string Text;
  } cases[] = {
      {"unbalanced open", "{\\rtf1 {\\b open {{ text", "open  text"},
      {"unbalanced close", "{\\rtf1 a}} b}", "a b"},
      {"truncated control word", "{\\rtf1 x\\", "x"},
      {"truncated hex", "{\\rtf1 x\\'4", "x"},
      {"huge parameters", "{\\rtf1\\fs99999999999999999999 big \\cf4294967296 c\\u99999999999 d}", "big c"},
      {"bytes of 128 and above", std::string("{\\rtf1 \x80\xFF\xC3\xA9}"), "\xE2\x82\xAC\xC3\xBF\xC3\xA9"},
      {"nothing", "", ""},
  };
  RichFixture f;
  f.Form->Show();
  for (const Case& c : cases) {
    f.Load(c.Rtf);
    sim::Process();
    std::string text;
    for (const std::string& line : f.Rich->Lines()->ToVector()) text += line;
    EXPECT_EQ(text.substr(0, c.Text.size()), c.Text) << c.Name;
    EXPECT_EQ(sim::ShownRichText(f.Rich).size(), f.Rich->Document().Paragraphs.size()) << c.Name;
  }
  // Nested far deeper than the reader follows, with a megabyte of one word:
  // the box keeps the first 65,535 characters, as the classic one does.
  f.Load("{\\rtf1" + std::string(5000, '{') + std::string(1 << 20, 'x'));
  sim::Process();
  ASSERT_EQ(f.Rich->Lines()->Count(), 1);
  EXPECT_EQ(f.Rich->Lines()->Get(0).size(), TRichEdit::MaxChars);
  // A paragraph's end counts as one character.
  f.Load("{\\rtf1 " + std::string(TRichEdit::MaxChars - 2, 'y') + "\\par ab\\par cd}");
  // With a limit of 65,535 the y's take 65,533 and the paragraph's end one more, which leaves room
  // for "a" alone; "b" and the whole third paragraph are dropped.
  ASSERT_EQ(f.Rich->Lines()->Count(), 2);
  EXPECT_EQ(f.Rich->Lines()->Get(0).size(), TRichEdit::MaxChars - 2);
  EXPECT_EQ(f.Rich->Lines()->Get(1), "a");
}

TEST(RichEdit, ReadOnlyLeavesEnterToTheDefaultButtonAndTheLayoutSetsItUp) {
  TForm form(nullptr);
  ReadLayout(&form, R"(object F: TForm
  object R: TRichEdit
    Left = 8
    Top = 8
    Width = 200
    Height = 80
    ReadOnly = True
    ScrollBars = ssVertical
    WordWrap = False
    Lines.Strings = ('first' 'second')
  end
  object B: TButton
    Top = 100
    Default = True
  end
end)");
  auto* rich = static_cast<TRichEdit*>(form.FindComponent("R"));
  auto* button = static_cast<TButton*>(form.FindComponent("B"));
  ASSERT_TRUE(rich && button);
  EXPECT_TRUE(rich->ReadOnly());
  EXPECT_EQ(rich->ScrollBars(), ssVertical);
  EXPECT_FALSE(rich->WordWrap());
  EXPECT_EQ(rich->Document().Paragraphs.at(1).Text(), "second");
  int pressed = 0;
  button->SetOnClick(TNotifyEvent(button, [&](TObject*) { ++pressed; }));
  form.Show();
  sim::Process(20);
  // The key has to arrive at the box first, or the button's count would say nothing about how a
  // read-only box treats Enter.
  rich->SetFocus();
  sim::Process();
  ASSERT_TRUE(sim::HasFocus(rich));
  sim::KeyEnter(&form);
  EXPECT_EQ(pressed, 1);
  // An editable box takes Enter for a new paragraph, and its lines follow the typing.
  rich->SetReadOnly(false);
  // The caret is still at the start of the text, so "z" and Enter put a new paragraph in front of
  // "first".
  sim::Type(&form, "z");
  sim::KeyEnter(&form);
  EXPECT_EQ(pressed, 1);
  EXPECT_EQ(rich->Lines()->ToVector(), (std::vector<std::string>{"z", "first", "second"}));
}

TEST(Streams, StringStreamReadsWritesAndSeeksWithinItsData) {
  TStringStream s("hello");
  char buffer[8] = {};
  EXPECT_EQ(s.Read(buffer, 3), 3);
  EXPECT_EQ(std::string(buffer, 3), "hel");
  EXPECT_EQ(s.ReadRest(), "lo");
  EXPECT_EQ(s.Read(buffer, 3), 0);
  EXPECT_EQ(s.Size(), 5);
  // The order of the rows matters, because soCurrent counts from where the row before ended: after
  // 2, a step of -10 stops at 0. Targets outside the data stop at its ends, 0 and 5, even for the
  // extreme 64-bit offsets.
  struct Seek {
    int64_t Offset;
    TSeekOrigin Origin;
    int64_t Position;
  } seeks[] = {{2, TSeekOrigin::soBeginning, 2},   {-10, TSeekOrigin::soCurrent, 0},
               {99, TSeekOrigin::soBeginning, 5},  {-1, TSeekOrigin::soEnd, 4},
               {INT64_MIN, TSeekOrigin::soEnd, 0}, {INT64_MAX, TSeekOrigin::soCurrent, 5}};
  for (const Seek& k : seeks) EXPECT_EQ(s.Seek(k.Offset, k.Origin), k.Position) << k.Offset;
  // Writing at 3 replaces "lo" in place, so the data keeps its length of 5.
  s.SetPosition(3);
  EXPECT_EQ(s.Write("p!", 2), 2);
  EXPECT_EQ(s.DataString(), "help!");
  EXPECT_EQ(s.Read(buffer, -1), 0);
}
