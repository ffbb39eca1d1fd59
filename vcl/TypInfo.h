// Published properties: a registry of classes by name, each with the table of
// properties that a stored layout may set and, for forms, the methods that a
// layout may bind to events and the fields that receive its components.
//
// Nothing registers itself at program start: each unit offers a function that
// registers its classes, and the program calls those before it reads a layout.
// Registering a class a second time does nothing.
#pragma once

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <limits>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeinfo>
#include <vector>

#include "Classes.h"

enum class TPropKind { Integer, Boolean, String, Enumeration, Set, Color, Component, Object, Strings, Binary, Event };
const char* PropKindName(TPropKind Kind);

// ASCII comparison without regard to case; layouts name classes, properties,
// values and methods the way Pascal does.
bool SameIdent(std::string_view A, std::string_view B);

// Colour names of layouts; the values are the ones Graphics.h defines.
bool IdentToColor(std::string_view Ident, int32_t& Color);
const char* ColorToIdent(int32_t Color);  // nullptr when the colour has no name

struct TMethodInfo;

// Reaches one property of an object; made by the registration templates below
// from the property's reader and writer. Each property implements the calls of
// its kind; the others are never called for it.
class TPropAccess {
 public:
  virtual ~TPropAccess() = default;
  // Integer, Boolean, Enumeration (ordinal), Set (bit i = name i), Color.
  virtual int64_t GetOrd(TPersistent* Obj) const;
  virtual void SetOrd(TPersistent* Obj, int64_t Value) const;
  virtual std::string GetStr(TPersistent* Obj) const;
  virtual void SetStr(TPersistent* Obj, const std::string& Value) const;
  virtual TComponent* GetComponent(TPersistent* Obj) const;
  // False (and nothing set) when Value is not of the class the property takes.
  virtual bool SetComponent(TPersistent* Obj, TComponent* Value) const;
  // Object and Strings: the sub-object the property holds.
  virtual TPersistent* GetObject(TPersistent* Obj) const;
  virtual void SetBytes(TPersistent* Obj, const uint8_t* Data, size_t Size) const;
  // Bytes that outlive the object and never change (a stored resource): as
  // SetBytes, unless the property has a writer that keeps them as they lie.
  virtual void SetLastingBytes(TPersistent* Obj, const uint8_t* Data, size_t Size) const { SetBytes(Obj, Data, Size); }
  // Binds Method of Root (nullptr clears the event). False when the method's
  // signature is not the event's.
  virtual bool SetEvent(TPersistent* Obj, TObject* Root, const TMethodInfo* Method) const;
};

struct TPropInfo {
  std::string Name;
  TPropKind Kind = TPropKind::Integer;
  int64_t Min = 0, Max = 0;            // Integer: range of the stored type
  std::vector<const char*> Names;      // Enumeration: by ordinal; Set: by bit
  const char* RefClassName = nullptr;  // Component: the class it takes
  std::unique_ptr<const TPropAccess> Access;
};

// Makes an event bound to the root object; Event points to a TEvent<Sig>
// whose Sig is the method's Signature.
class TMethodBinder {
 public:
  virtual ~TMethodBinder() = default;
  virtual void Bind(TObject* Root, void* Event) const = 0;
};

struct TMethodInfo {
  std::string Name;
  const std::type_info* Signature = nullptr;
  std::unique_ptr<const TMethodBinder> Binder;
};

struct TClassInfo {
  std::string Name;
  const std::type_info* Type = nullptr;
  const TClassInfo* Parent = nullptr;
  bool IsComponent = false;
  // Creates an instance owned by Owner; nullptr for abstract and non-component classes.
  TComponent* (*Create)(TComponent* Owner) = nullptr;
  std::vector<TPropInfo> Props;
  std::vector<TMethodInfo> Methods;
  std::vector<TPropInfo> Fields;  // Component kind; the object is the root

  // Searched here first, then up the parent chain.
  const TPropInfo* FindProp(std::string_view Name) const;
  const TMethodInfo* FindMethod(std::string_view Name) const;
  const TPropInfo* FindField(std::string_view Name) const;
  bool InheritsFrom(const TClassInfo* Other) const;
};

const TClassInfo* FindClassInfo(std::string_view Name);
const TClassInfo* FindClassInfo(const std::type_info& Type);
// The class info of an object's actual class (by its ClassName), or nullptr.
const TClassInfo* GetClassInfo(const TObject* Obj);

