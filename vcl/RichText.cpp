#include "RichText.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <limits>
#include <map>
#include <unordered_map>

#include "Classes.h"

namespace {

constexpr size_t kMaxGroupDepth = 1024;
constexpr int kMaxFontIndex = 32767;  // fonts are numbered with 16-bit values
// Must differ from -1, which means the default font in TState. Table entries are stored only under
// numbers from 0 up, so a lookup of this value finds nothing.
constexpr int kUnknownFont = -2;
constexpr size_t kMaxFontName = 127;  // bytes; real face names are far shorter
constexpr int kDefaultSize = 24;
constexpr int kMinSize = 2, kMaxSize = 3276;  // 1 pt to 1638 pt
constexpr int kMaxUcSkip = 65535;
constexpr int kDefaultCodePage = 1252;
constexpr uint32_t kReplacement = 0xFFFD;
// RichLineBreak in the header is this same character in UTF-8; the two have to change together.
constexpr uint32_t kLineSeparator = 0x2028;

// 0x80..0x9F of code page 1252; 0 where the code page leaves the byte undefined.
constexpr std::array<uint16_t, 32> kCp1252High = {0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
                                                  0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0,      0x017D, 0,
                                                  0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                                                  0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};

uint32_t DecodeByte(int CodePage, uint8_t B) {
  // ASCII is the same in all code pages here. For 1252, byte 0x93 looks up entry 0x13 of the table
  // and gives U+201C; a zero entry becomes U+FFFD, so an undefined byte still shows as something.
  if (B < 0x80) return B;
  switch (CodePage) {
    case 1252:
      if (B >= 0xA0) return B;
      return kCp1252High[B - 0x80] ? kCp1252High[B - 0x80] : kReplacement;
    case 28591: return B;
    default: return kReplacement;
  }
}

// The code page of a font's character set; 0 means the document's.
int CharsetCodePage(int Charset) {
  // DecodeByte knows none of the pages returned here, so high bytes in such a font show as U+FFFD.
  // Only the sets that give 0 let the document's own page decide.
  switch (Charset) {
    case 77: return 10000;
    case 128: return 932;
    case 129: return 949;
    case 134: return 936;
    case 136: return 950;
    case 161: return 1253;
    case 162: return 1254;
    case 163: return 1258;
    case 177: return 1255;
    case 178: return 1256;
    case 186: return 1257;
    case 204: return 1251;
    case 222: return 874;
    case 238: return 1250;
    case 255: return 437;
    default: return 0;  // ANSI, default, symbol and unknown sets
  }
}

// The length of a well-formed UTF-8 character of two to four bytes at Pos,
// with its code point; 0 when there is none.
size_t Utf8At(std::string_view S, size_t Pos, uint32_t& Code) {
  // The bounds test comes first, so a character cut off by the end of the input counts as
  // malformed. Lo and Hi narrow the second byte where the lead byte requires it.
  auto cont = [&](size_t i, uint8_t Lo = 0x80, uint8_t Hi = 0xBF) {
    if (Pos + i >= S.size()) return false;
    const auto b = static_cast<uint8_t>(S[Pos + i]);
    return b >= Lo && b <= Hi;
  };
  auto bits = [&](size_t i) { return static_cast<uint32_t>(static_cast<uint8_t>(S[Pos + i]) & 0x3F); };
  const auto b0 = static_cast<uint8_t>(S[Pos]);
  // Lead bytes 0xC0 and 0xC1 could only start overlong forms, hence the range from 0xC2. Example:
  // C3 A9 gives 3 << 6 | 0x29 = 0xE9.
  if (b0 >= 0xC2 && b0 <= 0xDF) {
    if (!cont(1)) return 0;
    Code = (b0 & 0x1Fu) << 6 | bits(1);
    return 2;
  }
  if (b0 >= 0xE0 && b0 <= 0xEF) {
    // No overlong forms and no surrogates.
    const uint8_t lo = b0 == 0xE0 ? 0xA0 : 0x80, hi = b0 == 0xED ? 0x9F : 0xBF;
    if (!cont(1, lo, hi) || !cont(2)) return 0;
    Code = (b0 & 0x0Fu) << 12 | bits(1) << 6 | bits(2);
    return 3;
  }
  if (b0 >= 0xF0 && b0 <= 0xF4) {
    // After 0xF0 the lower bound shuts out overlong forms of values below 0x10000; after 0xF4 the
    // upper bound keeps the result at or below 0x10FFFF.
    const uint8_t lo = b0 == 0xF0 ? 0x90 : 0x80, hi = b0 == 0xF4 ? 0x8F : 0xBF;
    if (!cont(1, lo, hi) || !cont(2) || !cont(3)) return 0;
    Code = (b0 & 0x07u) << 18 | bits(1) << 12 | bits(2) << 6 | bits(3);
    return 4;
  }
  // A lone continuation byte or an impossible lead byte ends here, and ReadText then decodes that
  // single byte by code page.
  return 0;
}

int HexDigit(char C) {
  if (C >= '0' && C <= '9') return C - '0';
  if (C >= 'a' && C <= 'f') return C - 'a' + 10;
  if (C >= 'A' && C <= 'F') return C - 'A' + 10;
  return -1;
}

bool IsLetter(char C) { return (C >= 'a' && C <= 'z') || (C >= 'A' && C <= 'Z'); }
bool IsDigit(char C) { return C >= '0' && C <= '9'; }

enum class TWord {
  Unknown,
  SkipDestination,
  FontTable,
  ColorTable,
  Bold,
  Italic,
  Underline,
  UnderlineNone,
  Hidden,
  FontSize,
  Color,
  Font,
  DefaultFont,
  Plain,
  Pard,
  Ansi,
  Mac,
  Pc,
  Pca,
  AnsiCodePage,
  Charset,
  UcSkip,
  Unicode,
  Par,
  Line,
  Tab,
  Bin,
  Red,
  Green,
  Blue,
  Char,  // a word that stands for one character
};

struct TWordInfo {
  TWord Word;
  uint32_t Code = 0;  // TWord::Char
};

const std::unordered_map<std::string_view, TWordInfo>& Words() {
  // Built once, on first use. The keys are views into string literals, which live as long as the
  // program; a key made from a temporary string would dangle.
  static const std::unordered_map<std::string_view, TWordInfo> words = [] {
    std::unordered_map<std::string_view, TWordInfo> w;
    // Destinations whose text is never shown.
    constexpr std::string_view skipped =
        "stylesheet info pict object header headerl headerr headerf footer footerl footerr footerf footnote "
        "annotation listtable listoverridetable revtbl rsidtbl filetbl xmlnstbl generator themedata "
        "colorschememapping latentstyles datastore fldinst private userprops docvar template bkmkstart bkmkend "
        "pgdsctbl nonshppict";
    for (size_t at = 0; at < skipped.size();) {
      // For the last word find() gives npos, which min() turns into the list's length; the next
      // start then lies past the end and stops the loop.
      const size_t end = std::min(skipped.find(' ', at), skipped.size());
      w[skipped.substr(at, end - at)] = {TWord::SkipDestination};
      at = end + 1;
    }
    w["fonttbl"] = {TWord::FontTable};
    w["colortbl"] = {TWord::ColorTable};
    w["b"] = {TWord::Bold};
    w["i"] = {TWord::Italic};
    for (std::string_view u : {"ul", "uld", "uldb", "ulw", "ulwave", "uldash", "ulth", "ulthd", "ulhwave"})
      w[u] = {TWord::Underline};
    w["ulnone"] = {TWord::UnderlineNone};
    w["v"] = {TWord::Hidden};
    w["fs"] = {TWord::FontSize};
    w["cf"] = {TWord::Color};
    w["f"] = {TWord::Font};
    w["deff"] = {TWord::DefaultFont};
    w["plain"] = {TWord::Plain};
    w["pard"] = {TWord::Pard};
    w["ansi"] = {TWord::Ansi};
    w["mac"] = {TWord::Mac};
    w["pc"] = {TWord::Pc};
    w["pca"] = {TWord::Pca};
    w["ansicpg"] = {TWord::AnsiCodePage};
    w["fcharset"] = {TWord::Charset};
    w["uc"] = {TWord::UcSkip};
    w["u"] = {TWord::Unicode};
    // Section, page and table row ends are all reduced to a paragraph break, and a cell end
    // further down to a tab, so that neighbouring texts stay apart.
    for (std::string_view p : {"par", "sect", "page", "row"}) w[p] = {TWord::Par};
    w["line"] = {TWord::Line};
    w["tab"] = {TWord::Tab};
    w["cell"] = {TWord::Tab};
    w["bin"] = {TWord::Bin};
    w["red"] = {TWord::Red};
    w["green"] = {TWord::Green};
    w["blue"] = {TWord::Blue};
    w["emdash"] = {TWord::Char, 0x2014};
    w["endash"] = {TWord::Char, 0x2013};
    w["emspace"] = {TWord::Char, 0x2003};
    w["enspace"] = {TWord::Char, 0x2002};
    w["qmspace"] = {TWord::Char, 0x2005};
    w["bullet"] = {TWord::Char, 0x2022};
    w["lquote"] = {TWord::Char, 0x2018};
    w["rquote"] = {TWord::Char, 0x2019};
    w["ldblquote"] = {TWord::Char, 0x201C};
    w["rdblquote"] = {TWord::Char, 0x201D};
    w["zwj"] = {TWord::Char, 0x200D};
    w["zwnj"] = {TWord::Char, 0x200C};
    return w;
  }();
  return words;
}

// Where a group's characters go. Skipped destinations have no value here, since FSkip counts them
// and they keep no state on the stack.
enum class TDest : uint8_t { Text, FontTable, ColorTable };

// What a group saves and its closing brace restores.
struct TState {
  TDest Dest = TDest::Text;
  bool Bold = false;
  bool Italic = false;
  bool Underline = false;
  bool Hidden = false;
  int Font = -1;  // -1: the default font
  int Size = kDefaultSize;
  int Color = 0;  // index into the colour table
  int UcSkip = 1;
};

// What decides a run's look, without its strings, so that it compares cheaply.
struct TRunKey {
  // Already resolved by ResolvedFont(), so changing from the default font to the same font by
  // number does not start a new run.
  int Font = 0;
  int Size = 0;
  int Color = 0;
  bool Bold = false;
  bool Italic = false;
  bool Underline = false;
  bool operator==(const TRunKey&) const = default;
};

struct TFontEntry {
  std::string Name;
  int CodePage = 0;  // 0: the document's
};

// Takes 64 bits because ReadWord's parameters can exceed an int; the value is narrowed only once
// it is in range.
int Clamp(int64_t V, int Lo, int Hi) { return static_cast<int>(std::clamp<int64_t>(V, Lo, Hi)); }

// Reads one string once: Read() moves the document out, so an instance cannot be used again. FIn
// is only a view, and the caller's characters must stay alive until Read() returns.
class TRtfReader {
 public:
  explicit TRtfReader(std::string_view Rtf) : FIn(Rtf) {}
  TRichDocument Read();

