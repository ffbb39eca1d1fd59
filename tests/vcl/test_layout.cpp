// The stored-layout reader and the published-property tables, on a small tree
// of test classes that uses every kind of property.
#include <gtest/gtest.h>

#include <memory>
#include <random>
#include <string>
#include <vector>

#include "LayoutReader.h"
#include "TypInfo.h"

namespace {

// Reads stored layout text into a small tree of test classes, then checks the objects that result
// or the fault that is reported. RegisterLayoutTestClasses enters properties, events, methods and
// fields under their names, and LayoutTest repeats this before each test; ReadLayout finds the
// setters through those names, so an unregistered property is a fault. The setters mainly store
// their value, but SetLeft also notes the parent of that moment and Loaded writes to this log,
// which reveals the order of work. The log is a single list shared by the tests, so it has to be
// cleared before its entries are compared.
std::vector<std::string>& Log() {
  static std::vector<std::string> log;
  return log;
}

// A set held as separate flags and not as a bit mask, so the property tables need the TSetConv
// below to read and write it.
struct TLStyles {
  bool Bold = false;
  bool Italic = false;
  bool operator==(const TLStyles&) const = default;
};

}  // namespace

template <>
struct TSetConv<TLStyles> {
  // The bits follow the order of the names passed to Set at registration: lsBold is 1, lsItalic 2,
  // both together 3. Changing the order in one place only would swap the two styles.
  static uint32_t ToBits(const TLStyles& S) { return (S.Bold ? 1u : 0u) | (S.Italic ? 2u : 0u); }
  static TLStyles FromBits(uint32_t B) { return {(B & 1u) != 0, (B & 2u) != 0}; }
};

namespace {

// The values must match the order of the names passed to Enum: laClient is the third name and has
// the value 2.
enum TLAlign : uint8_t { laNone, laTop, laClient };
using TLAnchors = uint8_t;
using TLKeyEvent = TEvent<void(TObject*, char&)>;

// Persistent but not a component: a layout reaches it through its owner, as in Font.Height, and
// cannot create one with an object line.
class TLFont : public TPersistent {
  VCL_CLASS(TLFont)
 public:
  int Height() const { return FHeight; }
  void SetHeight(int V) { FHeight = V; }
  const std::string& Name() const { return FName; }
  void SetName(const std::string& V) { FName = V; }
  TLStyles Style() const { return FStyle; }
  void SetStyle(const TLStyles& V) { FStyle = V; }
  int32_t Color() const { return FColor; }
  void SetColor(int32_t V) { FColor = V; }

 private:
  int FHeight = 0;
  std::string FName;
  TLStyles FStyle;
  int32_t FColor = 0;
};

class TLPicture : public TPersistent {
  VCL_CLASS(TLPicture)
 public:
  void LoadFromBytes(const uint8_t* Data, size_t Size) {
    // The size is tested first so that short data is not read past its end. The exception leaves
    // the old data in place, and the reader reports its message together with the line and the
    // property.
    if (Size < 2 || Data[0] != 'B' || Data[1] != 'M') throw EInvalidGraphic("not a bitmap");
    FData.assign(Data, Data + Size);
  }
  // What the reader hands over as lasting bytes: a stored resource.
  void LoadFromLastingBytes(const uint8_t* Data, size_t Size) {
    // Comes first so that refused data throws before the pointer is noted.
    LoadFromBytes(Data, Size);
    // Shows the tests which of the two loaders the reader chose. The bytes are not owned and must
    // outlive this object.
    FLasting = Data;
  }
  const std::vector<uint8_t>& Data() const { return FData; }
  const uint8_t* Lasting() const { return FLasting; }

 private:
  std::vector<uint8_t> FData;
  const uint8_t* FLasting = nullptr;
};

// Carries the different kinds of property, so a single object line can exercise each of them. The
// owner comes in through the constructor and the parent through a separate call, and the two can
// differ.
class TLControl : public TComponent {
  VCL_CLASS(TLControl)
 public:
  explicit TLControl(TComponent* AOwner) : TComponent(AOwner) {}