// ---------------------------------------------------------------- set conversion

// How a set property's value becomes bits and back (bit i = the i-th name).
// Integer and enumeration types are bit masks already; a struct type gets a
// specialisation next to its registration.
template <class V>
struct TSetConv {
  static_assert(std::is_integral_v<V> || std::is_enum_v<V>, "specialise TSetConv for this set type");
  static uint32_t ToBits(V Value) { return static_cast<uint32_t>(Value); }
  static V FromBits(uint32_t Bits) { return static_cast<V>(Bits); }
};

// ---------------------------------------------------------------- registration internals

namespace TypInfoDetail {

template <class M>
struct Reader;
template <class C, class R>
struct Reader<R (C::*)() const> {
  using Class = C;
  using Value = std::remove_cvref_t<R>;
};
template <class C, class R>
struct Reader<R (C::*)() const noexcept> : Reader<R (C::*)() const> {};

template <class M>
struct Writer;
template <class C, class A>
struct Writer<void (C::*)(A)> {
  using Class = C;
  using Value = std::remove_cvref_t<A>;
};
template <class C, class A>
struct Writer<void (C::*)(A) noexcept> : Writer<void (C::*)(A)> {};

template <class>
inline constexpr bool AlwaysFalse = false;

// The object as the class that declares the member; a mismatch means the
// registry was given the wrong class for a name.
template <class C>
C* As(TObject* Obj) {
  C* c = dynamic_cast<C*>(Obj);
  if (!c) throw EReadError(std::string("object of class ") + Obj->ClassName() + " has no such member");
  return c;
}

// Integer, Boolean, Enumeration, Set, Color: a value with an ordinal.
template <class V, class RM, class WM>
class OrdAccess final : public TPropAccess {
 public:
  OrdAccess(RM R, WM W) : FRead(R), FWrite(W) {}
  int64_t GetOrd(TPersistent* Obj) const override {
    V v = (As<typename Reader<RM>::Class>(Obj)->*FRead)();
    if constexpr (std::is_integral_v<V> || std::is_enum_v<V>)
      return static_cast<int64_t>(v);
    else
      return TSetConv<V>::ToBits(v);
  }
  void SetOrd(TPersistent* Obj, int64_t Value) const override {
    auto* c = As<typename Writer<WM>::Class>(Obj);
    if constexpr (std::is_integral_v<V> || std::is_enum_v<V>)
      (c->*FWrite)(static_cast<typename Writer<WM>::Value>(static_cast<V>(Value)));
    else
      (c->*FWrite)(TSetConv<V>::FromBits(static_cast<uint32_t>(Value)));
  }

 private:
  RM FRead;
  WM FWrite;
};

template <class RM, class WM>
class StrAccess final : public TPropAccess {
 public:
  StrAccess(RM R, WM W) : FRead(R), FWrite(W) {}
  std::string GetStr(TPersistent* Obj) const override { return (As<typename Reader<RM>::Class>(Obj)->*FRead)(); }
  void SetStr(TPersistent* Obj, const std::string& Value) const override {
    (As<typename Writer<WM>::Class>(Obj)->*FWrite)(Value);
  }

 private:
  RM FRead;
  WM FWrite;
};

template <class T, class RM, class WM>
class CompAccess final : public TPropAccess {
 public:
  CompAccess(RM R, WM W) : FRead(R), FWrite(W) {}
  TComponent* GetComponent(TPersistent* Obj) const override { return (As<typename Reader<RM>::Class>(Obj)->*FRead)(); }
  bool SetComponent(TPersistent* Obj, TComponent* Value) const override {
    T* t = dynamic_cast<T*>(Value);
    if (Value && !t) return false;
    (As<typename Writer<WM>::Class>(Obj)->*FWrite)(t);
    return true;
  }

 private:
  RM FRead;
  WM FWrite;
};

template <class RM>
class ObjAccess final : public TPropAccess {
 public:
  explicit ObjAccess(RM R) : FRead(R) {}
  TPersistent* GetObject(TPersistent* Obj) const override { return (As<typename Reader<RM>::Class>(Obj)->*FRead)(); }

