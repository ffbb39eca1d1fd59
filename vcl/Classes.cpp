/*
 * Provides storage and behaviour for string lists, an ownership tree of components, text and
 * number helpers, and an in-memory stream. TStrings builds its bulk operations on the virtual
 * Count, Get, Insert and Clear, and TStringList supplies these over a vector and reports changes
 * through OnChange. An owner holds raw pointers to its components and deletes them in its
 * destructor. Removal is announced down the owner's tree before the link is cut, while
 * FFreeNotifies links components in both directions regardless of owner. The stream helpers need
 * only Read and Seek from a concrete stream.
 */
#include "Classes.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>

bool TObject::ClassNameIs(const char* name) const { return std::string(ClassName()) == name; }

// Overrides that do not recognise Source end up here; ClassName is virtual, so the message names
// the real classes on both sides.
void TPersistent::Assign(const TPersistent* Source) {
  throw EConvertError(std::string("Cannot assign a ") + (Source ? Source->ClassName() : "nil") + " to a " +
                      ClassName());
}

// ---------------------------------------------------------------- strings

int TStrings::Add(const std::string& S) {
  // The old count is both the insert position and the result, so it is taken before the list
  // grows.
  const int index = Count();
  Insert(index, S);
  return index;
}

int TStrings::IndexOf(const std::string& S) const {
  for (int i = 0; i < Count(); ++i)
    if (SameText(Get(i), S)) return i;
  return -1;
}

void TStrings::AddStrings(const TStrings* S) {
  if (!S) return;
  for (int i = 0; i < S->Count(); ++i) Add(S->Get(i));
}

void TStrings::Assign(const TPersistent* Source) {
  if (Source == this) return;
  if (auto* src = dynamic_cast<const TStrings*>(Source)) {
    Assign(src->ToVector());
    return;
  }
  // A null source empties the list; a source that is not a string list goes to the base, which
  // throws.
  if (!Source) {
    Clear();
    return;
  }
  TPersistent::Assign(Source);
}

// Goes through Clear and Add, so a TStringList fires OnChange for each step: replacing two lines
// with three gives four calls.
void TStrings::Assign(const std::vector<std::string>& Lines) {
  Clear();
  for (const auto& line : Lines) Add(line);
}

std::vector<std::string> TStrings::ToVector() const {
  std::vector<std::string> out;
  out.reserve(Count());
  for (int i = 0; i < Count(); ++i) out.push_back(Get(i));
  return out;
}

std::string TStrings::Text() const {
  std::string out;
  for (int i = 0; i < Count(); ++i) {
    out += Get(i);
    out += "\r\n";
  }
  return out;
}

// CR, LF and CR LF each end a line: "a\r\n\nb" gives "a", "" and "b".
void TStrings::SetText(const std::string& Value) {
  std::vector<std::string> lines;
  std::string line;
  for (size_t i = 0; i < Value.size(); ++i) {
    const char c = Value[i];
    if (c == '\r' || c == '\n') {
      lines.push_back(line);
      line.clear();
      // Skips the LF of a CR LF pair, which would otherwise add an empty line.
      if (c == '\r' && i + 1 < Value.size() && Value[i + 1] == '\n') ++i;
    } else {
      line += c;
    }
  }
  // Keeps a last line that has no break. Text that ends in a break gains no extra empty line, so
  // the output of Text() reads back as the same lines.
  if (!line.empty()) lines.push_back(line);
  Assign(lines);
}

void TStrings::LoadFromStream(TStream& Stream) { SetText(Stream.ReadRest()); }

// Bound is exclusive. Insert passes Count() + 1 so that an index equal to the count appends.
void TStrings::IndexCheck(int Index, int Bound) const {
  if (Index < 0 || Index >= Bound) throw EListError("List index out of bounds (" + IntToStr(Index) + ")");
}

std::string TStringList::Get(int Index) const {
  IndexCheck(Index, Count());
  return FItems[Index];
}

void TStringList::Put(int Index, const std::string& S) {
  IndexCheck(Index, Count());
  FItems[Index] = S;
  Changed();
}

void TStringList::Insert(int Index, const std::string& S) {
  IndexCheck(Index, Count() + 1);
  FItems.insert(FItems.begin() + Index, S);
  Changed();
}

void TStringList::Delete(int Index) {
  IndexCheck(Index, Count());
  FItems.erase(FItems.begin() + Index);
  Changed();
}