  void SetParentComponent(TComponent* Value) override { FParent = Value; }
  void Loaded() override {
    // Logged ahead of the base call, so the text shows the state in which the reader made this
    // call.
    Log().push_back(Name() + (IsLoading() ? " loaded" : " loaded early"));
    TComponent::Loaded();
  }
  TComponent* Parent() const { return FParent; }
  TComponent* ParentAtLeft() const { return FParentAtLeft; }

  int Left() const { return FLeft; }
  void SetLeft(int V) {
    // A value the setter refuses, so the tests can see an ordinary exception become a read fault.
    // Nothing has been stored at this point.
    if (V == 9999) throw EInvalidOperation("left too far");
    FLeft = V;
    // Stays null if the reader sets properties before the parent, which is what the test looks
    // for.
    FParentAtLeft = FParent;
  }
  bool Visible() const { return FVisible; }
  void SetVisible(bool V) { FVisible = V; }
  const std::string& Caption() const { return FCaption; }
  void SetCaption(const std::string& V) { FCaption = V; }
  uint8_t Small() const { return FSmall; }
  void SetSmall(uint8_t V) { FSmall = V; }
  int64_t Big() const { return FBig; }
  void SetBig(int64_t V) { FBig = V; }
  TLAlign Align() const { return FAlign; }
  void SetAlign(TLAlign V) { FAlign = V; }
  TLAnchors Anchors() const { return FAnchors; }
  void SetAnchors(TLAnchors V) { FAnchors = V; }
  int32_t Color() const { return FColor; }
  void SetColor(int32_t V) { FColor = V; }
  // There is no setter: the reader takes the object and sets its properties one by one, while the
  // control keeps ownership.
  TLFont* Font() const { return FFont.get(); }
  TStrings* Lines() const { return FLines.get(); }
  TLPicture* Picture() const { return FPicture.get(); }
  TLControl* Buddy() const { return FBuddy; }
  // Not owned. The name in the layout may belong to a component further down, so this can be
  // called later than the other setters.
  void SetBuddy(TLControl* V) { FBuddy = V; }
  const TNotifyEvent& OnClick() const { return FOnClick; }
  void SetOnClick(const TNotifyEvent& V) { FOnClick = V; }
  const TLKeyEvent& OnKey() const { return FOnKey; }
  void SetOnKey(const TLKeyEvent& V) { FOnKey = V; }

 private:
  TComponent* FParent = nullptr;
  TComponent* FParentAtLeft = nullptr;
  int FLeft = 0;
  bool FVisible = true;
  std::string FCaption;
  uint8_t FSmall = 0;
  int64_t FBig = 0;
  TLAlign FAlign = laNone;
  // Bits 0 and 1, akLeft and akTop. As the default is not empty, a test can tell whether [] was
  // really applied.
  TLAnchors FAnchors = 3;
  int32_t FColor = 0;
  std::unique_ptr<TLFont> FFont = std::make_unique<TLFont>();
  std::unique_ptr<TStringList> FLines = std::make_unique<TStringList>();
  std::unique_ptr<TLPicture> FPicture = std::make_unique<TLPicture>();
  TLControl* FBuddy = nullptr;
  TNotifyEvent FOnClick;
  TLKeyEvent FOnKey;
};

// Adds one property to those of TLControl, which shows that inherited ones are found, and gives
// references a narrower class to be checked against.
class TLPanel : public TLControl {
  VCL_CLASS(TLPanel)
 public:
  using TLControl::TLControl;
  TLPanel* Partner() const { return FPartner; }
  void SetPartner(TLPanel* V) { FPartner = V; }

 private:
  TLPanel* FPartner = nullptr;
};

// Can be registered but not created because of its pure virtual method; a layout that names it
// must be refused.
class TLAbstract : public TComponent {
  VCL_CLASS(TLAbstract)
 public:
  using TComponent::TComponent;
  virtual void Run() = 0;
};

class TLForm : public TComponent {
  VCL_CLASS(TLForm)
 public:
  // The root has no owner, so the test holds it; the components read into it are owned by it.
  TLForm() : TComponent(nullptr) {}
  void Loaded() override {
    Log().push_back(Name() + (IsLoading() ? " loaded" : " loaded early"));
    TComponent::Loaded();
  }