 private:
  RM FRead;
};

template <class C>
class BytesAccess final : public TPropAccess {
 public:
  using WM = void (C::*)(const uint8_t*, size_t);
  explicit BytesAccess(WM W, WM Lasting = nullptr) : FWrite(W), FWriteLasting(Lasting) {}
  void SetBytes(TPersistent* Obj, const uint8_t* Data, size_t Size) const override {
    (As<C>(Obj)->*FWrite)(Data, Size);
  }
  void SetLastingBytes(TPersistent* Obj, const uint8_t* Data, size_t Size) const override {
    (As<C>(Obj)->*(FWriteLasting ? FWriteLasting : FWrite))(Data, Size);
  }

 private:
  WM FWrite;
  WM FWriteLasting;
};

template <class C>
class SpanAccess final : public TPropAccess {
 public:
  using WM = void (C::*)(std::span<const uint8_t>);
  explicit SpanAccess(WM W) : FWrite(W) {}
  void SetBytes(TPersistent* Obj, const uint8_t* Data, size_t Size) const override {
    (As<C>(Obj)->*FWrite)({Data, Size});
  }

 private:
  WM FWrite;
};

template <class C, class Sig>
class EventAccess final : public TPropAccess {
 public:
  using WM = void (C::*)(const TEvent<Sig>&);
  explicit EventAccess(WM W) : FWrite(W) {}
  bool SetEvent(TPersistent* Obj, TObject* Root, const TMethodInfo* Method) const override {
    TEvent<Sig> ev;
    if (Method) {
      if (*Method->Signature != typeid(Sig)) return false;
      Method->Binder->Bind(Root, &ev);
    }
    (As<C>(Obj)->*FWrite)(ev);
    return true;
  }

 private:
  WM FWrite;
};

template <class C, class Sig>
class MethodBinder;
template <class C, class R, class... A>
class MethodBinder<C, R(A...)> final : public TMethodBinder {
 public:
  using M = R (C::*)(A...);
  explicit MethodBinder(M Method) : FMethod(Method) {}
  void Bind(TObject* Root, void* Event) const override {
    *static_cast<TEvent<R(A...)>*>(Event) = TEvent<R(A...)>(As<C>(Root), FMethod);
  }

 private:
  M FMethod;
};

template <class C, class F>
class FieldAccess final : public TPropAccess {
 public:
  explicit FieldAccess(F* C::*Field) : FField(Field) {}
  TComponent* GetComponent(TPersistent* Obj) const override { return As<C>(Obj)->*FField; }
  bool SetComponent(TPersistent* Obj, TComponent* Value) const override {
    F* f = dynamic_cast<F*>(Value);
    if (Value && !f) return false;
    As<C>(Obj)->*FField = f;
    return true;
  }

 private:
  F* C::*FField;
};

// Adds a class; nullptr when it is registered already (the builder then
// ignores every call). Throws EComponentError for a name taken by another
// type, an unregistered parent or a name that is not the class's own.
TClassInfo* AddClass(const char* Name, const char* OwnName, const std::type_info& Type,
                     const std::type_info& ParentType, bool IsComponent, TComponent* (*Create)(TComponent*));

}  // namespace TypInfoDetail

// ---------------------------------------------------------------- registration

// Fills one class's tables. Members may belong to T or to any base of T.
template <class T>
class TClassBuilder {
 public:
  explicit TClassBuilder(TClassInfo* Info) : FInfo(Info) {}

  // Integer (any integer type), Boolean, String or component reference, by the
  // reader's type; a reference takes exactly the class of the writer's pointer.
  template <class RM, class WM>
  TClassBuilder& Prop(const char* Name, RM Read, WM Write) {
    using namespace TypInfoDetail;
    using V = typename Reader<RM>::Value;
    using W = typename Writer<WM>::Value;
    CheckMembers<RM, WM>();
    if (!FInfo) return *this;
    if constexpr (std::is_same_v<V, bool>) {
      Add(Name, TPropKind::Boolean, std::make_unique<OrdAccess<bool, RM, WM>>(Read, Write));
    } else if constexpr (std::is_integral_v<V>) {
      TPropInfo& p = Add(Name, TPropKind::Integer, std::make_unique<OrdAccess<V, RM, WM>>(Read, Write));
      p.Min = static_cast<int64_t>(std::numeric_limits<V>::min());
      p.Max = sizeof(V) >= 8 && std::is_unsigned_v<V> ? std::numeric_limits<int64_t>::max()
                                                      : static_cast<int64_t>(std::numeric_limits<V>::max());
    } else if constexpr (std::is_same_v<V, std::string>) {
      Add(Name, TPropKind::String, std::make_unique<StrAccess<RM, WM>>(Read, Write));
    } else if constexpr (std::is_pointer_v<W> && std::is_base_of_v<TComponent, std::remove_pointer_t<W>>) {
      using R = std::remove_pointer_t<W>;
      TPropInfo& p = Add(Name, TPropKind::Component, std::make_unique<CompAccess<R, RM, WM>>(Read, Write));
      p.RefClassName = R::StaticClassName;
    } else {
      static_assert(AlwaysFalse<V>, "Prop takes bool, integers, std::string or component pointers");
    }
    return *this;
  }

