#include "LayoutReader.h"

#include <cstring>
#include <vector>

#include "Classes.h"
#include "TypInfo.h"

namespace {

// Deeper nesting than any form has; the limit keeps a hostile text from
// exhausting the stack.
constexpr int MaxDepth = 100;

// Plain ASCII ranges, independent of the locale. A byte above 0x7F therefore cannot begin or
// continue an identifier and is accepted only inside quotes or in a // comment.
bool IsIdentStart(char C) { return (C >= 'A' && C <= 'Z') || (C >= 'a' && C <= 'z') || C == '_'; }
bool IsDigit(char C) { return C >= '0' && C <= '9'; }
bool IsIdentChar(char C) { return IsIdentStart(C) || IsDigit(C); }
// Gives -1 for anything but a hex digit; the callers use that as the end of a number or as an
// error.
int HexValue(char C) {
  if (C >= '0' && C <= '9') return C - '0';
  if (C >= 'a' && C <= 'f') return C - 'a' + 10;
  if (C >= 'A' && C <= 'F') return C - 'A' + 10;
  return -1;
}

// A named block of bytes. Data is borrowed, not copied, so the memory has to stay valid as long as
// the entry can be found.
struct TResource {
  std::string Name;
  const uint8_t* Data;
  size_t Size;
};

// The table is a local static, built on the first call, so registration also works from static
// initialisers in other source files, whatever order they run in.
std::vector<TResource>& Resources() {
  static std::vector<TResource> resources;
  return resources;
}

enum class TTok { Eof, Ident, Int, String, Char };

// One token. Kind decides which of Ch, Int and Str is meaningful; the others may still hold values
// from an earlier token.
struct TToken {
  TTok Kind = TTok::Eof;
  int Line = 1;
  size_t Begin = 0, End = 0;  // the token's text
  char Ch = 0;                // Char
  int64_t Int = 0;            // Int
  std::string Str;            // String, decoded
};

// A reference to another component, set once the whole text is read.
struct TFixup {
  // The object that has the property. For a dotted path this is the inner object, while Holder is
  // the component around it and serves for messages.
  TPersistent* Obj;
  const TPropInfo* Prop;
  TComponent* Holder;     // the component whose block holds the line
  // Both views point into the layout text, so they stay valid after the reader has moved on to
  // other tokens.
  std::string_view Path;  // as written: RadioPanel, Font.Owner
  std::string_view Name;  // the component referred to
  int Line;
};

struct TLoadedEntry {
  TComponent* Comp;
  int Line;
};

// Reads one layout and is used once. T holds the current token and FPos stands just behind it; a
// parsing method starts on its first token and leaves T on the token after its construct. The text
// is borrowed and must outlive the reader.
class TReader {
 public:
  TReader(TComponent* Root, std::string_view Text, std::string_view Source)
      : FRoot(Root), FText(Text), FSource(Source) {}

  void Read();
  // After a failure: nothing stays marked loading.
  void Abandon() {
    // Clears the marks only. Components created before the failure are not destroyed here, and
    // values already set stay set. The list can include components that Read had already finished
    // with.
    for (const TLoadedEntry& e : FLoaded) e.Comp->SetLoading(false);
  }

 private:
  // -------- tokens
  void Next();
  void SkipBlank();
  void LexNumber();
  void LexString();
  std::string_view TokText() const { return FText.substr(T.Begin, T.End - T.Begin); }
  bool IsChar(char C) const { return T.Kind == TTok::Char && T.Ch == C; }
  bool IsKeyword(const char* K) const { return T.Kind == TTok::Ident && SameIdent(TokText(), K); }
  std::string Found() const;
  void Expect(char C);
  std::string_view ExpectIdent(const char* What);
  std::string ReadStringValue();
  [[noreturn]] void Fail(int Line, const std::string& Msg) const;
  [[noreturn]] void InvalidValue(int Line, const TPropInfo& P) const;

  // Runs a call into the object model; what it throws becomes a read error
  // that names the line.
  template <class F>
  void Guard(int Line, const std::string& What, F&& Fn) const {
    // Exceptions not derived from std::exception pass through unchanged. Callers mostly step past
    // the value before calling this, so Line is handed in rather than taken from the current
    // token.
    try {
      Fn();
    } catch (const std::exception& e) {
      Fail(Line, What + ": " + e.what());
    }
  }