  const std::string& Caption() const { return FCaption; }
  void SetCaption(const std::string& V) { FCaption = V; }
  TLFont* Font() const { return FFont.get(); }
  const TNotifyEvent& OnActivate() const { return FOnActivate; }
  void SetOnActivate(const TNotifyEvent& V) { FOnActivate = V; }

  void FormActivate(TObject* Sender) { Log().push_back(std::string("activate ") + Sender->ClassName()); }
  // The cast relies on the sender being a component, as the test passes only such senders.
  void ButtonClick(TObject* Sender) { Log().push_back("click " + static_cast<TComponent*>(Sender)->Name()); }
  // Writes through the reference, so the caller can see that the event's argument got through and
  // came back.
  void KeyPress(TObject*, char& Key) { Key = 'X'; }

  // Filled in by the reader when it makes a component of the same name. The type counts too: a
  // TLControl named Panel1 is refused for the field below.
  TLControl* Button1 = nullptr;
  TLPanel* Panel1 = nullptr;

 private:
  std::string FCaption;
  std::unique_ptr<TLFont> FFont = std::make_unique<TLFont>();
  TNotifyEvent FOnActivate;
};

// Claims another class's name.
class TLImpostor : public TComponent {
  VCL_CLASS(TLPanel)
 public:
  using TComponent::TComponent;
};

// The first two bytes satisfy TLPicture. The array must last, because the resource is handed out
// as this very address and not as a copy.
const uint8_t TestBitmap[] = {'B', 'M', 1, 2, 3};

// Runs before each test and again inside one, so it depends on repeated registration changing
// nothing.
void RegisterLayoutTestClasses() {
  RegisterPersistent<TLFont>("TLFont")
      .Prop("Height", &TLFont::Height, &TLFont::SetHeight)
      .Prop("Name", &TLFont::Name, &TLFont::SetName)
      .Set("Style", &TLFont::Style, &TLFont::SetStyle, {"lsBold", "lsItalic"})
      .Color("Color", &TLFont::Color, &TLFont::SetColor);
  // Two loaders for one property: the first takes bytes written in the layout, the second the
  // bytes of a resource.
  RegisterPersistent<TLPicture>("TLPicture")
      .Binary("Data", &TLPicture::LoadFromBytes, &TLPicture::LoadFromLastingBytes);
  // The second class is the parent, whose properties are found as well. Names given to Enum and
  // Set are listed in order of value, starting at 0.
  RegisterClass<TLControl, TComponent>("TLControl")
      .Prop("Left", &TLControl::Left, &TLControl::SetLeft)
      .Prop("Visible", &TLControl::Visible, &TLControl::SetVisible)
      .Prop("Caption", &TLControl::Caption, &TLControl::SetCaption)
      .Prop("Small", &TLControl::Small, &TLControl::SetSmall)
      .Prop("Big", &TLControl::Big, &TLControl::SetBig)
      .Enum("Align", &TLControl::Align, &TLControl::SetAlign, {"laNone", "laTop", "laClient"})
      .Set("Anchors", &TLControl::Anchors, &TLControl::SetAnchors, {"akLeft", "akTop", "akRight", "akBottom"})
      .Color("Color", &TLControl::Color, &TLControl::SetColor)
      .Object("Font", &TLControl::Font)
      .Strings("Lines", &TLControl::Lines)
      .Object("Picture", &TLControl::Picture)
      .Prop("Buddy", &TLControl::Buddy, &TLControl::SetBuddy)
      .Event("OnClick", &TLControl::OnClick, &TLControl::SetOnClick)
      .Event("OnKey", &TLControl::OnKey, &TLControl::SetOnKey);
  RegisterClass<TLPanel, TLControl>("TLPanel").Prop("Partner", &TLPanel::Partner, &TLPanel::SetPartner);
  RegisterClass<TLAbstract, TComponent>("TLAbstract");
  // An event value in a layout is looked up among these methods, and its signature must fit the
  // event: ButtonClick is refused for OnKey.
  RegisterClass<TLForm, TComponent>("TLForm")
      .Prop("Caption", &TLForm::Caption, &TLForm::SetCaption)
      .Object("Font", &TLForm::Font)
      .Event("OnActivate", &TLForm::OnActivate, &TLForm::SetOnActivate)
      .Method("FormActivate", &TLForm::FormActivate)
      .Method("ButtonClick", &TLForm::ButtonClick)
      .Method("KeyPress", &TLForm::KeyPress)
      .Field("Button1", &TLForm::Button1)
      .Field("Panel1", &TLForm::Panel1);
  // Stored in lower case while the layout asks for 'TEST.BMP', so the lookup has to ignore case.
  RegisterResource("test.bmp", TestBitmap, sizeof TestBitmap);
}

class LayoutTest : public ::testing::Test {
 protected:
  void SetUp() override {
    RegisterLayoutTestClasses();
    Log().clear();
  }
};

// Uses the various ways to write a value and refers to Panel1 before it is declared. The damage
// test also takes it as its starting point, so whatever is added here is damaged there too.
const char* const FullLayout = R"(object Form1: TLForm
  Caption = 'It''s' + ' more'#13#10'x'   // a comment 'with quotes'
  Font.Height = -11
  Font.Name = 'MS Sans Serif'
  Font.Style = [lsBold, lsItalic]
  Font.Color = clWindowText
  OnActivate = FormActivate
  object Button1: TLControl
    Left = 166
    Tag = -7
    Visible = False
    Small = 255
    Big = $7FFFFFFFFFFF
    Align = laClient
    Anchors = [akLeft, akBottom]
    Color = $80000005
    Buddy = Panel1
    OnClick = ButtonClick
    OnKey = KeyPress
    Lines.Strings = (
      'first line'
      'second' +
        ' line'
      '')
    Picture.Data = {424D
                    0A0b}
    object Inner: TLControl
      Left = 3
      Buddy = Button1
    end
  end
  object Panel1: TLPanel
    Left = -5
    Top = 8
    Partner = Panel1
    Picture.Data = resource 'TEST.BMP'
    Caption = #$e9't'#233
    Lines.Strings = ()
    Anchors = []
    Color = clBtnFace
    Font.Style = []
  end
end
)";

