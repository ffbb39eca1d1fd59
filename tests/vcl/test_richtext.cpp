// The RTF reader: a stored document of the kind the program shows, the RTF
// it must understand, and bad input that must still give a sound document.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "RichText.h"

namespace {

// One line per paragraph, each run as "[attributes]text": the size in points,
// b, i, u, the colour as #RRGGBB (or "auto") and the font name.
std::string Dump(const TRichDocument& D) {
  // A newline goes before each paragraph but the first, so empty paragraphs still count: a
  // document of one empty paragraph dumps as "", and text followed by two empty ones ends in two
  // newlines.
  std::string out;
  for (size_t p = 0; p < D.Paragraphs.size(); ++p) {
    if (p) out += '\n';
    for (const TRichRun& r : D.Paragraphs[p].Runs) {
      char size[16];
      // Size is in half points, so an odd value needs the ".5" format: 23 prints as 11.5pt and 24
      // as 12pt.
      std::snprintf(size, sizeof size, r.Size % 2 ? "%d.5pt" : "%dpt", r.Size / 2);
      out += "[";
      out += size;
      if (r.Bold) out += " b";
      if (r.Italic) out += " i";
      if (r.Underline) out += " u";
      // The automatic colour is told apart before the value is split into bytes, so it prints as a
      // word and not as some #RRGGBB.
      if (r.Color == clWindowText) {
        out += " auto";
      } else {
        char c[16];
        // Red sits in the lowest byte and blue in the third, so 0x0000FF prints as #FF0000. The
        // text is eight characters and a terminator, which fits the buffer.
        std::snprintf(c, sizeof c, " #%02X%02X%02X", r.Color & 0xFF, (r.Color >> 8) & 0xFF, (r.Color >> 16) & 0xFF);
        out += c;
      }
      if (!r.FontName.empty()) out += " " + r.FontName;
      out += "]" + r.Text;
    }
  }
  return out;
}

// Checks the shape of the sequences: each lead byte must be followed by as many continuation bytes
// as it announces. An empty string passes, which a run needs when it has no font name.
bool ValidUtf8(const std::string& S) {
  size_t i = 0;
  while (i < S.size()) {
    const auto b = static_cast<unsigned char>(S[i]);
    // The high bits of the lead byte give the length: 0xE2 >> 4 is 14, so three bytes. A stray
    // continuation byte such as 0x80 matches no pattern, gets 0 and is refused.
    size_t n = b < 0x80 ? 1 : (b >> 5) == 6 ? 2 : (b >> 4) == 14 ? 3 : (b >> 3) == 30 ? 4 : 0;
    // The length is checked before the loop below, so a sequence cut off at the end of the string
    // is refused without reading past it.
    if (n == 0 || i + n > S.size()) return false;
    for (size_t k = 1; k < n; ++k)
      if ((static_cast<unsigned char>(S[i + k]) & 0xC0) != 0x80) return false;
    i += n;
  }
  return true;
}

// What every document must hold to, whatever the input.
void ExpectSound(const TRichDocument& D) {
  // Even empty input must give one paragraph. A fatal failure here leaves only this helper; the
  // calling test goes on to its own checks.
  ASSERT_FALSE(D.Paragraphs.empty());
  for (const TRichParagraph& p : D.Paragraphs)
    for (size_t i = 0; i < p.Runs.size(); ++i) {
      const TRichRun& r = p.Runs[i];
      EXPECT_FALSE(r.Text.empty());
      EXPECT_TRUE(ValidUtf8(r.Text)) << r.Text;
      EXPECT_TRUE(ValidUtf8(r.FontName)) << r.FontName;
      EXPECT_EQ(r.Text.find('\0'), std::string::npos);
      // The limits are in half points: 2 is 1pt, what \fs0 is raised to, and 3276 is 1638pt, what
      // a huge \fs is cut to.
      EXPECT_GE(r.Size, 2);
      EXPECT_LE(r.Size, 3276);
      // Neighbouring runs must differ in format, or the reader should have joined them. The casts
      // compare the format part alone, leaving the text out; the first run has no neighbour before
      // it.
      if (i) {
        EXPECT_FALSE(static_cast<const TRichFormat&>(p.Runs[i - 1]) == static_cast<const TRichFormat&>(r));
      }
    }
}

// A stored document: the help window's text as the program writes it, with
// a font table, a colour table, sizes, colours and bold in groups, an em
// dash and CR LF between its lines.
std::string StoredHelpDocument() {
  // Binary mode keeps the CR LF pairs as they are stored on every platform; the reader has to see
  // them and drop them.
  std::ifstream in(TEST_DATA_DIR "/richtext/help.rtf", std::ios::binary);
  // A function that returns a value can't use the fatal ASSERT macros. A file that won't open is
  // reported here and yields an empty string, which the callers' own ASSERTs then stop on.
  EXPECT_TRUE(in) << "no stored document at " TEST_DATA_DIR "/richtext/help.rtf";
  std::ostringstream out;
  out << in.rdbuf();
  return out.str();
}

// Replaces the first occurrence only. If From is missing the test fails, but the text comes back
// unchanged so the caller can go on.
std::string Replaced(std::string S, const std::string& From, const std::string& To) {
  const size_t at = S.find(From);
  EXPECT_NE(at, std::string::npos) << From;
  if (at != std::string::npos) S.replace(at, From.size(), To);
  return S;
}

// Run prefixes in the form Dump writes. They must match it to the character, with sizes in points:
// \fs32 in the document is 16pt here.
const std::string kTitle = "[16pt b #404040 Verdana]";
const std::string kBody = "[12pt #404040 Verdana]";
const std::string kBodyBold = "[12pt b #404040 Verdana]";
const std::string kYellow = "[12pt #FFFF40 Verdana]";
const std::string kBlue = "[12pt #4040FF Verdana]";
const std::string kRed = "[12pt #FF4040 Verdana]";

// Joins with newlines between the entries and none at the end, as Dump does. A closing "" entry
// therefore stands for an empty last paragraph.
std::string Lines(const std::vector<std::string>& L) {
  std::string s;
  for (size_t i = 0; i < L.size(); ++i) s += (i ? "\n" : "") + L[i];
  return s;
}

// The paragraphs both help document tests share, with only the title varying. The last entry is an
// empty paragraph, so callers add one more "\n" before the paragraph that follows.
std::string HeadParagraphs(const std::string& Title) {
  return Lines({
      kTitle + Title,
      "",
      kBody + "This program will help you configure the option jumpers and settings associated with this product. You "
              "should have the product in-hand when first using this program.",
      "",
      "[12pt b #FFFF40 Verdana]Yellow circles" + kBody + " provide information on configuring jumpers and switches.",
      "",
      "[12pt b #4040FF Verdana]Blue circles" + kBody +
          " are informational only. They provide information on standard and optional features of the product "
          "family.",
      "",
      "[12pt b #FF4040 Verdana]Red circles" + kBody +
          " handle calibration and types of configuration that require actually controlling the hardware device. "
          "Run this settings program again once the card is installed. Repeat the " +
          kYellow + "setup circles" + kBody +
          " (using the same settings) to configure this program, then perform the " + kRed + "calibration circles" +
          kBody + ".",
      "",
      kBody + "Mouse over the highlight circles to see configuration or information popups for " + kYellow + "setup" +
          kBody + ", " + kBlue + "features" + kBody + ", and " + kRed + "calibration" + kBody +
          ". Click a highlight circle to make its popup remain on-screen. You can have all or as many of these popups "
          "onscreen at the same time as you desire.",
      "",
  });
}

}  // namespace