void TStringList::Clear() {
  // Clearing an empty list fires no OnChange.
  if (FItems.empty()) return;
  FItems.clear();
  Changed();
}

void TStringList::Changed() {
  // Calling an unassigned event would throw from the empty std::function.
  if (OnChange) OnChange(this);
}

// ---------------------------------------------------------------- components

TComponent::TComponent(TComponent* AOwner) : FAlive(std::make_shared<int>(0)) {
  // The new object is still a plain TComponent with an empty name here, so the owner's opInsert
  // handler cannot rely on its derived type.
  if (AOwner) AOwner->InsertComponent(this);
}

TComponent::~TComponent() {
  // The flag is set first so that whoever is notified below can see IsDestroying().
  Destroying();
  // Tell those who asked that this component is going away.
  while (!FFreeNotifies.empty()) {
    TComponent* other = FFreeNotifies.back();
    // Both halves of the link go before the call, so neither side keeps a pointer to the other.
    // The loop reads the list afresh each time, since the handler may change it.
    FFreeNotifies.pop_back();
    auto& back = other->FFreeNotifies;
    back.erase(std::remove(back.begin(), back.end(), this), back.end());
    other->Notification(this, TOperation::opRemove);
  }
  // Last first, as each one leaves the list while it is destroyed.
  while (!FComponents.empty()) {
    TComponent* child = FComponents.back();
    Notification(child, TOperation::opRemove);
    // Unlinking first sets the child's FOwner to null, so its destructor does not call back into
    // RemoveComponent here.
    Remove(child);
    delete child;
  }
  if (FOwner) FOwner->RemoveComponent(this);
  // Weak tokens expire only now; during the notifications above they still report this component
  // as alive.
  FAlive.reset();
}

void TComponent::Destroying() { FComponentState |= csDestroying; }

TComponent* TComponent::Components(int Index) const {
  if (Index < 0 || Index >= ComponentCount()) throw EListError("List index out of bounds (" + IntToStr(Index) + ")");
  return FComponents[Index];
}

int TComponent::ComponentIndex() const {
  if (!FOwner) return -1;
  const auto& list = FOwner->FComponents;
  auto it = std::find(list.begin(), list.end(), this);
  return it == list.end() ? -1 : static_cast<int>(it - list.begin());
}

TComponent* TComponent::FindComponent(const std::string& AName) const {
  // Several components may be unnamed, so an empty name matches none of them.
  if (AName.empty()) return nullptr;
  for (TComponent* c : FComponents)
    if (SameText(c->FName, AName)) return c;
  return nullptr;
}

void TComponent::SetName(const std::string& Value) {
  if (Value == FName) return;
  if (!Value.empty() && !IsValidIdent(Value)) throw EComponentError("'" + Value + "' is not a valid component name");
  if (FOwner && !Value.empty()) {
    TComponent* other = FOwner->FindComponent(Value);
    // Finding itself is allowed, which lets a name change only its case, such as "button1" to
    // "Button1".
    if (other && other != this) throw EComponentError("A component named " + Value + " already exists");
  }
  FName = Value;
}

void TComponent::InsertComponent(TComponent* AComponent) {
  if (!AComponent || AComponent->FOwner == this) return;
  // Checked before the old owner is left, so a clash throws with the ownership unchanged.
  if (!AComponent->FName.empty() && FindComponent(AComponent->FName))
    throw EComponentError("A component named " + AComponent->FName + " already exists");
  if (AComponent->FOwner) AComponent->FOwner->RemoveComponent(AComponent);
  Insert(AComponent);
  if (FComponentState & csDesigning) AComponent->SetDesigning(true);
  Notification(AComponent, TOperation::opInsert);
}

// Only unlinks: the component lives on without an owner, and the caller becomes responsible for
// deleting it.
void TComponent::RemoveComponent(TComponent* AComponent) {
  if (!AComponent || AComponent->FOwner != this) return;
  Notification(AComponent, TOperation::opRemove);
  Remove(AComponent);
}

void TComponent::Insert(TComponent* AComponent) {
  FComponents.push_back(AComponent);
  AComponent->FOwner = this;
}

void TComponent::Remove(TComponent* AComponent) {
  FComponents.erase(std::remove(FComponents.begin(), FComponents.end(), AComponent), FComponents.end());
  AComponent->FOwner = nullptr;
}