TEST_F(LayoutTest, EveryKindOfPropertyAndTheOrderOfWork) {
  auto form = std::make_unique<TLForm>();
  ReadLayout(form.get(), FullLayout, "full.layout");

  EXPECT_EQ(form->Name(), "Form1");
  // The doubled quote stands for one, '+' joins the two strings, and #13#10 adds a line break. The
  // comment after it is skipped although it contains quotes.
  EXPECT_EQ(form->Caption(), "It's more\r\nx");
  EXPECT_EQ(form->Font()->Height(), -11);
  EXPECT_EQ(form->Font()->Name(), "MS Sans Serif");
  EXPECT_EQ(form->Font()->Style(), (TLStyles{true, true}));
  // The high bit marks a system colour: it is stored as its code and not resolved.
  EXPECT_EQ(form->Font()->Color(), static_cast<int32_t>(0x80000008));

  // Fields of the root receive their components.
  ASSERT_NE(form->Button1, nullptr);
  ASSERT_NE(form->Panel1, nullptr);
  TLControl* b = form->Button1;
  TLPanel* p = form->Panel1;
  auto* inner = dynamic_cast<TLControl*>(form->FindComponent("Inner"));
  ASSERT_NE(inner, nullptr);
  EXPECT_EQ(form->ComponentCount(), 3);  // all owned by the root, nested or not
  EXPECT_EQ(b->Owner(), form.get());
  EXPECT_EQ(inner->Owner(), form.get());
  EXPECT_EQ(inner->Parent(), b);
  EXPECT_EQ(inner->ParentAtLeft(), b) << "parent must be set before the properties";
  EXPECT_EQ(b->Parent(), form.get());

  EXPECT_EQ(b->Left(), 166);
  EXPECT_EQ(b->Tag(), -7);
  EXPECT_FALSE(b->Visible());
  EXPECT_EQ(b->Small(), 255);
  EXPECT_EQ(b->Big(), 0x7FFFFFFFFFFF);
  EXPECT_EQ(b->Align(), laClient);
  // akLeft is name 0 and akBottom name 3, so bits 1 and 8.
  EXPECT_EQ(b->Anchors(), 1 | 8);
  EXPECT_EQ(b->Color(), static_cast<int32_t>(0x80000005));
  EXPECT_EQ(b->Buddy(), p) << "forward reference";
  // The '+' joins 'second' with the text on the next line into a single entry, and the empty
  // string at the end counts as an entry.
  EXPECT_EQ(b->Lines()->ToVector(), (std::vector<std::string>{"first line", "second line", ""}));
  // Hex digits may be of either case and may run over several lines.
  EXPECT_EQ(b->Picture()->Data(), (std::vector<uint8_t>{0x42, 0x4D, 0x0A, 0x0B}));
  EXPECT_EQ(b->Picture()->Lasting(), nullptr) << "written out in the layout: bytes of the moment";
  EXPECT_EQ(inner->Left(), 3);
  EXPECT_EQ(inner->Buddy(), b);
  EXPECT_EQ(p->Left(), -5);
  EXPECT_EQ(p->Partner(), p);
  EXPECT_EQ(p->Picture()->Data(), std::vector<uint8_t>(TestBitmap, TestBitmap + sizeof TestBitmap));
  EXPECT_EQ(p->Picture()->Lasting(), TestBitmap) << "a resource lasts";
  // #$e9 and #233 are the same character, once in hex and once in decimal, and each is stored as
  // two bytes of UTF-8.
  EXPECT_EQ(p->Caption(), "\xC3\xA9t\xC3\xA9");
  EXPECT_EQ(p->Lines()->Count(), 0);
  EXPECT_EQ(p->Anchors(), 0);
  EXPECT_EQ(p->Color(), static_cast<int32_t>(0x8000000F));

  // Loaded runs once each, root first, while the component is still loading.
  EXPECT_EQ(Log(), (std::vector<std::string>{"Form1 loaded", "Button1 loaded", "Inner loaded", "Panel1 loaded"}));
  for (TComponent* c : {static_cast<TComponent*>(form.get()), static_cast<TComponent*>(b), static_cast<TComponent*>(p)})
    EXPECT_FALSE(c->IsLoading()) << c->Name();

  // Events are bound to the root's methods.
  Log().clear();
  ASSERT_TRUE(form->OnActivate().Assigned());
  // The handler carries the form, so a call runs on the instance that was loaded.
  EXPECT_EQ(form->OnActivate().Object(), form.get());
  form->OnActivate()(form.get());
  b->OnClick()(b);
  char key = 'a';
  b->OnKey()(b, key);
  EXPECT_EQ(key, 'X');
  EXPECT_EQ(Log(), (std::vector<std::string>{"activate TLForm", "click Button1"}));
  // An event the layout does not mention stays unassigned.
  EXPECT_FALSE(p->OnClick().Assigned());
}

