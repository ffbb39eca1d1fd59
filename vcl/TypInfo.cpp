/*
 * Holds the process-wide list of class descriptions and the name lookups that work on it. AddClass
 * checks a registration and appends an entry, and the builder templates in the header then fill
 * that entry's tables. Lookups by name ignore ASCII case and scan linearly. Property, method and
 * field searches start at the class itself and climb the Parent links, so a parent has to be
 * registered before its children. The colour table and the throwing TPropAccess defaults serve the
 * same property tables.
 */
#include "TypInfo.h"

#include <cstring>

namespace {

// Bytes outside a to z pass through unchanged, whatever the locale, so the bytes of a UTF-8 name
// beyond ASCII must match exactly.
char UpperAscii(char C) { return C >= 'a' && C <= 'z' ? static_cast<char>(C - 'a' + 'A') : C; }

struct TColorName {
  const char* Name;
  int32_t Value;
};

// Values with the top bit set do not fit int32_t, and brace initialisation rejects such narrowing,
// hence the explicit cast: 0x80000005 becomes -2147483643.
constexpr int32_t SysColor(uint32_t V) { return static_cast<int32_t>(V); }

// Red is the low byte and blue the high one, so clRed is 0x0000FF. No value occurs twice, which
// keeps the lookup from value to name unambiguous.
const TColorName ColorNames[] = {
    {"clBlack", 0x000000},
    {"clMaroon", 0x000080},
    {"clGreen", 0x008000},
    {"clOlive", 0x008080},
    {"clNavy", 0x800000},
    {"clPurple", 0x800080},
    {"clTeal", 0x808000},
    {"clGray", 0x808080},
    {"clSilver", 0xC0C0C0},
    {"clRed", 0x0000FF},
    {"clLime", 0x00FF00},
    {"clYellow", 0x00FFFF},
    {"clBlue", 0xFF0000},
    {"clFuchsia", 0xFF00FF},
    {"clAqua", 0xFFFF00},
    {"clWhite", 0xFFFFFF},
    {"clNone", 0x1FFFFFFF},
    {"clDefault", 0x20000000},
    {"clMenu", SysColor(0x80000004)},
    {"clWindow", SysColor(0x80000005)},
    {"clWindowText", SysColor(0x80000008)},
    {"clHighlight", SysColor(0x8000000D)},
    {"clHighlightText", SysColor(0x8000000E)},
    {"clBtnFace", SysColor(0x8000000F)},
    {"clBtnShadow", SysColor(0x80000010)},
    {"clGrayText", SysColor(0x80000011)},
    {"clBtnText", SysColor(0x80000012)},
    {"clBtnHighlight", SysColor(0x80000014)},
    {"clInfoBk", SysColor(0x80000018)},
};

// Non-visual components keep a position only for a layout editor; the running
// program has no use for it, so a layout's Left and Top on them are accepted
// and dropped. A control's own Left and Top shadow these.
class TDesignPosAccess final : public TPropAccess {
 public:
  int64_t GetOrd(TPersistent*) const override { return 0; }
  void SetOrd(TPersistent*, int64_t) const override {}
};

struct TRegistry {
  // Each entry is allocated separately, so its address survives growth of the vector. Parent
  // links, builders and callers hold plain pointers to entries.
  std::vector<std::unique_ptr<TClassInfo>> Classes;

  // Makes no check for duplicates; AddClass does that before calling it.
  TClassInfo& Add(const char* Name, const std::type_info& Type, const TClassInfo* Parent, bool IsComponent) {
    auto info = std::make_unique<TClassInfo>();
    info->Name = Name;
    info->Type = &Type;
    info->Parent = Parent;
    info->IsComponent = IsComponent;
    Classes.push_back(std::move(info));
    return *Classes.back();
  }

  // The two root classes are entered directly, since AddClass would call Registry() again while
  // its static is still being constructed. TPersistent goes first because TComponent's entry
  // points to it.
  TRegistry() {
    Classes.reserve(64);
    const TClassInfo& persistent = Add("TPersistent", typeid(TPersistent), nullptr, false);
    TClassInfo& component = Add("TComponent", typeid(TComponent), &persistent, true);
    TClassBuilder<TComponent>(&component).Prop("Tag", &TComponent::Tag, &TComponent::SetTag);
    for (const char* name : {"Left", "Top"}) {
      TPropInfo& p = component.Props.emplace_back();
      p.Name = name;
      p.Kind = TPropKind::Integer;
      // Min and Max default to 0, so the full range is set by hand here, as the builder's Prop
      // does from the reader's type.
      p.Min = std::numeric_limits<int32_t>::min();
      p.Max = std::numeric_limits<int32_t>::max();
      p.Access = std::make_unique<TDesignPosAccess>();
    }
  }
};

// Built on first use, not at program start.
TRegistry& Registry() {
  static TRegistry registry;
  return registry;
}

[[noreturn]] void KindMismatch() { throw std::logic_error("property accessed as the wrong kind"); }

// The result points into the vector itself, so adding another item to that vector may invalidate
// it. The first match wins.
template <class List>
auto FindNamed(const List& Items, std::string_view Name) -> decltype(&Items[0]) {
  for (const auto& item : Items)
    if (SameIdent(item.Name, Name)) return &item;
  return nullptr;
}

}  // namespace