void TComponent::Notification(TComponent* AComponent, TOperation Operation) {
  // A removal is told to every sibling, so that references held anywhere in
  // the owner tree are cleared before the component is gone.
  if (Operation == TOperation::opRemove && AComponent) {
    // Works on a copy, as a handler may change FComponents and invalidate the iteration.
    auto copy = FComponents;
    for (TComponent* c : copy)
      if (c != AComponent) c->Notification(AComponent, Operation);
  }
}

// The link is mutual: whichever of the two is destroyed first notifies the other. Links are added
// and removed in pairs, so checking one list for duplicates is enough.
void TComponent::FreeNotification(TComponent* AComponent) {
  if (!AComponent || AComponent == this) return;
  if (std::find(FFreeNotifies.begin(), FFreeNotifies.end(), AComponent) == FFreeNotifies.end()) {
    FFreeNotifies.push_back(AComponent);
    AComponent->FFreeNotifies.push_back(this);
  }
}

void TComponent::RemoveFreeNotification(TComponent* AComponent) {
  if (!AComponent) return;
  FFreeNotifies.erase(std::remove(FFreeNotifies.begin(), FFreeNotifies.end(), AComponent), FFreeNotifies.end());
  auto& back = AComponent->FFreeNotifies;
  back.erase(std::remove(back.begin(), back.end(), this), back.end());
}

void TComponent::SetDesigning(bool Value, bool SetChildren) {
  if (Value)
    FComponentState |= csDesigning;
  else
    FComponentState &= ~csDesigning;
  if (SetChildren)
    for (TComponent* c : FComponents) c->SetDesigning(Value, true);
}

void TComponent::SetLoading(bool Value) {
  if (Value)
    FComponentState |= csLoading | csReading;
  else
    FComponentState &= ~(csLoading | csReading);
}

// An override should call this, or the loading flags stay set until SetLoading(false).
void TComponent::Loaded() { FComponentState &= ~(csLoading | csReading); }

void TComponent::SetParentComponent(TComponent*) {}

void FreeAndNil(TComponent*& AComponent) {
  TComponent* c = AComponent;
  // Cleared before the delete, so code run by the destructor already sees a null reference.
  AComponent = nullptr;
  delete c;
}

// ---------------------------------------------------------------- helpers

bool IsValidIdent(const std::string& Ident) {
  if (Ident.empty()) return false;
  // Explicit ASCII ranges keep the result independent of the locale and reject the bytes of UTF-8
  // letters.
  auto alpha = [](unsigned char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_'; };
  if (!alpha(Ident[0])) return false;
  for (unsigned char c : Ident)
    if (!alpha(c) && !(c >= '0' && c <= '9')) return false;
  return true;
}

std::string UpperCase(const std::string& S) {
  std::string out = S;
  for (char& c : out)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return out;
}

std::string LowerCase(const std::string& S) {
  std::string out = S;
  for (char& c : out)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return out;
}

// Folds ASCII letters only; accented letters that differ in case do not match.
bool SameText(const std::string& A, const std::string& B) { return UpperCase(A) == UpperCase(B); }

std::string IntToStr(long long Value) { return std::to_string(Value); }

// Digits is a minimum width, limited to 0 to 16: 0x2A0 gives "02A0" with 4 and "2A0" with 2.
std::string IntToHex(uint64_t Value, int Digits) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%0*llX", Digits < 0 ? 0 : (Digits > 16 ? 16 : Digits),
                static_cast<unsigned long long>(Value));
  return buf;
}

// Takes the shortest form for the code point, six bits to each trailing byte: 0x20AC becomes E2 82
// AC.
void AppendUtf8(std::string& S, uint32_t Code) {
  if (Code < 0x80) {
    S += static_cast<char>(Code);
  } else if (Code < 0x800) {
    S += static_cast<char>(0xC0 | (Code >> 6));
    S += static_cast<char>(0x80 | (Code & 0x3F));
  } else if (Code < 0x10000) {
    S += static_cast<char>(0xE0 | (Code >> 12));
    S += static_cast<char>(0x80 | ((Code >> 6) & 0x3F));
    S += static_cast<char>(0x80 | (Code & 0x3F));
  } else {
    S += static_cast<char>(0xF0 | (Code >> 18));
    S += static_cast<char>(0x80 | ((Code >> 12) & 0x3F));
    S += static_cast<char>(0x80 | ((Code >> 6) & 0x3F));
    S += static_cast<char>(0x80 | (Code & 0x3F));
  }
}

