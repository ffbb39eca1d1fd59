// Classes: objects, persistent objects, components with owners and names,
// bound events, string lists and the layer's exceptions.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

// Every class of the layer and of the product names itself; controls recognise
// one another by the exact name, so a derived class must declare its own.
#define VCL_CLASS(Name)                                    \
 public:                                                   \
  static constexpr const char* StaticClassName = #Name;    \
  const char* ClassName() const override { return #Name; } \
                                                           \
 private:

class TObject {
 public:
  TObject() = default;
  TObject(const TObject&) = delete;
  TObject& operator=(const TObject&) = delete;
  virtual ~TObject() = default;
  virtual const char* ClassName() const { return "TObject"; }
  bool ClassNameIs(const char* name) const;
};

// ---------------------------------------------------------------- errors

class Exception : public std::runtime_error {
 public:
  explicit Exception(const std::string& msg) : std::runtime_error(msg) {}
  std::string Message() const { return what(); }
};
// clang-format off
class EConvertError : public Exception { using Exception::Exception; };
class EComponentError : public Exception { using Exception::Exception; };
class EInvalidOperation : public Exception { using Exception::Exception; };
class EOutOfResources : public Exception { using Exception::Exception; };
class EListError : public Exception { using Exception::Exception; };
class EInvalidGraphic : public Exception { using Exception::Exception; };
// A fault in a stored layout; the message names the line.
class EReadError : public Exception { using Exception::Exception; };
// clang-format on

// ---------------------------------------------------------------- events

// A callback bound to an object: assigned when bound, copied and cleared as a
// whole. Object() is the bound object (the "data" half of the pair).
template <typename Sig>
class TEvent;

template <typename R, typename... A>
class TEvent<R(A...)> {
 public:
  TEvent() = default;
  template <class C>
  TEvent(C* obj, R (C::*method)(A...))
      : FObject(obj), FCall([obj, method](A... a) -> R { return (obj->*method)(std::forward<A>(a)...); }) {}
  TEvent(TObject* obj, std::function<R(A...)> fn) : FObject(obj), FCall(std::move(fn)) {}

  bool Assigned() const { return static_cast<bool>(FCall); }
  explicit operator bool() const { return Assigned(); }
  TObject* Object() const { return FObject; }
  void Clear() { *this = TEvent(); }
  R operator()(A... a) const { return FCall(std::forward<A>(a)...); }

 private:
  TObject* FObject = nullptr;
  std::function<R(A...)> FCall;
};

using TNotifyEvent = TEvent<void(TObject*)>;

// ---------------------------------------------------------------- persistent

class TPersistent : public TObject {
  VCL_CLASS(TPersistent)
 public:
  // Copies the state of Source; the base refuses with a conversion error.
  virtual void Assign(const TPersistent* Source);
};

// ---------------------------------------------------------------- streams

enum class TSeekOrigin { soBeginning, soCurrent, soEnd };

// Bytes read and written at a position.
class TStream : public TObject {
 public:
  // Return the number of bytes moved; fewer than asked at the end.
  virtual int64_t Read(void* Buffer, int64_t Count) = 0;
  virtual int64_t Write(const void* Buffer, int64_t Count) = 0;
  // The new position; it is kept within 0 and the size.
  virtual int64_t Seek(int64_t Offset, TSeekOrigin Origin) = 0;
  int64_t Position() { return Seek(0, TSeekOrigin::soCurrent); }
  void SetPosition(int64_t Value) { Seek(Value, TSeekOrigin::soBeginning); }
  int64_t Size();
  // The bytes from the position to the end.
  std::string ReadRest();
};

// A stream over a string held in memory.
class TStringStream : public TStream {
 public:
  explicit TStringStream(std::string Data = {}) : FData(std::move(Data)) {}
  int64_t Read(void* Buffer, int64_t Count) override;
  int64_t Write(const void* Buffer, int64_t Count) override;
  int64_t Seek(int64_t Offset, TSeekOrigin Origin) override;
  const std::string& DataString() const { return FData; }

 private:
  std::string FData;
  size_t FPosition = 0;
};

// ---------------------------------------------------------------- strings

class TStrings : public TPersistent {
  VCL_CLASS(TStrings)
 public:
  virtual int Count() const = 0;
  virtual std::string Get(int Index) const = 0;
  virtual void Put(int Index, const std::string& S) = 0;
  virtual void Insert(int Index, const std::string& S) = 0;
  virtual void Delete(int Index) = 0;
  virtual void Clear() = 0;

  std::string operator[](int Index) const { return Get(Index); }
  int Add(const std::string& S);
  int IndexOf(const std::string& S) const;
  void AddStrings(const TStrings* S);
  void Assign(const TPersistent* Source) override;
  void Assign(const std::vector<std::string>& Lines);
  std::vector<std::string> ToVector() const;
  // Lines joined with CR LF after each line, as the memo shows them.
  std::string Text() const;
  void SetText(const std::string& Value);
  // Replaces the lines with the text from the stream's position to its end.
  virtual void LoadFromStream(TStream& Stream);

 protected:
  void IndexCheck(int Index, int Bound) const;
};

class TStringList : public TStrings {
  VCL_CLASS(TStringList)
 public:
  TStringList() = default;
  int Count() const override { return static_cast<int>(FItems.size()); }
  std::string Get(int Index) const override;
  void Put(int Index, const std::string& S) override;
  void Insert(int Index, const std::string& S) override;
  void Delete(int Index) override;
  void Clear() override;

  TNotifyEvent OnChange;

 private:
  void Changed();
  std::vector<std::string> FItems;
};

// ---------------------------------------------------------------- components

enum TComponentStateFlag : uint32_t {
  csLoading = 1u << 0,
  csReading = 1u << 1,
  csDesigning = 1u << 2,
  csDestroying = 1u << 3,
};
using TComponentState = uint32_t;

enum class TOperation { opInsert, opRemove };

class TComponent : public TPersistent {
  VCL_CLASS(TComponent)
 public:
  explicit TComponent(TComponent* AOwner);
  // Destroys every component it owns, then leaves its owner's list.
  ~TComponent() override;

  TComponent* Owner() const { return FOwner; }
  const std::string& Name() const { return FName; }
  // Refuses a name that is not an identifier or that another component of
  // the same owner already uses (compared without regard to case).
  virtual void SetName(const std::string& Value);
  intptr_t Tag() const { return FTag; }
  void SetTag(intptr_t Value) { FTag = Value; }

  int ComponentCount() const { return static_cast<int>(FComponents.size()); }
  TComponent* Components(int Index) const;
  int ComponentIndex() const;
  TComponent* FindComponent(const std::string& AName) const;
  void InsertComponent(TComponent* AComponent);
  void RemoveComponent(TComponent* AComponent);

  TComponentState ComponentState() const { return FComponentState; }
  bool IsDesigning() const { return (FComponentState & csDesigning) != 0; }
  bool IsLoading() const { return (FComponentState & csLoading) != 0; }
  bool IsDestroying() const { return (FComponentState & csDestroying) != 0; }
  // Layout editors and tests set design mode; the running program never does.
  void SetDesigning(bool Value, bool SetChildren = true);
  void SetLoading(bool Value);
  // Runs once a stored layout has been read and its references resolved.
  virtual void Loaded();
  // A stored layout nests objects; the enclosing object becomes the parent
  // (a control's parent window, a menu item's parent item). The base ignores it.
  virtual void SetParentComponent(TComponent* Value);

  // Asks to be told when AComponent is destroyed, although not its owner.
  void FreeNotification(TComponent* AComponent);
  void RemoveFreeNotification(TComponent* AComponent);

  // Where a layout editor placed a non-visual component; no effect at run time.
  int DesignLeft() const { return FDesignLeft; }
  void SetDesignLeft(int Value) { FDesignLeft = Value; }
  int DesignTop() const { return FDesignTop; }
  void SetDesignTop(int Value) { FDesignTop = Value; }

  // A weak token: alive() stays true exactly as long as this component.
  std::weak_ptr<void> WeakRef() const { return FAlive; }

 protected:
  // Told of components inserted into or removed from the owner tree, so that
  // a reference to a destroyed component can be cleared.
  virtual void Notification(TComponent* AComponent, TOperation Operation);
  void Destroying();

 private:
  void Insert(TComponent* AComponent);
  void Remove(TComponent* AComponent);

  TComponent* FOwner = nullptr;
  std::string FName;
  intptr_t FTag = 0;
  std::vector<TComponent*> FComponents;
  std::vector<TComponent*> FFreeNotifies;
  TComponentState FComponentState = 0;
  int FDesignLeft = 0, FDesignTop = 0;
  std::shared_ptr<void> FAlive;
};

// Destroys a component through its owner rule (the owner's list forgets it).
void FreeAndNil(TComponent*& AComponent);

// True for an identifier of ASCII letters, digits and "_", not starting with a digit.
bool IsValidIdent(const std::string& Ident);
std::string UpperCase(const std::string& S);
std::string LowerCase(const std::string& S);
bool SameText(const std::string& A, const std::string& B);
std::string IntToStr(long long Value);
std::string IntToHex(uint64_t Value, int Digits = 0);
// Appends the code point Code (up to 0x10FFFF) to S in UTF-8.
void AppendUtf8(std::string& S, uint32_t Code);
// Integer conversion as stored layouts write numbers: decimal or "$" hex; throws EConvertError
// "'S' is not a valid integer value".
int32_t StrToInt(const std::string& S);