TEST(RichText, StoredHelpDocument) {
  const std::string stored = StoredHelpDocument();
  // Without CR LF in the input this test would no longer show that line ends in the source add
  // nothing to the text. It also stops here if the file could not be read.
  ASSERT_NE(stored.find("\r\n"), std::string::npos) << "the stored document lost its CR LF line ends";
  const TRichDocument d = ReadRichText(stored);
  ExpectSound(d);
  EXPECT_EQ(Dump(d), HeadParagraphs("ORVAN QSX-44 Series Settings Program") + "\n" +
                         Lines({"[16pt b #404040 Verdana]Note:" + kBody +
                                    " Make sure to set the jumpers for each option group \u2014 the configuration "
                                    "options for each port are handled identically; this program only shows the "
                                    "setup once, but you need to perform this setup for each group of options on "
                                    "your device.",
                                "", ""}));
  // Empty paragraphs keep the height of the size in force at their end.
  EXPECT_EQ(d.Paragraphs[1].Mark.Size, 32);
  // Paragraph 3 is the blank one after the introduction. It has no run to carry a format, so its
  // Mark does: 24 half points is the 12pt of the body text.
  EXPECT_EQ(d.Paragraphs[3].Mark.Size, 24);
  EXPECT_EQ(d.Paragraphs[3].Mark.Color, 0x404040);
}