  template <class RM, class WM>
  TClassBuilder& Enum(const char* Name, RM Read, WM Write, std::initializer_list<const char*> Names) {
    using V = typename TypInfoDetail::Reader<RM>::Value;
    static_assert(std::is_enum_v<V> || std::is_integral_v<V>, "Enum takes an enumeration or integer type");
    CheckMembers<RM, WM>();
    if (FInfo)
      Add(Name, TPropKind::Enumeration, std::make_unique<TypInfoDetail::OrdAccess<V, RM, WM>>(Read, Write)).Names =
          Names;
    return *this;
  }

  template <class RM, class WM>
  TClassBuilder& Set(const char* Name, RM Read, WM Write, std::initializer_list<const char*> Names) {
    using V = typename TypInfoDetail::Reader<RM>::Value;
    CheckMembers<RM, WM>();
    if (FInfo) {
      if (Names.size() > 32) throw EComponentError(std::string("set property '") + Name + "' has more than 32 names");
      Add(Name, TPropKind::Set, std::make_unique<TypInfoDetail::OrdAccess<V, RM, WM>>(Read, Write)).Names = Names;
    }
    return *this;
  }

  // TColor: a number or a colour name.
  template <class RM, class WM>
  TClassBuilder& Color(const char* Name, RM Read, WM Write) {
    using V = typename TypInfoDetail::Reader<RM>::Value;
    static_assert(std::is_same_v<V, int32_t>, "Color takes TColor");
    CheckMembers<RM, WM>();
    if (FInfo) Add(Name, TPropKind::Color, std::make_unique<TypInfoDetail::OrdAccess<V, RM, WM>>(Read, Write));
    return *this;
  }

  // A sub-object whose own class is registered (RegisterPersistent); the
  // layout sets its properties by dotted names (Font.Height).
  template <class RM>
  TClassBuilder& Object(const char* Name, RM Read) {
    using V = typename TypInfoDetail::Reader<RM>::Value;
    static_assert(std::is_pointer_v<V> && std::is_base_of_v<TPersistent, std::remove_pointer_t<V>>,
                  "Object takes a reader that returns a TPersistent-derived pointer");
    static_assert(std::is_base_of_v<typename TypInfoDetail::Reader<RM>::Class, T>, "member of an unrelated class");
    if (FInfo) Add(Name, TPropKind::Object, std::make_unique<TypInfoDetail::ObjAccess<RM>>(Read));
    return *this;
  }

  // A string list; the layout replaces its content (Lines.Strings = (...)).
  template <class RM>
  TClassBuilder& Strings(const char* Name, RM Read) {
    using V = typename TypInfoDetail::Reader<RM>::Value;
    static_assert(std::is_convertible_v<V, TStrings*>, "Strings takes a reader that returns TStrings*");
    static_assert(std::is_base_of_v<typename TypInfoDetail::Reader<RM>::Class, T>, "member of an unrelated class");
    if (FInfo) Add(Name, TPropKind::Strings, std::make_unique<TypInfoDetail::ObjAccess<RM>>(Read));
    return *this;
  }

  // WriteLasting, if given, takes bytes that outlive the object and never change.
  template <class C>
  TClassBuilder& Binary(const char* Name, void (C::*Write)(const uint8_t*, size_t),
                        void (C::*WriteLasting)(const uint8_t*, size_t) = nullptr) {
    static_assert(std::is_base_of_v<C, T>, "member of an unrelated class");
    if (FInfo) Add(Name, TPropKind::Binary, std::make_unique<TypInfoDetail::BytesAccess<C>>(Write, WriteLasting));
    return *this;
  }
  template <class C>
  TClassBuilder& Binary(const char* Name, void (C::*Write)(std::span<const uint8_t>)) {
    static_assert(std::is_base_of_v<C, T>, "member of an unrelated class");
    if (FInfo) Add(Name, TPropKind::Binary, std::make_unique<TypInfoDetail::SpanAccess<C>>(Write));
    return *this;
  }