 private:
  // Valid once Read() has pushed the base state. CloseGroup and SkipGroup pop only while more than
  // one state is left, so the stack does not run empty.
  TState& Top() { return FStack.back(); }
  bool AtBase() const { return FStack.size() == 1 && FOverflow == 0; }
  void OpenGroup();
  void CloseGroup();
  void SkipGroup();
  void ReadControl();
  void ReadWord();
  void ReadSymbol(char C);
  void ReadText();
  void Word(const TWordInfo& Info, bool HasParam, int64_t Param);
  bool ConsumeUcSkip();
  void Character(uint32_t Code);
  void Emit(uint32_t Code);
  void EmitNow(uint32_t Code);
  void FlushSurrogate();
  void NewParagraph();
  void CommitFont();
  void CommitColor();
  int CodePage();
  const TFontEntry* FindFont(int Index);
  // Replaces only -1. An unknown font stays -2, and Format and CodePage then fall back to the
  // default font after the failed lookup.
  int ResolvedFont() const { return FStack.back().Font == -1 ? FDefaultFont : FStack.back().Font; }
  TRunKey Key();
  TRichFormat Format(const TRunKey& K);

  std::string_view FIn;
  size_t FPos = 0;
  std::vector<TState> FStack;
  size_t FOverflow = 0;  // groups past the depth limit, open inside the top state's group
  size_t FSkip = 0;      // open groups of a skipped destination, that group included
  int FUcPending = 0;    // fallback characters still to skip after \u
  // The first half of a surrogate pair, waiting for its second; 0 when none is waiting.
  uint32_t FHighSurrogate = 0;