TEST(RichText, StoredHelpDocumentEdited) {
  const std::string stored = StoredHelpDocument();
  // Another title, and the last paragraph replaced by one with quotes.
  const size_t note = stored.find("{\\fs32\\b Note:}");
  // Must stop here if the text isn't found: substr(0, npos) below would keep the whole document
  // and the new ending would be added after it.
  ASSERT_NE(note, std::string::npos);
  // The cut takes away the document's closing brace, so the new ending brings its own. Its two
  // \par give the two empty paragraphs expected at the end, and the CR LF gives nothing.
  const std::string cardList =
      "To see a list of QSX-44 cards installed, click \"Display QSX-44 Cards Installed\" under the File "
      "menu.\\par\\par\r\n}";
  const TRichDocument d = ReadRichText(Replaced(stored.substr(0, note) + cardList, " Series", ""));
  ExpectSound(d);
  EXPECT_EQ(Dump(d), HeadParagraphs("ORVAN QSX-44 Settings Program") + "\n" +
                         Lines({kBody + "To see a list of QSX-44 cards installed, click \"Display QSX-44 Cards "
                                        "Installed\" under the File menu.",
                                "", ""}));

  // Braces and backslashes inside the title's text change the formatting
  // from there on, and the rest of the document still shows.
  const TRichDocument bad = ReadRichText(Replaced(stored, "ORVAN QSX-44", "A}B\\i{C \\fs12 {Z"));
  // The unedited document is the measure for the damaged one: same number of paragraphs, and the
  // same text after the title.
  const TRichDocument good = ReadRichText(stored);
  ExpectSound(bad);
  ASSERT_EQ(bad.Paragraphs.size(), good.Paragraphs.size());
  // The title is moved to a document of its own so that Dump shows just that paragraph.
  TRichDocument title;
  title.Paragraphs = {bad.Paragraphs[0]};
  // The first brace ends the bold group, so B loses bold but keeps 16pt. \i holds from there into
  // the new groups, and \fs12 makes Z and the rest of the title 6pt. One brace closed against two
  // opened leaves a group open after the title.
  EXPECT_EQ(Dump(title), kTitle +
                             "A[16pt #404040 Verdana]B[16pt i #404040 Verdana]C [6pt i #404040 Verdana]Z Series "
                             "Settings Program");
  // The group the title left open makes the body italic; its text is whole.
  EXPECT_TRUE(bad.Paragraphs[2].Runs.at(0).Italic);
  // Compares from the first line break on, since the titles differ by design. Only formatting may
  // leak out of the title, not text.
  EXPECT_EQ(bad.Text().substr(bad.Text().find('\n')), good.Text().substr(good.Text().find('\n')));
}

struct TextCase {
  const char* Name;
  std::string Rtf;
  std::string Text;  // the document's text: paragraphs joined by "\n"
};