  // Reader: const TEvent<Sig>& OnX() const; writer: void SetOnX(const TEvent<Sig>&).
  template <class RM, class C, class Sig>
  TClassBuilder& Event(const char* Name, RM /*Read*/, void (C::*Write)(const TEvent<Sig>&)) {
    static_assert(std::is_same_v<typename TypInfoDetail::Reader<RM>::Value, TEvent<Sig>>,
                  "reader and writer of an event disagree");
    static_assert(std::is_base_of_v<C, T>, "member of an unrelated class");
    if (FInfo) Add(Name, TPropKind::Event, std::make_unique<TypInfoDetail::EventAccess<C, Sig>>(Write));
    return *this;
  }

  // A method that a layout read into an object of this class may bind to events.
  template <class C, class R, class... A>
  TClassBuilder& Method(const char* Name, R (C::*M)(A...)) {
    static_assert(std::is_base_of_v<C, T>, "member of an unrelated class");
    if (FInfo)
      FInfo->Methods.push_back({Name, &typeid(R(A...)), std::make_unique<TypInfoDetail::MethodBinder<C, R(A...)>>(M)});
    return *this;
  }

  // A field of the root that receives the layout's component of this name.
  template <class C, class F>
  TClassBuilder& Field(const char* Name, F* C::*Member) {
    static_assert(std::is_base_of_v<C, T> && std::is_base_of_v<TComponent, F>,
                  "Field takes a component pointer member");
    if (FInfo) {
      TPropInfo p;
      p.Name = Name;
      p.Kind = TPropKind::Component;
      p.RefClassName = F::StaticClassName;
      p.Access = std::make_unique<TypInfoDetail::FieldAccess<C, F>>(Member);
      FInfo->Fields.push_back(std::move(p));
    }
    return *this;
  }

  const TClassInfo* Info() const { return FInfo; }

 private:
  template <class RM, class WM>
  static void CheckMembers() {
    using namespace TypInfoDetail;
    static_assert(std::is_base_of_v<typename Reader<RM>::Class, T> && std::is_base_of_v<typename Writer<WM>::Class, T>,
                  "member of an unrelated class");
    using V = typename Reader<RM>::Value;
    using W = typename Writer<WM>::Value;
    // A writer may take a wider integer than its reader gives, to clamp it.
    static_assert(std::is_same_v<V, W> || (std::is_integral_v<V> && std::is_integral_v<W>),
                  "reader and writer of a property disagree on its type");
  }
  TPropInfo& Add(const char* Name, TPropKind Kind, std::unique_ptr<const TPropAccess> Access) {
    TPropInfo& p = FInfo->Props.emplace_back();
    p.Name = Name;
    p.Kind = Kind;
    p.Access = std::move(Access);
    return p;
  }
  TClassInfo* FInfo;
};

// A component class; Name must be the class's own name (its ClassName()).
// Instances can be created from a layout unless the class is abstract or has
// no constructor taking the owner.
template <class T, class TParent>
TClassBuilder<T> RegisterClass(const char* Name) {
  static_assert(std::is_base_of_v<TComponent, T> && std::is_base_of_v<TParent, T> && !std::is_same_v<T, TParent>);
  TComponent* (*create)(TComponent*) = nullptr;
  if constexpr (!std::is_abstract_v<T> && std::is_constructible_v<T, TComponent*>)
    create = [](TComponent* Owner) -> TComponent* { return new T(Owner); };
  return TClassBuilder<T>(TypInfoDetail::AddClass(Name, T::StaticClassName, typeid(T), typeid(TParent), true, create));
}

// A persistent (non-component) class that appears as a sub-object (TFont, TPicture).
template <class T, class TParent = TPersistent>
TClassBuilder<T> RegisterPersistent(const char* Name) {
  static_assert(std::is_base_of_v<TPersistent, T> && std::is_base_of_v<TParent, T> && !std::is_same_v<T, TParent>);
  return TClassBuilder<T>(
      TypInfoDetail::AddClass(Name, T::StaticClassName, typeid(T), typeid(TParent), false, nullptr));
}