// Accepts leading spaces, then a sign, then "$" or "0x": "-$10" gives -16. Trailing spaces are
// refused.
int32_t StrToInt(const std::string& S) {
  auto fail = [&]() -> int32_t { throw EConvertError("'" + S + "' is not a valid integer value"); };
  size_t i = 0;
  while (i < S.size() && S[i] == ' ') ++i;
  bool negative = false;
  if (i < S.size() && (S[i] == '-' || S[i] == '+')) negative = S[i++] == '-';
  bool hex = false;
  if (i < S.size() && S[i] == '$') {
    hex = true;
    ++i;
  } else if (i + 1 < S.size() && S[i] == '0' && (S[i + 1] == 'x' || S[i + 1] == 'X')) {
    hex = true;
    i += 2;
  }
  // Refuses empty text, a lone sign and a bare prefix.
  if (i >= S.size()) return fail();
  uint64_t value = 0;
  for (; i < S.size(); ++i) {
    const unsigned char c = static_cast<unsigned char>(S[i]);
    int digit;
    if (c >= '0' && c <= '9')
      digit = c - '0';
    else if (hex && c >= 'A' && c <= 'F')
      digit = c - 'A' + 10;
    else if (hex && c >= 'a' && c <= 'f')
      digit = c - 'a' + 10;
    else
      return fail();
    // The range check after each digit keeps value within 32 bits, so this step cannot overflow 64
    // bits.
    value = value * (hex ? 16 : 10) + digit;
    // Hex digits may fill all 32 bits (read as a signed value); decimal may not.
    if (hex ? value > 0xFFFFFFFFull : value > (negative ? 0x80000000ull : 0x7FFFFFFFull)) return fail();
  }
  // All 32 bits are read as signed: "$FFFFFFFF" gives -1.
  if (hex) return static_cast<int32_t>(static_cast<uint32_t>(value)) * (negative ? -1 : 1);
  // Negated in 64 bits, because 2147483648 does not fit a positive int32_t.
  return negative ? static_cast<int32_t>(-static_cast<int64_t>(value)) : static_cast<int32_t>(value);
}

// ---------------------------------------------------------------- streams

int64_t TStream::Size() {
  // Measuring moves the position to the end, so it is saved and restored.
  const int64_t here = Position();
  const int64_t size = Seek(0, TSeekOrigin::soEnd);
  Seek(here, TSeekOrigin::soBeginning);
  return size;
}

std::string TStream::ReadRest() {
  std::string out;
  char buffer[4096];
  for (;;) {
    const int64_t n = Read(buffer, sizeof buffer);
    if (n <= 0) break;
    out.append(buffer, static_cast<size_t>(n));
  }
  return out;
}

int64_t TStringStream::Read(void* Buffer, int64_t Count) {
  if (Count <= 0 || FPosition >= FData.size()) return 0;
  const size_t n = std::min(static_cast<size_t>(Count), FData.size() - FPosition);
  std::memcpy(Buffer, FData.data() + FPosition, n);
  FPosition += n;
  return static_cast<int64_t>(n);
}

// Overwrites from the position and grows only as needed: "XYZ" written at 4 in "abcdef" gives
// "abcdXYZ".
int64_t TStringStream::Write(const void* Buffer, int64_t Count) {
  if (Count <= 0) return 0;
  const auto n = static_cast<size_t>(Count);
  if (FPosition + n > FData.size()) FData.resize(FPosition + n);
  std::memcpy(FData.data() + FPosition, Buffer, n);
  FPosition += n;
  return Count;
}

// Keeps FPosition within 0 and the size, which the subtraction in Read relies on. With size 10 and
// position 4, moving by 9 from the current position stops at 10, and by -5 at 0.
int64_t TStringStream::Seek(int64_t Offset, TSeekOrigin Origin) {
  const auto size = static_cast<int64_t>(FData.size());
  int64_t base = 0;
  if (Origin == TSeekOrigin::soCurrent) base = static_cast<int64_t>(FPosition);
  if (Origin == TSeekOrigin::soEnd) base = size;
  // Offsets beyond either end stop there instead of overflowing.
  int64_t target = Offset < -base ? 0 : (Offset > size - base ? size : base + Offset);
  FPosition = static_cast<size_t>(std::clamp<int64_t>(target, 0, size));
  return static_cast<int64_t>(FPosition);
}