// The text the reader takes from control words, symbols, code pages and
// Unicode, and what it leaves out.
TEST(RichText, TextTable) {
  const std::vector<TextCase> cases = {
      {"plain text", "{\\rtf1 Hello, world}", "Hello, world"},
      {"delimiting blank eaten, the next one kept", "{\\rtf1\\b  x\\b0\ty}", " x\ty"},
      {"paragraphs and line breaks", "{\\rtf1 a\\par b\\line c\\par}", "a\nb\u2028c\n"},
      {"CR and LF in the text are nothing", "{\\rtf1 a\r\nb\rc\nd}", "abcd"},
      {"backslash before a line end is a paragraph", "{\\rtf1 a\\\nb}", "a\nb"},
      {"special characters", "{\\rtf1 \\emdash\\endash\\bullet\\lquote\\rquote\\ldblquote\\rdblquote\\tab\\~\\_\\-x}",
       "\u2014\u2013\u2022\u2018\u2019\u201C\u201D\t\u00A0\u2011x"},
      {"escaped braces and backslash", "{\\rtf1 \\{a\\}\\\\}", "{a}\\"},
      {"hex in code page 1252", "{\\rtf1\\ansi\\ansicpg1252 \\'e9\\'80\\'97\\'9F\\'41}", "\u00E9\u20AC\u2014\u0178A"},
      {"undefined 1252 byte", "{\\rtf1 \\'81}", "\uFFFD"},
      {"unknown code page", "{\\rtf1\\ansicpg1251 \\'e0a}", "\uFFFDa"},
      {"font with a non-Western character set", "{\\rtf1{\\fonttbl{\\f1\\fcharset204 X;}}\\'e9\\f1\\'e9}",
       "\u00E9\uFFFD"},
      {"raw byte in the code page", "{\\rtf1 caf\xE9}", "caf\u00E9"},
      {"raw UTF-8", "{\\rtf1 caf\xC3\xA9 \xE2\x82\xAC}", "caf\u00E9 \u20AC"},
      {"broken UTF-8 falls back to the code page", "{\\rtf1 \xC3(\xE2\x82}", "\u00C3(\u00E2\u201A"},
      {"\\u with one fallback character", "{\\rtf1 \\u8364?x}", "\u20ACx"},
      {"\\uc0 and \\uc2", "{\\rtf1\\uc0\\u8364 ab\\uc2\\u8364\\'3f\\'3fc}", "\u20ACab\u20ACc"},
      {"fallback ends at a brace", "{\\rtf1\\uc3\\u8364{x}y}", "\u20ACxy"},
      {"\\uc is kept by its group", "{\\rtf1{\\uc2 \\u65 xx}\\u66 yz}", "ABz"},
      {"negative \\u", "{\\rtf1\\u-3972 ?}", "\uF07C"},
      {"surrogate pair", "{\\rtf1\\u-10179?\\u-8704?}", "\U0001F600"},
      {"lone surrogates", "{\\rtf1\\u-10179?x\\u-8704?}", "\uFFFDx\uFFFD"},
      {"\\u out of range", "{\\rtf1\\u-40000?\\u99999999999999999999?}", "\uFFFD\uFFFD"},
      {"\\* destinations", "{\\rtf1 a{\\*\\generator Writer;}b{\\*\\unknown{x}y}c}", "abc"},
      {"skipped tables and groups",
       "{\\rtf1{\\fonttbl{\\f0 Arial;}}{\\colortbl;\\red1;}{\\stylesheet{\\s0 Normal;}}"
       "{\\info{\\title T}{\\author A}}{\\pict\\bin4 {}}}}x}",
       "x"},
      {"field result shows, instruction does not", "{\\rtf1{\\field{\\*\\fldinst HYPERLINK \"u\"}{\\fldrslt link}}}",
       "link"},
      {"hidden text", "{\\rtf1 a{\\v b}c\\v d\\v0 e}", "ace"},
      {"unknown words are passed over", "{\\rtf1\\foo\\bar-12 x\\xyzzy1234567y}", "xy"},
  };
  for (const TextCase& c : cases) {
    // Adds the case's name to any failure below, including those raised inside ExpectSound, which
    // would otherwise not tell which row failed.
    SCOPED_TRACE(c.Name);
    const TRichDocument d = ReadRichText(c.Rtf);
    ExpectSound(d);
    EXPECT_EQ(d.Text(), c.Text);
  }
}