  // -------- structure
  void ReadBody(TComponent* Obj, const TClassInfo* Info, int Depth);
  void ReadChild(TComponent* Parent, int Depth);
  void ReadProperty(TComponent* Obj, const TClassInfo* Info);
  void ReadValue(TComponent* Holder, TPersistent* Target, const TPropInfo& P, std::string_view Path, bool ListForm,
                 int Line);
  void ReadBinary(TPersistent* Target, const TPropInfo& P, const std::string& What, int Line);
  void Resolve(const TFixup& F);

  TComponent* FRoot;
  // Fields and event methods are looked up here for the whole text, however deeply a component is
  // nested.
  const TClassInfo* FRootInfo = nullptr;
  std::string_view FRootName;  // as the layout names it
  std::string_view FText;
  std::string_view FSource;
  size_t FPos = 0;
  int FLine = 1;
  TToken T;
  // Root first, then children in the order of the text, so a parent stands before its children.
  // Loaded is called in this order.
  std::vector<TLoadedEntry> FLoaded;
  std::vector<TFixup> FFixups;
};

// ---------------------------------------------------------------- tokens

void TReader::Fail(int Line, const std::string& Msg) const {
  std::string m(FSource);
  if (!m.empty()) m += ' ';
  m += "line " + std::to_string(Line) + ": " + Msg;
  throw EReadError(m);
}

// Describes the current token for a message, cut after 40 bytes so that a long string does not
// swamp it.
std::string TReader::Found() const {
  if (T.Kind == TTok::Eof) return "end of file";
  std::string_view s = TokText();
  if (s.size() > 40) return "'" + std::string(s.substr(0, 40)) + "...'";
  return "'" + std::string(s) + "'";
}

void TReader::InvalidValue(int Line, const TPropInfo& P) const {
  // A string token already carries its own quotes in the text, so it is taken as written; Found
  // would put a second pair around it.
  std::string v = T.Kind == TTok::String ? std::string(TokText().substr(0, 40)) : Found();
  Fail(Line, v + " is not a valid value for " + PropKindName(P.Kind) + " property '" + P.Name + "'");
}

// Skips white space and // comments. A comment stops in front of its line feed, so the next round
// of the loop counts that line and FLine stays right.
void TReader::SkipBlank() {
  while (FPos < FText.size()) {
    char c = FText[FPos];
    if (c == '\n') {
      ++FLine;
      ++FPos;
    } else if (c == ' ' || c == '\t' || c == '\r' || c == '\f' || c == '\v') {
      ++FPos;
    } else if (c == '/' && FPos + 1 < FText.size() && FText[FPos + 1] == '/') {
      while (FPos < FText.size() && FText[FPos] != '\n') ++FPos;
    } else {
      break;
    }
  }
}

// Moves T to the next token. No token spans lines, so T.Line is valid for the whole of it. At the
// end of the text T becomes Eof, and further calls give Eof again.
void TReader::Next() {
  SkipBlank();
  T.Line = FLine;
  T.Begin = FPos;
  if (FPos >= FText.size()) {
    T.Kind = TTok::Eof;
    T.End = FPos;
    return;
  }
  char c = FText[FPos];
  // At the end of the text n is '\0', so a lone '-' there is not taken for a number and ends up as
  // an unexpected character.
  char n = FPos + 1 < FText.size() ? FText[FPos + 1] : '\0';
  if (IsIdentStart(c)) {
    while (FPos < FText.size() && IsIdentChar(FText[FPos])) ++FPos;
    T.Kind = TTok::Ident;
  } else if (IsDigit(c) || c == '$' || (c == '-' && (IsDigit(n) || n == '$'))) {
    LexNumber();
  } else if (c == '\'' || c == '#') {
    LexString();
  } else if (c != '\0' && std::strchr("=:.,+()[]{}", c)) {
    // The test for '\0' before strchr is needed because strchr also finds the terminator of its
    // own string. An opening '{' is an ordinary token here; ReadBinary takes over the raw text
    // behind it.
    ++FPos;
    T.Kind = TTok::Char;
    T.Ch = c;
  } else {
    // char may be signed: byte 0xC3 would print as -61, through unsigned char it prints as 195.
    unsigned char u = static_cast<unsigned char>(c);
    Fail(FLine, u >= 0x20 && u < 0x7F ? std::string("unexpected character '") + c + "'"
                                      : "unexpected character #" + std::to_string(u));
  }
  T.End = FPos;
}

// Reads an optional minus, an optional $ and the digits. Next has made sure that a digit or $
// follows a minus.
void TReader::LexNumber() {
  bool negative = FText[FPos] == '-';
  if (negative) ++FPos;
  bool hex = FText[FPos] == '$';
  if (hex) ++FPos;
  // The magnitude is limited to INT64_MAX, so negating it below cannot overflow.
  const uint64_t limit = static_cast<uint64_t>(INT64_MAX);
  uint64_t v = 0;
  size_t digits = 0;
  bool overflow = false;
  for (; FPos < FText.size(); ++FPos, ++digits) {
    int d = hex ? HexValue(FText[FPos]) : (IsDigit(FText[FPos]) ? FText[FPos] - '0' : -1);
    if (d < 0) break;
    uint64_t base = hex ? 16 : 10;
    // Tests before multiplying, so v never wraps. In decimal, with v = 922337203685477580, a digit
    // 7 passes and gives INT64_MAX exactly, while 8 lowers the quotient to 922337203685477579 and
    // sets overflow. The loop still runs on, so that the message can quote the number.
    if (v > (limit - static_cast<uint64_t>(d)) / base)
      overflow = true;
    else
      v = v * base + static_cast<uint64_t>(d);
  }
  // Letters or a dot directly behind the digits spoil the number: 12ab and 1.5 are errors, not two
  // tokens. The rest is consumed so that the message shows it whole.
  bool junk = FPos < FText.size() && (IsIdentChar(FText[FPos]) || FText[FPos] == '.');
  while (FPos < FText.size() && (IsIdentChar(FText[FPos]) || FText[FPos] == '.')) ++FPos;
  std::string text(FText.substr(T.Begin, FPos - T.Begin).substr(0, 40));
  if (digits == 0 || junk) Fail(FLine, "invalid number '" + text + "'");
  if (overflow) Fail(FLine, "number '" + text + "' is out of range");
  T.Kind = TTok::Int;
  T.Int = negative ? -static_cast<int64_t>(v) : static_cast<int64_t>(v);
}

// Quoted pieces and #nn character codes written next to each other form one string.
void TReader::LexString() {
  T.Kind = TTok::String;
  T.Str.clear();
  while (FPos < FText.size()) {
    if (FText[FPos] == '\'') {
      ++FPos;
      for (;;) {
        // A quoted piece must close on its own line; longer text is joined with + or uses
        // character codes for line breaks.
        if (FPos >= FText.size() || FText[FPos] == '\n' || FText[FPos] == '\r') Fail(FLine, "unterminated string");
        size_t end = FPos;
        while (end < FText.size() && FText[end] != '\'' && FText[end] != '\n' && FText[end] != '\r') ++end;
        T.Str.append(FText.substr(FPos, end - FPos));
        FPos = end;
        if (FPos < FText.size() && FText[FPos] == '\'') {
          // A doubled quote stands for one quote and the piece goes on; a single one closes it.
          if (FPos + 1 < FText.size() && FText[FPos + 1] == '\'') {
            T.Str += '\'';
            FPos += 2;
          } else {
            ++FPos;
            break;
          }
        }
      }
    } else if (FText[FPos] == '#') {
      size_t start = FPos++;
      bool hex = FPos < FText.size() && FText[FPos] == '$';
      if (hex) ++FPos;
      uint32_t code = 0;
      size_t digits = 0;
      for (; FPos < FText.size(); ++FPos, ++digits) {
        int d = hex ? HexValue(FText[FPos]) : (IsDigit(FText[FPos]) ? FText[FPos] - '0' : -1);
        if (d < 0) break;
        code = code * (hex ? 16 : 10) + static_cast<uint32_t>(d);
        // Stopping at the first value above 0x10FFFF keeps the 32-bit code from wrapping: the
        // largest value that goes on, times 16 plus 15, still fits. FPos then stands on the
        // offending digit, which is why the message takes one character more.
        if (code > 0x10FFFF) break;
      }
      if (digits == 0 || code > 0x10FFFF)
        Fail(FLine, "invalid character code '" + std::string(FText.substr(start, FPos - start + 1)) + "'");
      AppendUtf8(T.Str, code);
    } else {
      break;
    }
  }
}

void TReader::Expect(char C) {
  if (!IsChar(C)) Fail(T.Line, std::string("'") + C + "' expected but " + Found() + " found");
  Next();
}

std::string_view TReader::ExpectIdent(const char* What) {
  if (T.Kind != TTok::Ident) Fail(T.Line, std::string(What) + " expected but " + Found() + " found");
  // The view points into the layout text, not into T, so it survives the call to Next.
  std::string_view s = TokText();
  Next();
  return s;
}

// A string, possibly continued with + across lines.
std::string TReader::ReadStringValue() {
  // T must be a string token. Its text can be moved out because LexString clears Str before
  // filling it again.
  std::string s = std::move(T.Str);
  Next();
  while (IsChar('+')) {
    Next();
    if (T.Kind != TTok::String) Fail(T.Line, "string expected after '+' but " + Found() + " found");
    s += T.Str;
    Next();
  }
  return s;
}

// ---------------------------------------------------------------- structure

void TReader::Read() {
  if (FText.substr(0, 3) == "\xEF\xBB\xBF") FPos = 3;  // a byte order mark from an editor
  Next();
  int line = T.Line;
  if (!IsKeyword("object")) Fail(line, "'object' expected but " + Found() + " found");
  Next();
  FRootName = ExpectIdent("object name");
  Expect(':');
  std::string_view cls = ExpectIdent("class name");
  // The class in the text must be the root's own class, since fields and methods are looked up in
  // the information found under that name.
  if (!SameIdent(cls, FRoot->ClassName()))
    Fail(line, "the layout is for class '" + std::string(cls) + "', not " + FRoot->ClassName());
  FRootInfo = FindClassInfo(cls);
  if (!FRootInfo) Fail(line, "unknown class '" + std::string(cls) + "'");
  FRoot->SetLoading(true);
  FLoaded.push_back({FRoot, line});
  // A root that already has a name keeps it. FRootName still remembers the name in the text, so
  // references written with it find the root in Resolve.
  if (FRoot->Name().empty())
    Guard(line, "cannot name the root '" + std::string(FRootName) + "'",
          [&] { FRoot->SetName(std::string(FRootName)); });

  ReadBody(FRoot, FRootInfo, 0);
  // A text holds exactly one outermost object.
  if (T.Kind != TTok::Eof) Fail(T.Line, "end of file expected after the last 'end' but " + Found() + " found");

  for (const TFixup& f : FFixups) Resolve(f);
  for (const TLoadedEntry& e : FLoaded) {
    Guard(e.Line, "Loaded of " + e.Comp->Name() + " failed", [&] { e.Comp->Loaded(); });
    e.Comp->SetLoading(false);  // also when an override forgot the inherited call
  }
}

// Reads the properties and children of Obj up to and including its 'end'. 'object' and 'end' are
// tested first, so neither can start a property line. Children and properties may be mixed and
// take effect in the order of the text.
void TReader::ReadBody(TComponent* Obj, const TClassInfo* Info, int Depth) {
  for (;;) {
    if (T.Kind == TTok::Eof) Fail(T.Line, "'end' expected before end of file");
    if (IsKeyword("end")) {
      Next();
      return;
    }
    if (IsKeyword("object"))
      ReadChild(Obj, Depth + 1);
    else if (T.Kind == TTok::Ident)
      ReadProperty(Obj, Info);
    else
      Fail(T.Line, "property name or 'end' expected but " + Found() + " found");
  }
}

void TReader::ReadChild(TComponent* Parent, int Depth) {
  int line = T.Line;
  // The root has depth 0 and its direct children 1, so depth 100 is still accepted and 101 fails.
  if (Depth > MaxDepth) Fail(line, "objects nested too deeply");
  Next();
  std::string name(ExpectIdent("object name"));
  Expect(':');
  std::string_view cls = ExpectIdent("class name");
  const TClassInfo* info = FindClassInfo(cls);
  if (!info) Fail(line, "unknown class '" + std::string(cls) + "'");
  if (!info->IsComponent) Fail(line, "class '" + info->Name + "' is not a component class");
  if (!info->Create) Fail(line, "class '" + info->Name + "' cannot be created");

  TComponent* c = nullptr;
  // Create receives the root, not the parent, at any depth; the nesting is set separately by
  // SetParentComponent. Resolve and the field lookup work from the root as well.
  Guard(line, "cannot create " + name + " (" + info->Name + ")", [&] { c = info->Create(FRoot); });
  // Entered before anything else can fail, so that Abandon also reaches a half-read component.
  FLoaded.push_back({c, line});
  c->SetLoading(true);
  Guard(line, "cannot name " + info->Name + " '" + name + "'", [&] { c->SetName(name); });
  // If the root's class has a field of this name, it is pointed at the new component. Having no
  // such field is fine; a field of another type is an error.
  if (const TPropInfo* field = FRootInfo->FindField(name)) {
    if (!field->Access->SetComponent(FRoot, c))
      Fail(line, "component '" + name + "' is a " + info->Name + ", but field '" + field->Name + "' of " +
                     FRootInfo->Name + " takes a " + field->RefClassName);
  }
  // The parent comes before the properties: positions are relative to it.
  Guard(line, "cannot place " + name + " in " + Parent->Name(), [&] { c->SetParentComponent(Parent); });
  ReadBody(c, info, Depth);
}

// Follows a dotted path to the object and property that the value belongs to. For Font.Height =
// -13, Font is read from the component, target becomes the object it returns, and Height is looked
// up in that object's class.
void TReader::ReadProperty(TComponent* Obj, const TClassInfo* Info) {
  int line = T.Line;
  const size_t pathBegin = T.Begin;
  size_t pathEnd = 0;
  TPersistent* target = Obj;
  const TClassInfo* cls = Info;
  const TPropInfo* prop = nullptr;
  bool listForm = false;
  for (;;) {
    std::string_view name = TokText();
    prop = cls->FindProp(name);
    if (!prop) Fail(line, "property '" + std::string(name) + "' does not exist in " + cls->Name);
    // Kept before Next moves T on, so that the path ends at the last name and not at the token
    // behind it.
    pathEnd = T.End;
    Next();
    if (!IsChar('.')) break;
    Next();
    if (T.Kind != TTok::Ident) Fail(T.Line, "property name expected after '.' but " + Found() + " found");
    // Strings behind a string list is part of the notation, not a property to look up. In
    // Lines.Strings, prop stays Lines and target stays its owner; listForm records that the ending
    // was there.
    if (prop->Kind == TPropKind::Strings && SameIdent(TokText(), "Strings")) {
      listForm = true;
      pathEnd = T.End;
      Next();
      break;
    }
    if (prop->Kind != TPropKind::Object) Fail(line, "property '" + prop->Name + "' has no properties of its own");
    TPersistent* sub = nullptr;
    Guard(line, "cannot read " + prop->Name, [&] { sub = prop->Access->GetObject(target); });
    if (!sub) Fail(line, "property '" + prop->Name + "' of " + cls->Name + " holds no object");
    // Taken from the object actually held, so the properties that can be set are those of its
    // registered class.
    cls = GetClassInfo(sub);
    if (!cls)
      Fail(line, "class '" + std::string(sub->ClassName()) + "' of property '" + prop->Name + "' is not registered");
    target = sub;
  }
  std::string_view path = FText.substr(pathBegin, pathEnd - pathBegin);
  Expect('=');
  ReadValue(Obj, target, *prop, path, listForm, line);
}

// T stands on the first token after '='. The branches check the value while T is still on it,
// because InvalidValue quotes the current token, then step past it and hand it to the property's
// accessor under Guard.
void TReader::ReadValue(TComponent* Holder, TPersistent* Target, const TPropInfo& P, std::string_view Path,
                        bool ListForm, int Line) {
  const TPropAccess& a = *P.Access;
  std::string what = "cannot set " + Holder->Name() + "." + std::string(Path);
  switch (P.Kind) {
    case TPropKind::Integer: {
      if (T.Kind != TTok::Int) InvalidValue(Line, P);
      int64_t v = T.Int;
      if (v < P.Min || v > P.Max)
        Fail(Line, std::string(TokText()) + " is out of range for Integer property '" + P.Name + "' (" +
                       std::to_string(P.Min) + ".." + std::to_string(P.Max) + ")");
      Next();
      Guard(Line, what, [&] { a.SetOrd(Target, v); });
      return;
    }
    case TPropKind::Color: {
      int32_t c = 0;
      if (T.Kind == TTok::Int) {
        // $80000005 is a system colour: the 32-bit pattern counts, not the sign.
        if (T.Int < INT32_MIN || T.Int > static_cast<int64_t>(UINT32_MAX)) InvalidValue(Line, P);
        // Going through uint32_t keeps the bit pattern: $80000005 is read as 2147483653 and
        // becomes -2147483643, the same 32 bits.
        c = static_cast<int32_t>(static_cast<uint32_t>(T.Int));
      } else if (T.Kind != TTok::Ident || !IdentToColor(TokText(), c)) {
        InvalidValue(Line, P);
      }
      Next();
      Guard(Line, what, [&] { a.SetOrd(Target, c); });
      return;
    }
    case TPropKind::Boolean: {
      bool v = IsKeyword("true");
      if (!v && !IsKeyword("false")) InvalidValue(Line, P);
      Next();
      Guard(Line, what, [&] { a.SetOrd(Target, v); });
      return;
    }
    case TPropKind::Enumeration: {
      if (T.Kind == TTok::Ident)
        for (size_t i = 0; i < P.Names.size(); ++i)
          if (SameIdent(TokText(), P.Names[i])) {
            Next();
            // The ordinal is the position in P.Names, so the third name sets 2.
            Guard(Line, what, [&] { a.SetOrd(Target, static_cast<int64_t>(i)); });
            return;
          }
      // InvalidValue does not return, so control cannot run on into the Set case.
      InvalidValue(Line, P);
    }
    case TPropKind::Set: {
      if (!IsChar('[')) InvalidValue(Line, P);
      Next();
      // One bit per position in P.Names: the first and third names together give 1 + 4 = 5. An
      // empty [] gives 0, and a repeated name changes nothing.
      uint32_t bits = 0;
      if (!IsChar(']'))
        for (;;) {
          size_t i = 0;
          while (i < P.Names.size() && !(T.Kind == TTok::Ident && SameIdent(TokText(), P.Names[i]))) ++i;
          // Also catches a comma before the closing bracket, since ']' matches no name.
          if (i == P.Names.size()) InvalidValue(Line, P);
          bits |= 1u << i;
          Next();
          if (IsChar(']')) break;
          Expect(',');
        }
      Next();
      Guard(Line, what, [&] { a.SetOrd(Target, bits); });
      return;
    }
    case TPropKind::String: {
      if (T.Kind != TTok::String) InvalidValue(Line, P);
      std::string s = ReadStringValue();
      Guard(Line, what, [&] { a.SetStr(Target, s); });
      return;
    }
    case TPropKind::Component: {
      if (T.Kind != TTok::Ident) InvalidValue(Line, P);
      if (IsKeyword("nil")) {
        Next();
        Guard(Line, what, [&] { a.SetComponent(Target, nullptr); });
        return;
      }
      // The component may stand further down in the text, so the name is kept for Resolve. nil
      // needs no lookup and is set at once.
      FFixups.push_back({Target, &P, Holder, Path, TokText(), Line});
      Next();
      return;
    }
    case TPropKind::Event: {
      if (T.Kind != TTok::Ident) InvalidValue(Line, P);
      const TMethodInfo* m = nullptr;
      if (!IsKeyword("nil")) {
        // Handlers are methods of the root's class, also for events of nested components. With
        // nil, m stays null and is passed on like that.
        m = FRootInfo->FindMethod(TokText());
        if (!m) Fail(Line, "method '" + std::string(TokText()) + "' not found in " + FRootInfo->Name);
      }
      Next();
      bool ok = true;
      Guard(Line, what, [&] { ok = a.SetEvent(Target, FRoot, m); });
      if (!ok)
        Fail(Line, "method '" + m->Name + "' does not match the type of event '" + P.Name + "' of " + Holder->Name());
      return;
    }
    case TPropKind::Strings: {
      if (!ListForm) Fail(Line, "string list '" + P.Name + "' is written as " + P.Name + ".Strings = (...)");
      if (!IsChar('(')) Fail(T.Line, "'(' expected but " + Found() + " found");
      Next();
      // Items are collected first, so a syntax error in the list leaves the property untouched.
      // They stand side by side without commas: ('a' 'b') has two items, ('a' + 'b') has one, ab.
      std::vector<std::string> items;
      while (!IsChar(')')) {
        if (T.Kind != TTok::String) Fail(T.Line, "string or ')' expected but " + Found() + " found");
        items.push_back(ReadStringValue());
      }
      Next();
      Guard(Line, what, [&] {
        auto* list = dynamic_cast<TStrings*>(a.GetObject(Target));
        // This throw is caught by the surrounding Guard and comes out as a read error with the
        // line.
        if (!list) throw Exception("no string list");
        list->Assign(items);
      });
      return;
    }
    case TPropKind::Binary: ReadBinary(Target, P, what, Line); return;
    case TPropKind::Object:
      Fail(Line, "property '" + P.Name + "' is an object; set its properties (" + P.Name + ".Name = ...)");
  }
}

void TReader::ReadBinary(TPersistent* Target, const TPropInfo& P, const std::string& What, int Line) {
  if (IsKeyword("resource")) {
    Next();
    if (T.Kind != TTok::String) Fail(T.Line, "resource name expected but " + Found() + " found");
    const uint8_t* data = nullptr;
    size_t size = 0;
    if (!FindResource(T.Str, data, size)) Fail(Line, "resource '" + T.Str + "' not found");
    Next();
    Guard(Line, What, [&] { P.Access->SetLastingBytes(Target, data, size); });
    return;
  }
  if (!IsChar('{')) InvalidValue(Line, P);
  // Hex digits in pairs, any white space between them, up to the closing brace.
  std::vector<uint8_t> bytes;
  int high = -1;
  for (;;) {
    if (FPos >= FText.size()) Fail(FLine, "'}' expected before end of file");
    char c = FText[FPos++];
    if (c == '}') break;
    if (c == '\n') {
      ++FLine;
      continue;
    }
    if (c == ' ' || c == '\t' || c == '\r') continue;
    int d = HexValue(c);
    if (d < 0) Fail(FLine, "invalid character in binary data");
    if (high < 0) {
      high = d;
    } else {
      bytes.push_back(static_cast<uint8_t>(high << 4 | d));
      high = -1;
    }
  }
  if (high >= 0) Fail(Line, "odd number of hex digits in binary data");
  Next();
  Guard(Line, What, [&] { P.Access->SetBytes(Target, bytes.data(), bytes.size()); });
}

// Sets one remembered reference. The root answers to the name in the text as well as to its
// current name; other names are searched from the root. An accessor returning false means that the
// component has the wrong type.
void TReader::Resolve(const TFixup& F) {
  std::string name(F.Name);
  std::string where = F.Holder->Name() + "." + std::string(F.Path);
  TComponent* c = SameIdent(F.Name, FRootName) || SameIdent(F.Name, FRoot->Name()) ? FRoot : FRoot->FindComponent(name);
  if (!c) Fail(F.Line, "component '" + name + "' referenced by " + where + " does not exist");
  bool ok = true;
  Guard(F.Line, "cannot set " + where, [&] { ok = F.Prop->Access->SetComponent(F.Obj, c); });
  if (!ok)
    Fail(F.Line, "component '" + name + "' referenced by " + where + " is a " + c->ClassName() + ", not a " +
                     F.Prop->RefClassName);
}

}  // namespace