bool SameIdent(std::string_view A, std::string_view B) {
  // Equal lengths are what allow one index to run over both views; two empty names count as equal.
  if (A.size() != B.size()) return false;
  for (size_t i = 0; i < A.size(); ++i)
    if (UpperAscii(A[i]) != UpperAscii(B[i])) return false;
  return true;
}

const char* PropKindName(TPropKind Kind) {
  switch (Kind) {
    case TPropKind::Integer: return "Integer";
    case TPropKind::Boolean: return "Boolean";
    case TPropKind::String: return "String";
    case TPropKind::Enumeration: return "Enumeration";
    case TPropKind::Set: return "Set";
    case TPropKind::Color: return "Color";
    case TPropKind::Component: return "Component";
    case TPropKind::Object: return "Object";
    case TPropKind::Strings: return "Strings";
    case TPropKind::Binary: return "Binary";
    case TPropKind::Event: return "Event";
  }
  // Reached only by a value that is none of the enumerators.
  return "?";
}

// Color is left untouched when the name is unknown.
bool IdentToColor(std::string_view Ident, int32_t& Color) {
  for (const TColorName& c : ColorNames)
    if (SameIdent(c.Name, Ident)) {
      Color = c.Value;
      return true;
    }
  return false;
}

const char* ColorToIdent(int32_t Color) {
  for (const TColorName& c : ColorNames)
    if (c.Value == Color) return c.Name;
  return nullptr;
}

// ---------------------------------------------------------------- TPropAccess

int64_t TPropAccess::GetOrd(TPersistent*) const { KindMismatch(); }
void TPropAccess::SetOrd(TPersistent*, int64_t) const { KindMismatch(); }
std::string TPropAccess::GetStr(TPersistent*) const { KindMismatch(); }
void TPropAccess::SetStr(TPersistent*, const std::string&) const { KindMismatch(); }
TComponent* TPropAccess::GetComponent(TPersistent*) const { KindMismatch(); }
bool TPropAccess::SetComponent(TPersistent*, TComponent*) const { KindMismatch(); }
TPersistent* TPropAccess::GetObject(TPersistent*) const { KindMismatch(); }
void TPropAccess::SetBytes(TPersistent*, const uint8_t*, size_t) const { KindMismatch(); }
bool TPropAccess::SetEvent(TPersistent*, TObject*, const TMethodInfo*) const { KindMismatch(); }

// ---------------------------------------------------------------- TClassInfo

const TPropInfo* TClassInfo::FindProp(std::string_view AName) const {
  // The nearest class wins: a control class with its own Left is found before the Left that
  // TComponent's entry carries.
  for (const TClassInfo* c = this; c; c = c->Parent)
    if (const TPropInfo* p = FindNamed(c->Props, AName)) return p;
  return nullptr;
}

const TMethodInfo* TClassInfo::FindMethod(std::string_view AName) const {
  for (const TClassInfo* c = this; c; c = c->Parent)
    if (const TMethodInfo* m = FindNamed(c->Methods, AName)) return m;
  return nullptr;
}

const TPropInfo* TClassInfo::FindField(std::string_view AName) const {
  for (const TClassInfo* c = this; c; c = c->Parent)
    if (const TPropInfo* f = FindNamed(c->Fields, AName)) return f;
  return nullptr;
}

// A class counts as inheriting from itself. Comparing addresses is enough because a class has one
// entry; a null Other gives false.
bool TClassInfo::InheritsFrom(const TClassInfo* Other) const {
  for (const TClassInfo* c = this; c; c = c->Parent)
    if (c == Other) return true;
  return false;
}

// ---------------------------------------------------------------- registry

const TClassInfo* FindClassInfo(std::string_view Name) {
  for (const auto& c : Registry().Classes)
    if (SameIdent(c->Name, Name)) return c.get();
  return nullptr;
}

const TClassInfo* FindClassInfo(const std::type_info& Type) {
  // Compares the type_info objects by value, as the language does not promise one address per
  // type.
  for (const auto& c : Registry().Classes)
    if (*c->Type == Type) return c.get();
  return nullptr;
}

// Goes by the name the object reports, not by typeid, so an object whose reported name is not
// registered gives nullptr.
const TClassInfo* GetClassInfo(const TObject* Obj) { return Obj ? FindClassInfo(Obj->ClassName()) : nullptr; }

TClassInfo* TypInfoDetail::AddClass(const char* Name, const char* OwnName, const std::type_info& Type,
                                    const std::type_info& ParentType, bool IsComponent,
                                    TComponent* (*Create)(TComponent*)) {
  TRegistry& r = Registry();
  for (const auto& c : r.Classes)
    if (SameIdent(c->Name, Name)) {
      // The null result makes the builder skip its calls, so a repeated registration does not
      // append the same properties again.
      if (*c->Type == Type) return nullptr;
      throw EComponentError(std::string("class name '") + Name + "' is registered for another class");
    }
  // A class without its own VCL_CLASS would answer its parent's name, and a
  // layout could then never find its table.
  if (std::strcmp(Name, OwnName) != 0)
    throw EComponentError(std::string("class '") + OwnName + "' registered under the name '" + Name + "'");
  // Every check comes before the entry is added, so a registration that throws leaves the list as
  // it was.
  const TClassInfo* parent = FindClassInfo(ParentType);
  if (!parent) throw EComponentError(std::string("parent of class '") + Name + "' is not registered");
  TClassInfo& info = r.Add(Name, Type, parent, IsComponent);
  info.Create = Create;
  return &info;
}