// Serves both the format table and the bad input table. The Dump member holds the expected output
// of the function of the same name.
struct FormatCase {
  const char* Name;
  std::string Rtf;
  std::string Dump;
};

// Character formatting: groups, \plain, tables of fonts and colours.
TEST(RichText, FormatTable) {
  // The outer group is left open, so each case using this head closes it. Font 1 is the default
  // through \deff1. Colour 0 is the empty entry and means automatic, 1 is red and 2 is blue.
  const std::string head =
      "{\\rtf1\\deff1{\\fonttbl{\\f0\\fnil Courier;}{\\f1\\froman\\fcharset0 Times New Roman;}"
      "{\\f2 Arial{\\*\\falt Helvetica};}}{\\colortbl;\\red255\\green0\\blue0;\\red0\\green0\\blue255;}";
  // Out-of-range numbers are clamped or fall back to a default: red 999 and blue 256 become 255
  // and green -4 becomes 0, giving #FF00FF. \cf9 lies past the table and gives automatic, while
  // \fs without a number returns to 12pt.
  const std::vector<FormatCase> cases = {
      {"defaults: 12 pt, the default font, auto colour", head + "x}", "[12pt auto Times New Roman]x"},
      {"no font table: no font name", "{\\rtf1 x}", "[12pt auto]x"},
      {"groups restore", head + "a{\\b\\i\\ul\\fs40\\cf1\\f0 b}c}",
       "[12pt auto Times New Roman]a[20pt b i u #FF0000 Courier]b[12pt auto Times New Roman]c"},
      {"switches with 0 and \\ulnone", head + "\\b\\i\\ul a\\b0\\i0\\ulnone b\\ul1 c\\ul0 d}",
       "[12pt b i u auto Times New Roman]a[12pt auto Times New Roman]b[12pt u auto Times New Roman]c"
       "[12pt auto Times New Roman]d"},
      {"\\plain resets, \\pard does not", head + "\\b\\fs40\\cf2\\f2 a\\pard b\\plain c}",
       "[20pt b #0000FF Arial]ab[12pt auto Times New Roman]c"},
      {"equal formats make one run", head + "{\\b a}{\\b b}\\f1 c\\f5 d}",
       "[12pt b auto Times New Roman]ab[12pt auto Times New Roman]cd"},
      {"font table without groups", "{\\rtf1{\\fonttbl\\f0 Arial;\\f1 Courier;}\\f1 x}", "[12pt auto Courier]x"},
      {"colour beyond the table and negative", head + "\\cf9 a\\cf-1 b\\cf2 c}",
       "[12pt auto Times New Roman]ab[12pt #0000FF Times New Roman]c"},
      {"first colour given", "{\\rtf1{\\colortbl\\red1\\green2\\blue3;}x}", "[12pt #010203]x"},
      {"half points", "{\\rtf1\\fs23 x}", "[11.5pt auto]x"},
      {"sizes clamped", "{\\rtf1\\fs0 a\\fs-5 b\\fs99999999999999999999 c\\fs d}",
       "[1pt auto]ab[1638pt auto]c[12pt auto]d"},
      {"colour components clamped", "{\\rtf1{\\colortbl\\red999\\green-4\\blue256;}x}", "[12pt #FF00FF]x"},
      {"huge font number", "{\\rtf1{\\fonttbl{\\f0 A;}{\\f99999999999 B;}}\\f99999999999 x}", "[12pt auto A]x"},
  };
  for (const FormatCase& c : cases) {
    SCOPED_TRACE(c.Name);
    const TRichDocument d = ReadRichText(c.Rtf);
    ExpectSound(d);
    EXPECT_EQ(Dump(d), c.Dump);
  }
}