TEST_F(LayoutTest, PropertyTablesReachInheritedPropertiesAndRegisteringTwiceChangesNothing) {
  const TClassInfo* panel = FindClassInfo("tlpanel");
  ASSERT_NE(panel, nullptr);
  // Counted before registering again, so doubled entries would show.
  size_t props = FindClassInfo("TLControl")->Props.size();
  RegisterLayoutTestClasses();
  EXPECT_EQ(FindClassInfo("TLControl")->Props.size(), props);
  // The same address as before: pointers to class information stay valid after another
  // registration.
  EXPECT_EQ(FindClassInfo("TLPanel"), panel);

  // Left belongs to TLControl, so this goes through the parent's table, and it ignores case.
  const TPropInfo* left = panel->FindProp("LEFT");
  ASSERT_NE(left, nullptr);
  EXPECT_EQ(left->Kind, TPropKind::Integer);
  EXPECT_EQ(panel->FindProp("Tag")->Kind, TPropKind::Integer);
  // This name is what a component reference is checked against. It is made a string so that the
  // text is compared and not the address.
  EXPECT_EQ(panel->FindProp("Partner")->RefClassName, std::string("TLPanel"));
  EXPECT_EQ(panel->FindProp("Nope"), nullptr);
  TLForm owner;
  TLPanel obj(&owner);
  // Goes through the registered setter with nothing but a pointer to the object, the way a reader
  // works.
  left->Access->SetOrd(&obj, 12);
  EXPECT_EQ(obj.Left(), 12);
  EXPECT_EQ(left->Access->GetOrd(&obj), 12);
  EXPECT_EQ(GetClassInfo(&obj), panel);

  // A name that is not the class's own, or that another class holds, is refused.
  EXPECT_THROW((RegisterClass<TLPanel, TLControl>("TLPanel2")), EComponentError);
  // The class gives TLPanel as its own name, so it is refused because the real TLPanel already
  // holds it.
  EXPECT_THROW((RegisterClass<TLImpostor, TComponent>("TLPanel")), EComponentError);

  int32_t c = 0;
  EXPECT_TRUE(IdentToColor("clWhite", c));
  EXPECT_EQ(c, 0xFFFFFF);
  EXPECT_TRUE(IdentToColor("clBtnFace", c));
  // The colour still holds its system code, so the way back yields the same name and not a plain
  // number.
  EXPECT_STREQ(ColorToIdent(c), "clBtnFace");
  EXPECT_FALSE(IdentToColor("clPink", c));
}