// Loads Text into Root, which must not be null. SourceName only appears in messages. A failure is
// passed on to the caller after the loading marks are cleared, but the root is not restored to its
// earlier state.
void ReadLayout(TComponent* Root, std::string_view Text, std::string_view SourceName) {
  if (!Root) throw EReadError("no object to read the layout into");
  TReader reader(Root, Text, SourceName);
  try {
    reader.Read();
  } catch (...) {
    reader.Abandon();
    throw;
  }
}

// Registering a name again replaces its data and keeps the spelling first used, so the table has
// one entry per name.
void RegisterResource(const std::string& Name, const uint8_t* Data, size_t Size) {
  for (TResource& r : Resources())
    if (SameIdent(r.Name, Name)) {
      r.Data = Data;
      r.Size = Size;
      return;
    }
  Resources().push_back({Name, Data, Size});
}

// When the name is not found, Data and Size keep the values they had.
bool FindResource(std::string_view Name, const uint8_t*& Data, size_t& Size) {
  for (const TResource& r : Resources())
    if (SameIdent(r.Name, Name)) {
      Data = r.Data;
      Size = r.Size;
      return true;
    }
  return false;
}

// The layout is read in place from the registered memory, without a copy or a terminating zero.
// The resource name becomes the source name in messages.
void ReadLayoutResource(TComponent* Root, std::string_view Name) {
  const uint8_t* data = nullptr;
  size_t size = 0;
  if (!FindResource(Name, data, size)) throw EReadError("layout resource '" + std::string(Name) + "' not found");
  ReadLayout(Root, std::string_view(reinterpret_cast<const char*>(data), size), Name);
}