// Bad input: each gives a defined document, never a crash or a hang.
TEST(RichText, BadInputTable) {
  // Inputs holding a NUL are built with an explicit length, 12 and 4 bytes, since a plain literal
  // would end at the NUL. The "c}" is added separately because a c right after \x1F would be read
  // as another hex digit of the escape.
  const std::vector<FormatCase> cases = {
      {"empty", "", ""},
      {"not RTF at all", "just text", "[12pt auto]just text"},
      {"extra braces ignored, reading goes on", "}}{\\rtf1 a}}b}", "[12pt auto]ab"},
      {"missing braces closed at the end", "{\\rtf1{\\b a{\\i b", "[12pt b auto]a[12pt b i auto]b"},
      {"truncated control word", "{\\rtf1 a\\b", "[12pt auto]a"},
      {"truncated hex", "{\\rtf1 a\\'4", "[12pt auto]a"},
      {"hex with one digit", "{\\rtf1 a\\'4x}", "[12pt auto]ax"},
      {"backslash at the end", "a\\", "[12pt auto]a"},
      {"NUL and control bytes dropped", std::string("{\\rtf1 a\0b\x01\x1F", 12) + "c}", "[12pt auto]abc"},
      {"NUL after a backslash", std::string("a\\\0b", 4), "[12pt auto]ab"},
      {"\\bin longer than the input", "{\\rtf1 a\\bin999999999 {\\b}}}", "[12pt auto]a"},
      {"\\* outside any group", "\\*a", "[12pt auto]a"},
      {"destination outside any group", "\\info a", "[12pt auto]a"},
      {"minus without digits", "{\\rtf1\\b- x}", "[12pt b auto]- x"},
      {"very long control word", "{\\rtf1\\" + std::string(100000, 'b') + " x}", "[12pt auto]x"},
      {"very long parameter", "{\\rtf1\\fs" + std::string(100000, '9') + " x}", "[1638pt auto]x"},
      {"very long font name", "{\\rtf1{\\fonttbl{\\f0 " + std::string(1000, 'n') + ";}}x}",
       "[12pt auto " + std::string(127, 'n') + "]x"},
      {"skipped group never closed", "{\\rtf1 a{\\*\\x b", "[12pt auto]a"},
  };
  for (const FormatCase& c : cases) {
    SCOPED_TRACE(c.Name);
    const TRichDocument d = ReadRichText(c.Rtf);
    ExpectSound(d);
    // An expected "" means one paragraph without runs, as ExpectSound has already refused a
    // document with no paragraphs.
    EXPECT_EQ(Dump(d), c.Dump);
  }
}

// Nesting is bounded: past 1024 levels groups no longer save the formatting,
// their text still shows, and braces far beyond the limit cost no memory.
TEST(RichText, DeepNesting) {
  // The level goes 1100 at "a", 1050 at "b", 1000 at "c" and 0 at "d". Groups past the limit must
  // still be counted: otherwise the first closing braces would undo saved levels and "b" would
  // lose its bold too early.
  const std::string deep = std::string(1100, '{') + "\\b a" + std::string(50, '}') + "b" + std::string(50, '}') + "c" +
                           std::string(1000, '}') + "d";
  const TRichDocument d = ReadRichText(deep);
  ExpectSound(d);
  // "b" stands at level 1050: the bold set at level 1100 lasts until level
  // 1024's group closes.
  EXPECT_EQ(Dump(d), "[12pt b auto]ab[12pt auto]cd");

  // About a million opening braces and nothing else: the result is still the one empty paragraph
  // that empty input gives.
  const TRichDocument braces = ReadRichText(std::string(1 << 20, '{'));
  ASSERT_EQ(braces.Paragraphs.size(), 1u);
  EXPECT_TRUE(braces.Paragraphs[0].Runs.empty());

  // The opposite of deep nesting: 200000 short groups side by side, none inside another. Each
  // skipped \* group must end at its own brace, or the x of the groups after it would be missing
  // from the text.
  std::string manyGroups;
  for (int i = 0; i < 100000; ++i) manyGroups += "{\\b x}{\\*\\y}";
  const TRichDocument g = ReadRichText(manyGroups);
  ExpectSound(g);
  EXPECT_EQ(g.Text(), std::string(100000, 'x'));
}