  int FCodePage = kDefaultCodePage;
  int FDefaultFont = 0;
  std::map<int, TFontEntry> FFonts;
  // The starting value is a number no lookup uses, so the first call of FindFont always searches
  // the map.
  int FCachedFontIndex = std::numeric_limits<int>::min();
  const TFontEntry* FCachedFont = nullptr;
  std::vector<TColor> FColors;

  // The font table entry being read.
  int FPendFont = -1;
  int FPendCharset = 0;
  std::string FPendName;
  bool FPendAny = false;
  // The colour table entry being read.
  int FRed = 0, FGreen = 0, FBlue = 0;
  bool FColorAny = false;

  TRichDocument FDoc;
  bool FRunOpen = false;
  TRunKey FRunKey;
};

TRichDocument TRtfReader::Read() {
  // The first paragraph and the base state must exist before any input is read, because the
  // routines below use back() on both without testing.
  FDoc.Paragraphs.emplace_back();
  FStack.emplace_back();
  while (FPos < FIn.size()) {
    const char c = FIn[FPos];
    if (c == '{') {
      ++FPos;
      OpenGroup();
    } else if (c == '}') {
      ++FPos;
      CloseGroup();
    } else if (c == '\\') {
      ++FPos;
      ReadControl();
    } else if (c == '\r' || c == '\n') {
      ++FPos;
    } else {
      ReadText();
    }
  }
  // With both counters cleared, each CloseGroup call below pops one state, and it also stores a
  // font or colour entry that the end of the input left unfinished.
  FSkip = 0;
  FOverflow = 0;
  while (FStack.size() > 1) CloseGroup();
  FlushSurrogate();
  // All groups are closed by now, so the last paragraph's mark has the base state's formatting.
  FDoc.Paragraphs.back().Mark = Format(Key());
  return std::move(FDoc);
}

void TRtfReader::OpenGroup() {
  FUcPending = 0;  // a brace ends the fallback of \u
  if (FSkip > 0) {
    ++FSkip;
  } else if (FOverflow > 0 || FStack.size() > kMaxGroupDepth) {
    // The stack holds the base state plus 1024 groups, so the 1025th nested group is the first
    // that is only counted.
    ++FOverflow;
  } else {
    FStack.push_back(Top());
  }
}

void TRtfReader::CloseGroup() {
  FUcPending = 0;
  // Tested from the inside out: a skipped group can lie within groups past the limit, and those
  // lie within the stacked ones. The brace belongs to the innermost.
  if (FSkip > 0) {
    --FSkip;
  } else if (FOverflow > 0) {
    --FOverflow;
  } else if (FStack.size() > 1) {
    // An entry may end at the brace without its ";". A colour is stored only if a component was
    // given; otherwise the brace after the usual final ";" would add a surplus entry.
    if (Top().Dest == TDest::FontTable) CommitFont();
    if (Top().Dest == TDest::ColorTable && FColorAny) CommitColor();
    FStack.pop_back();
  }
  // Otherwise a brace without its opening one: ignored.
}

// The rest of the current group is not shown. The group's state is restored
// now; its braces are only counted from here to its end.
void TRtfReader::SkipGroup() {
  if (FSkip > 0) return;
  if (FOverflow > 0) {
    --FOverflow;
  } else if (FStack.size() > 1) {
    // Popped directly, not through CloseGroup, which would store a half-read font. In
    // {\f0{\*\panose 02}Arial;} the inner group goes away while entry 0 still waits for its name.
    FStack.pop_back();
  } else {
    return;  // outside any group there is nothing to skip
  }
  FSkip = 1;
}

void TRtfReader::ReadControl() {
  if (FPos >= FIn.size()) return;  // a backslash at the very end
  const char c = FIn[FPos];
  if (IsLetter(c)) {
    ReadWord();
  } else {
    ++FPos;
    ReadSymbol(c);
  }
}

void TRtfReader::ReadWord() {
  const size_t begin = FPos;
  while (FPos < FIn.size() && IsLetter(FIn[FPos])) ++FPos;
  const std::string_view name = FIn.substr(begin, FPos - begin);
  bool hasParam = false;
  int64_t param = 0;
  // A minus sign belongs to the word only when a digit follows; otherwise it is left in the input
  // as text.
  const bool negative = FPos + 1 < FIn.size() && FIn[FPos] == '-' && IsDigit(FIn[FPos + 1]);
  if (negative) ++FPos;
  // Every digit is read, however many; the value stops growing at a bound
  // far beyond any parameter's range.
  while (FPos < FIn.size() && IsDigit(FIn[FPos])) {
    hasParam = true;
    // The bound is tested before multiplying, so the value stays below about 1.1e13 and cannot
    // overflow 64 bits.
    if (param < (int64_t{1} << 40)) param = param * 10 + (FIn[FPos] - '0');
    ++FPos;
  }
  if (negative) param = -param;
  if (FPos < FIn.size() && FIn[FPos] == ' ') ++FPos;  // the delimiting blank

  static const TWordInfo unknown{TWord::Unknown};
  const TWordInfo* info = &unknown;
  // The longest word in the table has 18 letters, so a longer name cannot match and need not be
  // hashed.
  if (name.size() <= 32) {
    auto it = Words().find(name);
    if (it != Words().end()) info = &it->second;
  }
  // Binary data is passed over wherever it stands, so its bytes are never read as RTF.
  if (info->Word == TWord::Bin) {
    // This comes before the skip test below because a brace byte inside the data would upset the
    // group counts. The length is cut to what is left of the input.
    const size_t n = hasParam && param > 0 ? static_cast<size_t>(param) : 0;
    FPos += std::min(n, FIn.size() - FPos);
  }
  // A whole control word, with its parameter and any binary data, counts as one fallback item and
  // is then not carried out.
  if (FSkip > 0 || ConsumeUcSkip()) return;
  Word(*info, hasParam, param);
}

void TRtfReader::ReadSymbol(char C) {
  if (C == '\'') {
    // The digits are consumed before any test for skipping, so the position is right in each case.
    // In "\'4z" only the 4 is taken, and z is read as text.
    int hi = FPos < FIn.size() ? HexDigit(FIn[FPos]) : -1;
    int lo = hi >= 0 && FPos + 1 < FIn.size() ? HexDigit(FIn[FPos + 1]) : -1;
    if (hi >= 0) ++FPos;
    if (lo >= 0) ++FPos;
    if (FSkip > 0 || ConsumeUcSkip()) return;
    if (lo < 0) return;  // "\'" without two hex digits
    // For "\'e9" hi is 14 and lo is 9, which gives 0xE9; code page 1252 makes that U+00E9.
    const auto byte = static_cast<uint8_t>(hi << 4 | lo);
    Character(DecodeByte(CodePage(), byte));
    return;
  }
  if (FSkip > 0) return;
  // "\*" marks a destination that readers may ignore. All of them are skipped here, without
  // looking at the word that follows.
  if (C == '*') {
    SkipGroup();
    return;
  }
  if (ConsumeUcSkip()) return;
  switch (C) {
    case '\\':
    case '{':
    case '}': Character(static_cast<uint8_t>(C)); break;
    case '~': Character(0x00A0); break;
    case '_': Character(0x2011); break;
    case '\r':
    case '\n':
      // A backslash before a raw line break acts as \par. Word() filters out table groups before
      // it handles \par, so this path needs its own test.
      if (Top().Dest == TDest::Text) NewParagraph();
      break;
    case '\t': Character('\t'); break;
    default: break;  // "\-", "\|", "\:" and unknown symbols show nothing
  }
}

void TRtfReader::ReadText() {
  const auto b = static_cast<uint8_t>(FIn[FPos]);
  uint32_t code = b;
  size_t len = 1;
  if (b >= 0x80) {
    len = Utf8At(FIn, FPos, code);
    if (len == 0) {
      len = 1;
      code = DecodeByte(CodePage(), b);
    }
  }
  // The position moves on before the skip test; otherwise the main loop would stay on a skipped
  // character forever. A UTF-8 character of several bytes counts as one fallback item.
  FPos += len;
  if (FSkip > 0 || ConsumeUcSkip()) return;
  Character(code);
}

bool TRtfReader::ConsumeUcSkip() {
  if (FUcPending <= 0) return false;
  --FUcPending;
  return true;
}

// Works in two stages. The first switch handles words that mean the same in any destination; then
// the tables pick out their own words, and only text groups reach the second switch. The reference
// s points into FStack and is invalid after SkipGroup, so those branches return at once.
void TRtfReader::Word(const TWordInfo& Info, bool HasParam, int64_t Param) {
  TState& s = Top();
  // \b and \b1 switch on, \b0 switches off.
  const bool on = !HasParam || Param != 0;
  switch (Info.Word) {
    case TWord::Unknown: return;
    case TWord::SkipDestination:
      // Outside any group no closing brace would end the destination, so the word is ignored
      // there.
      if (!AtBase()) SkipGroup();
      return;
    case TWord::FontTable:
    case TWord::ColorTable:
      // Past the depth limit s belongs to an enclosing group. Setting its Dest would turn that
      // group's remaining text into table data, so the inner group is skipped instead.
      if (FOverflow > 0)
        SkipGroup();
      else if (!AtBase())
        s.Dest = Info.Word == TWord::FontTable ? TDest::FontTable : TDest::ColorTable;
      return;
    case TWord::Ansi: FCodePage = 1252; return;
    case TWord::Mac: FCodePage = 10000; return;
    case TWord::Pc: FCodePage = 437; return;
    case TWord::Pca: FCodePage = 850; return;
    case TWord::AnsiCodePage:
      if (HasParam) FCodePage = Param <= 0 || Param > 65535 ? kDefaultCodePage : static_cast<int>(Param);
      return;
    case TWord::DefaultFont:
      FDefaultFont = Param >= 0 && Param <= kMaxFontIndex ? static_cast<int>(Param) : kUnknownFont;
      return;
    case TWord::UcSkip: s.UcSkip = HasParam ? Clamp(Param, 0, kMaxUcSkip) : 1; return;
    case TWord::Unicode:
      if (!HasParam) return;
      // Values above 32767 are written as negative 16-bit numbers.
      if (Param >= -32768 && Param < 0) Param += 65536;
      Character(Param >= 0 && Param <= 0x10FFFF ? static_cast<uint32_t>(Param) : kReplacement);
      FUcPending = s.UcSkip;
      return;
    case TWord::Char: Character(Info.Code); return;
    case TWord::Bin: return;
    default: break;
  }

  if (s.Dest == TDest::FontTable) {
    if (Info.Word == TWord::Font) {
      // A new \f also ends the entry before it, for tables that leave out the ";".
      if (FPendAny) CommitFont();
      FPendFont = HasParam && Param >= 0 && Param <= kMaxFontIndex ? static_cast<int>(Param) : kUnknownFont;
      FPendAny = true;
    } else if (Info.Word == TWord::Charset) {
      // CodePage() uses this value while the entry is being read, so it already affects how the
      // bytes of the font's own name are decoded.
      FPendCharset = Clamp(Param, 0, 255);
      FPendAny = true;
    }
    return;
  }
  if (s.Dest == TDest::ColorTable) {
    const int v = Clamp(Param, 0, 255);
    if (Info.Word == TWord::Red) FRed = v;
    if (Info.Word == TWord::Green) FGreen = v;
    if (Info.Word == TWord::Blue) FBlue = v;
    // Marks the entry as a real colour; without it a ";" stores the automatic colour, even though
    // all three components are 0 in both cases.
    if (Info.Word == TWord::Red || Info.Word == TWord::Green || Info.Word == TWord::Blue) FColorAny = true;
    return;
  }

  switch (Info.Word) {
    case TWord::Bold: s.Bold = on; break;
    case TWord::Italic: s.Italic = on; break;
    case TWord::Underline: s.Underline = on; break;
    case TWord::UnderlineNone: s.Underline = false; break;
    case TWord::Hidden: s.Hidden = on; break;
    case TWord::FontSize: s.Size = HasParam ? Clamp(Param, kMinSize, kMaxSize) : kDefaultSize; break;
    // Negative values become -1, and Format gives those, like numbers past the table's end, the
    // default text colour.
    case TWord::Color: s.Color = Clamp(Param, -1, std::numeric_limits<int>::max()); break;
    case TWord::Font: s.Font = Param >= 0 && Param <= kMaxFontIndex ? static_cast<int>(Param) : kUnknownFont; break;
    case TWord::Plain:
      // UcSkip and Dest are left alone, as they are not character formatting.
      s.Bold = s.Italic = s.Underline = s.Hidden = false;
      s.Font = -1;
      s.Size = kDefaultSize;
      s.Color = 0;
      break;
    case TWord::Par: NewParagraph(); break;
    case TWord::Line: Character(kLineSeparator); break;
    case TWord::Tab: Character('\t'); break;
    default: break;  // \pard: paragraph formatting is not kept
  }
}

void TRtfReader::Character(uint32_t Code) {
  switch (Top().Dest) {
    case TDest::Text: Emit(Code); return;
    case TDest::FontTable:
      if (Code == ';') {
        CommitFont();
      } else if (Code >= 0x20 && !(Code >= 0xD800 && Code <= 0xDFFF)) {
        std::string c;
        AppendUtf8(c, Code);
        // A character that does not fit is dropped whole, so the name never ends in the middle of
        // a UTF-8 sequence.
        if (FPendName.size() + c.size() <= kMaxFontName) FPendName += c;
        FPendAny = true;
      }
      return;
    case TDest::ColorTable:
      if (Code == ';') CommitColor();
      return;
  }
}

void TRtfReader::Emit(uint32_t Code) {
  if (Top().Hidden) return;
  // The first half is held back until the next character. If another first half follows, the
  // earlier one is shown as U+FFFD.
  if (Code >= 0xD800 && Code <= 0xDBFF) {
    FlushSurrogate();
    FHighSurrogate = Code;
    return;
  }
  if (Code >= 0xDC00 && Code <= 0xDFFF) {
    if (FHighSurrogate) {
      // Example: 0xD83D and 0xDE00 give 0x10000 + (0x3D << 10) + 0x200 = 0x1F600.
      const uint32_t pair = 0x10000 + ((FHighSurrogate - 0xD800) << 10) + (Code - 0xDC00);
      FHighSurrogate = 0;
      EmitNow(pair);
    } else {
      EmitNow(kReplacement);
    }
    return;
  }
  // Any other character ends the wait for a second half, even a control character that the next
  // line drops.
  FlushSurrogate();
  if (Code < 0x20 && Code != '\t') return;
  EmitNow(Code);
}

void TRtfReader::FlushSurrogate() {
  if (!FHighSurrogate) return;
  FHighSurrogate = 0;
  EmitNow(kReplacement);
}

void TRtfReader::EmitNow(uint32_t Code) {
  const TRunKey key = Key();
  std::vector<TRichRun>& runs = FDoc.Paragraphs.back().Runs;
  // The cheap key is compared first, and a full format is built only when it changes. Different
  // keys can still give equal formats, such as two colour numbers outside the table; the text then
  // joins the last run. A run is added only when a character follows at once, so none stays empty.
  if (!FRunOpen || !(key == FRunKey)) {
    TRichFormat f = Format(key);
    if (runs.empty() || !(static_cast<const TRichFormat&>(runs.back()) == f))
      runs.push_back(TRichRun{std::move(f), {}});
    FRunOpen = true;
    FRunKey = key;
  }
  AppendUtf8(runs.back().Text, Code);
}

void TRtfReader::NewParagraph() {
  // Comes first, so that a lone surrogate half lands in the paragraph it was read in.
  FlushSurrogate();
  FDoc.Paragraphs.back().Mark = Format(Key());
  FDoc.Paragraphs.emplace_back();
  // The new paragraph has no runs. Without this, an unchanged key would make EmitNow call back()
  // on an empty vector.
  FRunOpen = false;
}

void TRtfReader::CommitFont() {
  // Entries without a valid number are dropped, and a repeated number overwrites the earlier
  // entry. The pending fields are reset in either case.
  if (FPendAny && FPendFont >= 0) {
    const size_t first = FPendName.find_first_not_of(' ');
    const size_t last = FPendName.find_last_not_of(' ');
    TFontEntry& e = FFonts[FPendFont];
    e.Name = first == std::string::npos ? std::string() : FPendName.substr(first, last - first + 1);
    e.CodePage = CharsetCodePage(FPendCharset);
    // The cache may hold "not found" for this very number, which would hide the new entry.
    FCachedFontIndex = std::numeric_limits<int>::min();
  }
  FPendFont = -1;
  FPendCharset = 0;
  FPendName.clear();
  FPendAny = false;
}

void TRtfReader::CommitColor() {
  // The order of entries gives the index. In "\colortbl;\red255;" the first ";" stores the
  // automatic colour as 0 and the second stores 0x0000FF as 1, because red sits in the low byte.
  FColors.push_back(FColorAny ? static_cast<TColor>(FRed | FGreen << 8 | FBlue << 16) : clWindowText);
  FRed = FGreen = FBlue = 0;
  FColorAny = false;
}

const TFontEntry* TRtfReader::FindFont(int Index) {
  if (Index != FCachedFontIndex) {
    auto it = FFonts.find(Index);
    // The pointer stays valid while fonts are added, since a std::map does not move its nodes and
    // nothing is erased. A miss is cached as well.
    FCachedFont = it == FFonts.end() ? nullptr : &it->second;
    FCachedFontIndex = Index;
  }
  return FCachedFont;
}

int TRtfReader::CodePage() {
  const TFontEntry* f = nullptr;
  // Inside the font table the entry's own character set decides. Elsewhere the order is the
  // current font, the default font if that one is not in the table, then the document's page.
  if (Top().Dest == TDest::FontTable) {
    const int cp = CharsetCodePage(FPendCharset);
    return cp ? cp : FCodePage;
  }
  f = FindFont(ResolvedFont());
  if (!f) f = FindFont(FDefaultFont);
  return f && f->CodePage ? f->CodePage : FCodePage;
}

TRunKey TRtfReader::Key() {
  const TState& s = Top();
  return {ResolvedFont(), s.Size, s.Color, s.Bold, s.Italic, s.Underline};
}

TRichFormat TRtfReader::Format(const TRunKey& K) {
  TRichFormat f;
  const TFontEntry* font = FindFont(K.Font);
  // If the default font is missing too, the name stays empty.
  if (!font) font = FindFont(FDefaultFont);
  if (font) f.FontName = font->Name;
  f.Size = K.Size;
  f.Bold = K.Bold;
  f.Italic = K.Italic;
  f.Underline = K.Underline;
  f.Color = K.Color >= 0 && static_cast<size_t>(K.Color) < FColors.size() ? FColors[K.Color] : clWindowText;
  return f;
}

}  // namespace

std::string TRichParagraph::Text() const {
  std::string s;
  for (const TRichRun& r : Runs) s += r.Text;
  return s;
}

std::string TRichDocument::Text() const {
  std::string s;
  for (size_t i = 0; i < Paragraphs.size(); ++i) {
    if (i) s += '\n';
    s += Paragraphs[i].Text();
  }
  return s;
}

// The result owns copies of all its text, so the input is needed only during the call.
TRichDocument ReadRichText(std::string_view Rtf) { return TRtfReader(Rtf).Read(); }