TEST_F(LayoutTest, StringValues) {
  // Codes can be decimal or hex and stand next to quoted parts without a '+': #65#$42'c'#10 is A,
  // B, c and a line feed. Bytes that are already UTF-8 pass through unchanged.
  const std::pair<const char*, std::string> cases[] = {
      {"'a''b'", "a'b"},
      {"''", ""},
      {"#65#$42'c'#10", "ABc\n"},
      {"'x' +\n  'y' + #33", "xy!"},
      {"#233", "\xC3\xA9"},
      {"'// not a comment'", "// not a comment"},
      {"'caf\xC3\xA9'", "caf\xC3\xA9"},
  };
  for (const auto& [literal, expected] : cases) {
    SCOPED_TRACE(literal);
    TLForm form;
    // The end goes on its own line, so a string left open would not swallow it.
    ReadLayout(&form, std::string("object F: TLForm\n Caption = ") + literal + "\nend");
    EXPECT_EQ(form.Caption(), expected);
  }
}

TEST_F(LayoutTest, FaultsNameTheirLine) {
  // Each body goes inside "object F: TLForm" (line 1); "X" is a TLControl on line 2.
  auto inForm = [](const std::string& Body) { return "object F: TLForm\n" + Body + "end\n"; };
  auto inX = [&](const std::string& Body) { return inForm(" object X: TLControl\n" + Body + " end\n"); };
  std::vector<std::pair<std::string, std::string>> cases = {
      {"object F: TLControl\nend", "t.layout line 1: the layout is for class 'TLControl', not TLForm"},
      {"", "line 1: 'object' expected but end of file found"},
      {inForm(" Colour = clRed\n"), "line 2: property 'Colour' does not exist in TLForm"},
      {inForm(" Font.Colour = clRed\n"), "line 2: property 'Colour' does not exist in TLFont"},
      {inForm(" object Y: TFoo\n end\n"), "line 2: unknown class 'TFoo'"},
      {inForm(" object Y: TLAbstract\n end\n"), "line 2: class 'TLAbstract' cannot be created"},
      {inForm(" object Y: TLFont\n end\n"), "line 2: class 'TLFont' is not a component class"},
      {inForm(" object Button1: TLControl\n end\n object Button1: TLControl\n end\n"),
       "line 4: cannot name TLControl 'Button1'"},
      {inForm(" object Panel1: TLControl\n end\n"),
       "line 2: component 'Panel1' is a TLControl, but field 'Panel1' of TLForm takes a TLPanel"},
      {inX("  Left = abc\n"), "line 3: 'abc' is not a valid value for Integer property 'Left'"},
      {inX("  Left = 'abc'\n"), "line 3: 'abc' is not a valid value for Integer property 'Left'"},
      {inX("  Left = 12ab\n"), "line 3: invalid number '12ab'"},
      {inX("  Left = 1.5\n"), "line 3: invalid number '1.5'"},
      {inX("  Left = 99999999999999999999\n"), "line 3: number '99999999999999999999' is out of range"},
      {inX("  Left = $100000000\n"), "line 3: $100000000 is out of range for Integer property 'Left'"},
      {inX("  Small = 256\n"), "line 3: 256 is out of range for Integer property 'Small' (0..255)"},
      {inX("  Small = -1\n"), "line 3: -1 is out of range"},
      {inX("  Left 5\n"), "line 3: '=' expected but '5' found"},
      {inX("  Left = @\n"), "line 3: unexpected character '@'"},
      {inX("  Left = \x01\n"), "line 3: unexpected character #1"},
      {inX("  Visible = yes\n"), "line 3: 'yes' is not a valid value for Boolean property 'Visible'"},
      {inX("  Align = laMiddle\n"), "line 3: 'laMiddle' is not a valid value for Enumeration property 'Align'"},
      {inX("  Anchors = [akLeft, akFoo]\n"), "line 3: 'akFoo' is not a valid value for Set property 'Anchors'"},
      {inX("  Anchors = [akLeft akTop]\n"), "line 3: ',' expected but 'akTop' found"},
      {inX("  Anchors = akLeft\n"), "line 3: 'akLeft' is not a valid value for Set property 'Anchors'"},
      {inX("  Color = clPink\n"), "line 3: 'clPink' is not a valid value for Color property 'Color'"},
      {inX("  Color = $100000000\n"), "line 3: '$100000000' is not a valid value for Color property"},
      {inX("  Caption = 'abc\n"), "line 3: unterminated string"},
      {inX("  Caption = 'a' +\n  5\n"), "line 4: string expected after '+' but '5' found"},
      {inX("  Caption = #\n"), "line 3: invalid character code"},
      {inX("  Caption = #1114112\n"), "line 3: invalid character code"},
      {inX("  Font = 1\n"), "line 3: property 'Font' is an object"},
      {inX("  Left.X = 1\n"), "line 3: property 'Left' has no properties of its own"},
      {inX("  Lines = ('a')\n"), "line 3: string list 'Lines' is written as Lines.Strings = (...)"},
      {inX("  Lines.Strings = ('a' 5)\n"), "line 3: string or ')' expected but '5' found"},
      {inX("  Left = 9999\n"), "line 3: cannot set X.Left: left too far"},
      {inX("  Picture.Data = {4142}\n"), "line 3: cannot set X.Picture.Data: not a bitmap"},
      {inX("  Picture.Data = {424}\n"), "line 3: odd number of hex digits in binary data"},
      {inX("  Picture.Data = {42\n 4G}\n"), "line 4: invalid character in binary data"},
      {"object F: TLForm\n object X: TLControl\n  Picture.Data = {42", "line 3: '}' expected before end of file"},
      {inX("  Picture.Data = resource 'nope.bmp'\n"), "line 3: resource 'nope.bmp' not found"},
      {inX("  Picture.Data = 'BM'\n"), "line 3: 'BM' is not a valid value for Binary property 'Data'"},
      {inX("  Buddy = BasePanl\n"), "line 3: component 'BasePanl' referenced by X.Buddy does not exist"},
      {inX("  Buddy = F\n"), "line 3: component 'F' referenced by X.Buddy is a TLForm, not a TLControl"},
      {inForm(" object P: TLPanel\n  Partner = X\n end\n object X: TLControl\n end\n"),
       "line 3: component 'X' referenced by P.Partner is a TLControl, not a TLPanel"},
      {inForm(" OnActivate = FormActivat\n"), "line 2: method 'FormActivat' not found in TLForm"},
      {inX("  OnKey = ButtonClick\n"), "line 3: method 'ButtonClick' does not match the type of event 'OnKey' of X"},
      {"object F: TLForm\n object X: TLControl\n  Left = 1\n", "line 4: 'end' expected before end of file"},
      {inX("  5 = 1\n"), "line 3: property name or 'end' expected but '5' found"},
      {"object F: TLForm\nend\nobject", "line 3: end of file expected after the last 'end' but 'object' found"},
  };
  std::string deep = "object F: TLForm\n";
  for (int i = 0; i < 200; ++i) deep += "object A" + std::to_string(i) + ": TLControl\n";
  cases.push_back({deep, "line 102: objects nested too deeply"});

  for (const auto& [text, fragment] : cases) {
    SCOPED_TRACE(text);
    auto form = std::make_unique<TLForm>();
    try {
      ReadLayout(form.get(), text, "t.layout");
      ADD_FAILURE() << "no error";
    } catch (const EReadError& e) {
      EXPECT_NE(std::string(e.what()).find(fragment), std::string::npos) << e.what();
    }
    // A failed read must not leave any component in the loading state, not even those made before
    // the fault.
    for (int i = 0; i < form->ComponentCount(); ++i) EXPECT_FALSE(form->Components(i)->IsLoading());
    EXPECT_FALSE(form->IsLoading());
  }  // the root takes what was made so far with it
}

// Damaged input never crashes or hangs: it loads or it is refused with EReadError.
TEST_F(LayoutTest, DamagedInputIsRefusedCleanly) {
  const std::string valid = FullLayout;
  // Only EReadError is caught, so any other exception escapes and fails the test.
  auto attempt = [](const std::string& Text) {
    auto form = std::make_unique<TLForm>();
    try {
      ReadLayout(form.get(), Text);
    } catch (const EReadError&) {
    }
  };
  // Cuts the layout after each character, beginning with an empty text.
  for (size_t n = 0; n < valid.size(); ++n) attempt(valid.substr(0, n));
  // Mostly characters that open, close or join something in a layout. The zero character stays
  // inside the string, as its length is stored apart.
  const char damage[] = {'\'', '{', '}', '#', '$', '-', '=', '(', ')', '[', ']', '+', '.', ' ', '\n', '\0', 'x', '/'};
  for (size_t i = 0; i < valid.size(); ++i)
    for (char d : damage) {
      std::string text = valid;
      text[i] = d;
      attempt(text);
    }
  // A fixed seed gives the same texts on each run.
  std::mt19937 rng(20240611);
  for (int round = 0; round < 2000; ++round) {
    // Odd rounds begin with a valid first line so that the noise reaches the body of an object;
    // even rounds are noise from the first character.
    std::string text = round % 2 ? "object F: TLForm\n" : "";
    size_t len = rng() % 200;
    for (size_t i = 0; i < len; ++i) text += static_cast<char>(rng() % 256);
    attempt(text);
  }
}

TEST_F(LayoutTest, LayoutFromAResource) {
  // Static because a resource is used where it lies and stays registered after this test has
  // ended.
  static const char text[] = "object F: TLForm\n  Caption = 'from a resource'\nend\n";
  // One less than the array, to leave out the zero at the end. The name differs in case from the
  // one asked for below.
  RegisterResource("TLFORM", reinterpret_cast<const uint8_t*>(text), sizeof text - 1);
  TLForm form;
  ReadLayoutResource(&form, "TLForm");
  EXPECT_EQ(form.Caption(), "from a resource");
  TLForm other;
  // A missing resource is reported with the same exception as a faulty layout.
  EXPECT_THROW(ReadLayoutResource(&other, "TMISSING"), EReadError);
}

}  // namespace
