// The hardware pictograms: the two-pin jumper and the address switch bank,
// painted through a window-less parent and compared with pictures drawn from
// fixed coordinates, upright and in every turn.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "BaseAddress.h"
#include "ExtCtrls.h"
#include "RadioPanel.h"
#include "TwoJumper.h"

namespace {

// ---------------------------------------------------------------- stand-ins

// Same behaviour, other name: the class test must not accept it.
class TFancyRadioPanel : public TRadioPanel {
  VCL_CLASS(TFancyRadioPanel)
 public:
  using TRadioPanel::TRadioPanel;
};

template <class Base>
class TCounting : public Base {
 public:
  using Base::Base;
  void Invalidate() override {
    ++Invalidations;
    Base::Invalidate();
  }
  int Invalidations = 0;
};
class TCountingJumper : public TCounting<TTwoJumper> {
  VCL_CLASS(TCountingJumper)
 public:
  using TCounting<TTwoJumper>::TCounting;
};
class TCountingBank : public TCounting<TBaseAddress> {
  VCL_CLASS(TCountingBank)
 public:
  using TCounting<TBaseAddress>::TCounting;
};

// ---------------------------------------------------------------- pictures

constexpr uint32_t kSentinel = 0x00FF00FF;  // what the parent's surface holds before a paint

std::unique_ptr<TBitmap> NewBitmap(int W, int H) {
  auto b = std::make_unique<TBitmap>();
  b->SetSize(W, H);
  return b;
}

// The upright picture turned as the screen shows it.
std::unique_ptr<TBitmap> Turned(const TBitmap& Up, TOrientationType O) {
  const int w = Up.Width(), h = Up.Height();
  auto out = IsSideways(O) ? NewBitmap(h, w) : NewBitmap(w, h);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      const uint32_t p = Up.Pixel(x, y);
      switch (O) {
        case otUp: out->SetPixel(x, y, p); break;
        case otDown: out->SetPixel(w - 1 - x, h - 1 - y, p); break;
        case otLeft: out->SetPixel(y, w - 1 - x, p); break;
        case otRight: out->SetPixel(h - 1 - y, x, p); break;
      }
    }
  return out;
}

// Compares pixel for pixel; pixels under a non-zero Mask pixel are left out.
::testing::AssertionResult SamePicture(const TBitmap& Actual, const TBitmap& Expected, const TBitmap* Mask = nullptr) {
  if (Actual.Width() != Expected.Width() || Actual.Height() != Expected.Height())
    return ::testing::AssertionFailure() << "size " << Actual.Width() << "x" << Actual.Height() << ", expected "
                                         << Expected.Width() << "x" << Expected.Height();
  int bad = 0;
  std::string first;
  for (int y = 0; y < Actual.Height(); ++y)
    for (int x = 0; x < Actual.Width(); ++x) {
      if (Mask && (Mask->Pixel(x, y) & 0xFFFFFF)) continue;
      const uint32_t a = Actual.Pixel(x, y) & 0xFFFFFF, e = Expected.Pixel(x, y) & 0xFFFFFF;
      if (a != e && bad++ == 0)
        first = "(" + std::to_string(x) + "," + std::to_string(y) + ") is " + IntToHex(a, 6) + ", expected " +
                IntToHex(e, 6);
    }
  if (bad) return ::testing::AssertionFailure() << bad << " pixels differ, first " << first;
  return ::testing::AssertionSuccess();
}

uint32_t Px(TColor C) { return ColorToPixel(C); }

// A parent window without a screen window; its surface is painted on demand.
class PictogramTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Host = std::make_unique<TWinControl>(nullptr);
    Host->SetBounds(0, 0, 160, 160);
  }

  template <class T>
  T* Add(TWinControl* Parent = nullptr) {
    auto* c = new T(nullptr);
    c->SetLeft(5);
    c->SetTop(7);
    c->SetParent(Parent ? Parent : Host.get());
    return c;
  }

  // One paint of the parent; returns what landed in the control's rectangle.
  std::unique_ptr<TBitmap> Paint(TControl* C) {
    TWinControl* parent = C->Parent();
    Backing.SetSize(parent->Width(), parent->Height());
    for (int y = 0; y < Backing.Height(); ++y)
      for (int x = 0; x < Backing.Width(); ++x) Backing.SetPixel(x, y, kSentinel);
    parent->PaintWindow(Backing);
    auto out = NewBitmap(C->Width(), C->Height());
    for (int y = 0; y < C->Height(); ++y)
      for (int x = 0; x < C->Width(); ++x) out->SetPixel(x, y, Backing.Pixel(C->Left() + x, C->Top() + y));
    return out;
  }

  std::unique_ptr<TWinControl> Host;
  TBitmap Backing;
};

// ---------------------------------------------------------------- jumper

struct JumperPicture {
  int W, H;
  bool Closed;
  TRect LeftPin, RightPin;
  TColor Back = clBtnFace;
  TBorderStyle Border = bsSingle;
};

// Drawn from the coordinates as given, not from the rules that produce them.
std::unique_ptr<TBitmap> DrawJumper(const JumperPicture& J) {
  auto b = NewBitmap(J.W, J.H);
  TCanvas& c = *b->Canvas();
  c.Pen()->SetColor(J.Back);
  c.Brush()->SetColor(J.Back);
  c.Rectangle(0, 0, J.W, J.H);
  const TColor fill = J.Closed ? clMaroon : clGray;
  c.Pen()->SetColor(J.Border == bsNone ? fill : clBlack);
  c.Brush()->SetColor(fill);
  if (J.Closed)
    c.Rectangle(0, 0, J.W, J.H);
  else
    c.RoundRect(1, 1, J.W - 1, J.H - 1, J.H / 2, J.H / 2);
  c.Pen()->SetStyle(psClear);
  c.Brush()->SetColor(clYellow);
  c.Ellipse(J.LeftPin);
  c.Ellipse(J.RightPin);
  return b;
}

const JumperPicture kOpen34{34, 18, false, Rect(8, 6, 14, 12), Rect(20, 6, 26, 12)};
const JumperPicture kClosed34{34, 18, true, Rect(8, 6, 14, 12), Rect(20, 6, 26, 12)};

TEST_F(PictogramTest, JumperStartsAsAnOpen34By18Jumper) {
  auto* j = Add<TTwoJumper>();
  EXPECT_STREQ(j->ClassName(), "TTwoJumper");
  EXPECT_EQ(j->Width(), 34);
  EXPECT_EQ(j->Height(), 18);
  EXPECT_EQ(j->Orientation(), otUp);
  EXPECT_FALSE(j->Closed());
  EXPECT_EQ(j->BaseColor(), clGray);
  EXPECT_EQ(j->PinColor(), clYellow);
  EXPECT_EQ(j->JumperColor(), clMaroon);
  EXPECT_EQ(j->BorderStyle(), bsSingle);
  EXPECT_TRUE(j->ControlStyle() & csReplicatable);
  EXPECT_FALSE(j->SwapPending());
  EXPECT_FALSE(j->PaintedOnce());
}

TEST_F(PictogramTest, JumperWritersRepaintOnlyOnChange) {
  auto* j = Add<TCountingJumper>();
  const std::vector<std::pair<const char*, std::function<void()>>> same = {
      {"Closed", [&] { j->SetClosed(false); }},
      {"BaseColor", [&] { j->SetBaseColor(clGray); }},
      {"PinColor", [&] { j->SetPinColor(clYellow); }},
      {"JumperColor", [&] { j->SetJumperColor(clMaroon); }},
      {"BorderStyle", [&] { j->SetBorderStyle(bsSingle); }},
      {"Orientation", [&] { j->SetOrientation(otUp); }}};
  for (auto& [name, write] : same) {
    j->Invalidations = 0;
    write();
    EXPECT_EQ(j->Invalidations, 0) << name;
  }
  const std::vector<std::pair<const char*, std::function<bool()>>> changed = {{"Closed",
                                                                               [&] {
                                                                                 j->SetClosed(true);
                                                                                 return j->Closed();
                                                                               }},
                                                                              {"BaseColor",
                                                                               [&] {
                                                                                 j->SetBaseColor(clRed);
                                                                                 return j->BaseColor() == clRed;
                                                                               }},
                                                                              {"PinColor",
                                                                               [&] {
                                                                                 j->SetPinColor(clRed);
                                                                                 return j->PinColor() == clRed;
                                                                               }},
                                                                              {"JumperColor",
                                                                               [&] {
                                                                                 j->SetJumperColor(clRed);
                                                                                 return j->JumperColor() == clRed;
                                                                               }},
                                                                              {"BorderStyle",
                                                                               [&] {
                                                                                 j->SetBorderStyle(bsNone);
                                                                                 return j->BorderStyle() == bsNone;
                                                                               }},
                                                                              {"Orientation", [&] {
                                                                                 j->SetOrientation(otDown);
                                                                                 return j->Orientation() == otDown;
                                                                               }}};
  for (auto& [name, write] : changed) {
    j->Invalidations = 0;
    EXPECT_TRUE(write()) << name;
    EXPECT_EQ(j->Invalidations, 1) << name;
  }
}

// The worked example in each orientation. A sideways orientation set before
// the first paint (as a stored layout does) keeps the stored size.
TEST_F(PictogramTest, JumperMatchesTheWorkedExampleInEveryOrientation) {
  for (const JumperPicture* pic : {&kOpen34, &kClosed34})
    for (TOrientationType o : {otUp, otDown, otLeft, otRight}) {
      SCOPED_TRACE(testing::Message() << (pic->Closed ? "closed" : "open") << " orientation " << int(o));
      auto* j = Add<TTwoJumper>();
      if (IsSideways(o)) j->SetBounds(5, 7, 18, 34);
      j->SetOrientation(o);
      j->SetClosed(pic->Closed);
      auto expected = Turned(*DrawJumper(*pic), o);
      EXPECT_TRUE(SamePicture(*Paint(j), *expected));
      EXPECT_EQ(j->Width(), expected->Width());
      EXPECT_FALSE(j->SwapPending());
      EXPECT_TRUE(j->PaintedOnce());
      // The copy stays inside the control's rectangle.
      EXPECT_EQ(Backing.Pixel(4, 7), kSentinel);
      EXPECT_EQ(Backing.Pixel(5 + j->Width(), 7 + j->Height() - 1), kSentinel);
      EXPECT_EQ(Backing.Pixel(5, 7 + j->Height()), kSentinel);
      delete j;
    }
}

TEST_F(PictogramTest, JumperProbesOfTheWorkedExample) {
  auto* j = Add<TTwoJumper>();
  auto open = Paint(j);
  EXPECT_EQ(open->Pixel(0, 0), Px(clBtnFace));
  EXPECT_EQ(open->Pixel(1, 1), Px(clBtnFace));  // the rounded corner leaves it out
  EXPECT_EQ(open->Pixel(17, 1), Px(clBlack));   // top outline of the base
  EXPECT_EQ(open->Pixel(17, 9), Px(clGray));
  EXPECT_EQ(open->Pixel(10, 8), Px(clYellow));
  EXPECT_EQ(open->Pixel(23, 8), Px(clYellow));
  j->SetClosed(true);
  auto closed = Paint(j);
  EXPECT_EQ(closed->Pixel(0, 0), Px(clBlack));
  EXPECT_EQ(closed->Pixel(17, 9), Px(clMaroon));
  EXPECT_EQ(closed->Pixel(10, 8), Px(clYellow));
}

TEST_F(PictogramTest, JumperTurnsInPlaceOnceShown) {
  auto* j = Add<TTwoJumper>();
  Paint(j);

  j->SetOrientation(otDown);  // within a pair: same size, half turn
  EXPECT_FALSE(j->SwapPending());
  EXPECT_TRUE(SamePicture(*Paint(j), *Turned(*DrawJumper(kOpen34), otDown)));
  EXPECT_EQ(j->Width(), 34);

  j->SetOrientation(otLeft);  // across the pairs: the next paint swaps
  EXPECT_TRUE(j->SwapPending());
  EXPECT_EQ(j->Width(), 34);
  Paint(j);
  EXPECT_FALSE(j->SwapPending());
  EXPECT_EQ(j->Width(), 18);
  EXPECT_EQ(j->Height(), 34);
  // The repaint that the size change brings shows the pins one above the other.
  auto turned = Paint(j);
  EXPECT_TRUE(SamePicture(*turned, *Turned(*DrawJumper(kOpen34), otLeft)));
  EXPECT_EQ(turned->Pixel(8, 23), Px(clYellow));  // left pin, now at the bottom
  EXPECT_EQ(turned->Pixel(8, 10), Px(clYellow));
  EXPECT_EQ(turned->Pixel(8, 17), Px(clGray));

  j->SetOrientation(otUp);
  Paint(j);
  EXPECT_EQ(j->Width(), 34);
  EXPECT_TRUE(SamePicture(*Paint(j), *DrawJumper(kOpen34)));
}

TEST_F(PictogramTest, TwoCrossingsBeforeAPaintCancel) {
  auto* j = Add<TTwoJumper>();
  Paint(j);
  j->SetOrientation(otLeft);
  j->SetOrientation(otRight);  // same pair: still one swap owed
  EXPECT_TRUE(j->SwapPending());
  j->SetOrientation(otUp);
  EXPECT_FALSE(j->SwapPending());
  EXPECT_TRUE(SamePicture(*Paint(j), *DrawJumper(kOpen34)));
  EXPECT_EQ(j->Width(), 34);
}

TEST_F(PictogramTest, NoSwapBeforeTheFirstPaint) {
  auto* j = Add<TTwoJumper>();
  j->SetOrientation(otRight);
  EXPECT_TRUE(j->SwapPending());
  auto first = Paint(j);
  EXPECT_FALSE(j->SwapPending());
  EXPECT_EQ(j->Width(), 34);  // the stored size stands; the picture is drawn for it
  EXPECT_EQ(j->Height(), 18);
  EXPECT_EQ(j->UprightBitmap().Width(), 18);
  EXPECT_EQ(j->UprightBitmap().Height(), 34);
}

TEST(RoundHalfEven, HalvesGoToTheEvenNeighbour) {
  const std::vector<std::pair<double, int>> cases = {{4.5, 4}, {5.5, 6},    {2.5, 2},  {3.4, 3},  {3.6, 4},
                                                     {0.5, 0}, {9.714, 10}, {-0.5, 0}, {-1.5, -2}};
  for (auto [x, want] : cases) EXPECT_EQ(RoundHalfEven(x), want) << x;
}

// H / 4 = 4.5 rounds down to 4, 5.5 up to 6; a 70-pixel base lets H decide.
TEST_F(PictogramTest, PinRadiusRounding) {
  struct Case {
    int W, H;
    TRect Left, Right;
  };
  const std::vector<Case> cases = {
      {34, 18, Rect(8, 6, 14, 12), Rect(20, 6, 26, 12)},   // a div 3 = 3 wins
      {70, 18, Rect(17, 5, 25, 13), Rect(45, 5, 53, 13)},  // r = 4
      {70, 22, Rect(15, 5, 27, 17), Rect(43, 5, 55, 17)},  // r = 6
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.W << "x" << c.H);
    auto* j = Add<TTwoJumper>();
    j->SetBounds(0, 0, c.W, c.H);
    EXPECT_TRUE(SamePicture(*Paint(j), *DrawJumper({c.W, c.H, false, c.Left, c.Right})));
    delete j;
  }
}

TEST_F(PictogramTest, BorderlessJumperShowsNoOutline) {
  auto* j = Add<TTwoJumper>();
  j->SetBorderStyle(bsNone);
  for (bool closed : {false, true}) {
    j->SetClosed(closed);
    JumperPicture pic = closed ? kClosed34 : kOpen34;
    pic.Border = bsNone;
    auto got = Paint(j);
    EXPECT_TRUE(SamePicture(*got, *DrawJumper(pic)));
    for (int y = 0; y < 18; ++y)
      for (int x = 0; x < 34; ++x) ASSERT_NE(got->Pixel(x, y), Px(clBlack)) << x << "," << y;
  }
}

TEST_F(PictogramTest, BackgroundFollowsOnlyARadioPanelParent) {
  TRadioPanel* radio = Add<TRadioPanel>();
  TFancyRadioPanel* fancy = Add<TFancyRadioPanel>();
  TCustomPanel* plain = Add<TCustomPanel>();
  for (TCustomPanel* p : std::initializer_list<TCustomPanel*>{radio, fancy, plain}) {
    p->SetBounds(0, 0, 60, 40);
    p->SetColor(clAqua);
  }
  auto* j = Add<TTwoJumper>(radio);
  JumperPicture pic = kOpen34;
  pic.Back = clAqua;
  EXPECT_TRUE(SamePicture(*Paint(j), *DrawJumper(pic)));
  for (TWinControl* other : std::initializer_list<TWinControl*>{fancy, plain}) {
    j->SetParent(other);
    EXPECT_EQ(Paint(j)->Pixel(0, 0), Px(clBtnFace)) << other->ClassName();
  }
}

TEST_F(PictogramTest, ClickTogglesAFreeJumperAndFiresOnClickOnce) {
  auto* j = Add<TCountingJumper>();
  std::vector<bool> seen;
  j->SetOnClick(TNotifyEvent(nullptr, [&](TObject* Sender) {
    EXPECT_EQ(Sender, j);
    seen.push_back(j->Closed());
  }));
  j->Invalidations = 0;
  j->Click();
  EXPECT_EQ(seen, std::vector<bool>{true});
  EXPECT_EQ(j->Invalidations, 1);
  JumperPicture closed = kClosed34;
  EXPECT_TRUE(SamePicture(*Paint(j), *DrawJumper(closed)));
  j->Click();
  EXPECT_EQ(seen, (std::vector<bool>{true, false}));
}

TEST_F(PictogramTest, ClickOnARadioPanelSelectsAfterTheInversion) {
  auto* panel = Add<TRadioPanel>();
  panel->SetBounds(0, 0, 100, 60);
  auto* a = Add<TTwoJumper>(panel);
  auto* b = Add<TTwoJumper>(panel);
  b->SetClosed(true);
  std::vector<std::string> log;
  a->SetOnClick(TNotifyEvent(nullptr, [&](TObject*) { log.push_back(a->Closed() ? "click(closed)" : "click(open)"); }));
  panel->SetOnRadioChange(TRadioPanelChangeEvent(nullptr, [&](TObject*) { log.push_back("change"); }));

  a->Click();  // radio behaviour off: a free jumper
  EXPECT_EQ(log, std::vector<std::string>{"click(closed)"});
  EXPECT_TRUE(b->Closed());

  log.clear();
  panel->SetRadioEnabled(true);
  a->Click();  // inverted to open, selected closed again, then OnClick
  EXPECT_EQ(log, (std::vector<std::string>{"change", "click(closed)"}));
  EXPECT_TRUE(a->Closed());
  EXPECT_FALSE(b->Closed());

  // A derived panel does not count, even with radio behaviour on.
  auto* fancy = Add<TFancyRadioPanel>();
  fancy->SetRadioEnabled(true);
  fancy->SetOnRadioChange(panel->OnRadioChange());
  a->SetParent(fancy);
  log.clear();
  a->Click();
  EXPECT_FALSE(a->Closed());
  EXPECT_EQ(log, std::vector<std::string>{"click(open)"});
}

// ---------------------------------------------------------------- switch bank

constexpr int kSwitchX[7] = {3, 17, 31, 45, 59, 73, 87};

// The 102 x 61 bank from its worked coordinates, with the text cells marked in Mask.
struct BankPicture {
  std::unique_ptr<TBitmap> Picture, Mask;
};

BankPicture DrawBank(uint32_t FarSide) {
  BankPicture out{NewBitmap(102, 61), NewBitmap(102, 61)};
  TCanvas& c = *out.Picture->Canvas();
  c.Pen()->SetColor(clBlack);
  c.Brush()->SetColor(clBlack);
  c.Rectangle(0, 0, 102, 38);
  c.Brush()->SetColor(clGreen);
  c.FillRect(Rect(0, 38, 102, 61));
  c.Brush()->SetColor(clGray);
  for (int x : kSwitchX) c.Rectangle(x, 13, x + 12, 35);
  c.Brush()->SetColor(clWhite);
  for (int i = 0; i < 7; ++i) {
    const int x = kSwitchX[i];
    if (FarSide & (1u << (i + 3)))
      c.Rectangle(x, 26, x + 12, 35);
    else
      c.Rectangle(x, 13, x + 12, 22);
  }

  TCanvas& m = *out.Mask->Canvas();
  m.Brush()->SetColor(clBlack);
  m.FillRect(Rect(0, 0, 102, 61));
  m.Font()->SetSize(8);
  m.Brush()->SetColor(clWhite);
  const int cell = m.TextHeight("A");
  m.FillRect(Rect(0, 0, m.TextWidth("ON"), cell));
  const int t = m.TextWidth("A");
  for (int i = 0; i < 7; ++i) {
    const int lx = kSwitchX[i] + 6 - t / 2;
    m.FillRect(Rect(lx, 38, lx + t, 38 + cell));
    m.FillRect(Rect(lx, 48, lx + m.TextWidth(std::to_string(i + 3)), 48 + cell));
  }
  return out;
}

// Some white glyph pixels inside every masked cell, none outside the control.
::testing::AssertionResult TextInEveryCell(const TBitmap& Got, const TBitmap& Mask) {
  int white = 0, masked = 0;
  for (int y = 0; y < Got.Height(); ++y)
    for (int x = 0; x < Got.Width(); ++x)
      if (Mask.Pixel(x, y) & 0xFFFFFF) {
        ++masked;
        white += (Got.Pixel(x, y) & 0xFFFFFF) == 0xFFFFFF;
      }
  // "ON", seven "A" and seven digits: each glyph leaves at least a few pixels.
  if (white < 15 * 4) return ::testing::AssertionFailure() << white << " white pixels in " << masked << " masked";
  return ::testing::AssertionSuccess();
}

// Left edges and width of the switches for 7 and for 10 switches in 102 pixels.
constexpr int kSwitchX10[10] = {1, 10, 19, 28, 37, 46, 55, 64, 73, 82};

// Knob side of each switch, leftmost first, read from the upright picture: 'o' at the ON side.
std::string KnobSides(const TBaseAddress& Bank) {
  const bool ten = Bank.NumSwitches() == 10;
  EXPECT_TRUE(ten || Bank.NumSwitches() == 7);
  const TBitmap& up = Bank.UprightBitmap();
  std::string s;
  for (int i = 0; i < Bank.NumSwitches(); ++i) {
    const int x = ten ? kSwitchX10[i] + 4 : kSwitchX[i] + 6;
    const bool on = (up.Pixel(x, 17) & 0xFFFFFF) == Px(clWhite), far = (up.Pixel(x, 30) & 0xFFFFFF) == Px(clWhite);
    EXPECT_NE(on, far) << "switch " << i;
    s += on ? 'o' : '-';
  }
  return s;
}

TEST_F(PictogramTest, BankStartsAtAddressZeroWithEveryKnobOn) {
  auto* bank = Add<TBaseAddress>();
  EXPECT_STREQ(bank->ClassName(), "TBaseAddress");
  EXPECT_EQ(bank->Width(), 102);
  EXPECT_EQ(bank->Height(), 61);
  EXPECT_EQ(bank->Orientation(), otUp);
  EXPECT_EQ(bank->NumSwitches(), 7);
  EXPECT_EQ(bank->BaseAddressStr(), "0");
  EXPECT_EQ(bank->AddressBits(), 0);
  EXPECT_EQ(bank->SwitchColor(), clWhite);
  EXPECT_FALSE(bank->OnIsOne());
  EXPECT_FALSE(bank->LeftToRight());
  EXPECT_TRUE(bank->ControlStyle() & csReplicatable);
  BankPicture pic = DrawBank(0);
  EXPECT_TRUE(SamePicture(*Paint(bank), *pic.Picture, pic.Mask.get()));
  EXPECT_EQ(KnobSides(*bank), "ooooooo");
}

TEST_F(PictogramTest, BankMatchesTheWorkedExampleInEveryOrientation) {
  BankPicture pic = DrawBank(0x200);
  for (TOrientationType o : {otUp, otDown, otLeft, otRight}) {
    SCOPED_TRACE(testing::Message() << "orientation " << int(o));
    auto* bank = Add<TBaseAddress>();
    if (IsSideways(o)) bank->SetBounds(5, 7, 61, 102);
    bank->SetOrientation(o);
    bank->SetBaseAddressStr("200");
    auto got = Paint(bank);
    auto mask = Turned(*pic.Mask, o);
    EXPECT_TRUE(SamePicture(*got, *Turned(*pic.Picture, o), mask.get()));
    EXPECT_TRUE(TextInEveryCell(*got, *mask));
    EXPECT_EQ(KnobSides(*bank), "oooooo-");
    delete bank;
  }
}

TEST_F(PictogramTest, BankUpsideDownPutsOnAtTheBottomRight) {
  auto* bank = Add<TBaseAddress>();
  bank->SetOrientation(otDown);
  auto got = Paint(bank);
  // "ON" lies in the black body's corner, where nothing else is white.
  int whiteBottomRight = 0, whiteBottomLeft = 0;
  for (int y = 0; y < 13; ++y)
    for (int x = 0; x < 20; ++x) {
      whiteBottomRight += got->Pixel(101 - x, 60 - y) == Px(clWhite);
      whiteBottomLeft += got->Pixel(x, 60 - y) == Px(clWhite);
    }
  EXPECT_GT(whiteBottomRight, 4);
  EXPECT_EQ(whiteBottomLeft, 0);
  EXPECT_EQ(got->Pixel(101, 60), Px(clBlack));
  EXPECT_EQ(got->Pixel(0, 0), Px(clGreen));  // the label strip is now at the top
}

// The text itself, drawn in the same font at the worked positions: "ON" at
// the top left, then A3 to A9 from left to right under their switches.
TEST_F(PictogramTest, BankTextSitsAtTheWorkedPositions) {
  auto* bank = Add<TBaseAddress>();
  bank->SetBaseAddressStr("200");
  BankPicture pic = DrawBank(0x200);
  TCanvas& c = *pic.Picture->Canvas();
  c.Font()->SetSize(8);
  c.Font()->SetColor(clWhite);
  c.Brush()->SetStyle(bsClear);
  c.TextOut(0, 0, "ON");
  const int t = c.TextWidth("A");
  for (int i = 0; i < 7; ++i) {
    c.TextOut(kSwitchX[i] + 6 - t / 2, 38, "A");
    c.TextOut(kSwitchX[i] + 6 - t / 2, 48, std::to_string(i + 3));
  }
  EXPECT_TRUE(SamePicture(*Paint(bank), *pic.Picture));
}

TEST_F(PictogramTest, ShownBankTurnedLeftBecomes61By102) {
  auto* bank = Add<TBaseAddress>();
  bank->SetBaseAddressStr("200");
  Paint(bank);
  bank->SetOrientation(otLeft);
  Paint(bank);
  EXPECT_EQ(bank->Width(), 61);
  EXPECT_EQ(bank->Height(), 102);
  BankPicture pic = DrawBank(0x200);
  auto mask = Turned(*pic.Mask, otLeft);
  EXPECT_TRUE(SamePicture(*Paint(bank), *Turned(*pic.Picture, otLeft), mask.get()));
}

// Each row writes a text after the previous rows and reads the result.
TEST_F(PictogramTest, BankAddressWrites) {
  auto* bank = Add<TCountingBank>();
  struct Row {
    const char* Write;
    const char* Reads;
    bool Repaints;
    const char* Knobs;  // leftmost A3 to rightmost A9; 'o' at the ON side
  };
  const std::vector<Row> rows = {
      {"200", "200", true, "oooooo-"},       {"2a0", "2A0", true, "oo-o-o-"},  {"0x300", "300", true, "ooooo--"},
      {"200", "200", true, "oooooo-"},       {"207", "200", false, "oooooo-"},  // masked value unchanged
      {"", "200", false, "oooooo-"},         {"zz", "200", false, "oooooo-"},  {"3FF", "3F8", true, "-------"},
      {"000000200", "200", true, "oooooo-"},  // leading zeros still fit 32 bits
      {"FFFFFFFF", "3F8", true, "-------"},   // negative as read; the mask keeps the switch bits
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.Write);
    bank->Invalidations = 0;
    bank->SetBaseAddressStr(r.Write);
    EXPECT_EQ(bank->BaseAddressStr(), r.Reads);
    EXPECT_EQ(bank->Invalidations, r.Repaints ? 1 : 0);
    Paint(bank);
    EXPECT_EQ(KnobSides(*bank), r.Knobs);
  }
}

TEST_F(PictogramTest, BankDigitsBeyond32BitsAreAConversionError) {
  auto* bank = Add<TBaseAddress>();
  bank->SetBaseAddressStr("280");
  try {
    bank->SetBaseAddressStr("1-2345-6789");
    FAIL() << "no error";
  } catch (const EConvertError& e) {
    EXPECT_EQ(e.Message(), "'$123456789' is not a valid integer value");
  }
  EXPECT_EQ(bank->BaseAddressStr(), "280");
  EXPECT_EQ(bank->AddressBits(), 0x280);
}

TEST_F(PictogramTest, BankOnIsOneAndLeftToRight) {
  auto* bank = Add<TBaseAddress>();
  bank->SetBaseAddressStr("200");
  bank->SetOnIsOne(true);
  Paint(bank);
  EXPECT_EQ(KnobSides(*bank), "------o");
  bank->SetOnIsOne(false);
  bank->SetLeftToRight(true);  // the leftmost switch shows bit 9
  Paint(bank);
  EXPECT_EQ(KnobSides(*bank), "-oooooo");
  bank->SetBaseAddressStr("8");  // bit 3, the rightmost switch now
  Paint(bank);
  EXPECT_EQ(KnobSides(*bank), "oooooo-");
}

// The labels name the bit each switch shows, so turning LeftToRight on
// mirrors the row of labels.
TEST_F(PictogramTest, BankLabelsFollowTheBitsLeftToRight) {
  auto* normal = Add<TBaseAddress>();
  auto* mirrored = Add<TBaseAddress>();
  mirrored->SetLeftToRight(true);
  Paint(normal);
  Paint(mirrored);
  const TBitmap &a = normal->UprightBitmap(), &b = mirrored->UprightBitmap();
  // The digit cells of switch i and switch 6 - i hold the same glyphs.
  for (int i = 0; i < 7; ++i)
    for (int y = 48; y < 61; ++y)
      for (int dx = 0; dx < 12; ++dx)
        ASSERT_EQ(a.Pixel(kSwitchX[i] + dx, y), b.Pixel(kSwitchX[6 - i] + dx, y)) << i << " " << dx << "," << y;
}

TEST_F(PictogramTest, BankWritersRepaintOnlyOnChange) {
  auto* bank = Add<TCountingBank>();
  const std::vector<std::function<void()>> same = {
      [&] { bank->SetSwitchColor(clWhite); }, [&] { bank->SetOnIsOne(false); }, [&] { bank->SetLeftToRight(false); },
      [&] { bank->SetNumSwitches(7); }, [&] { bank->SetOrientation(otUp); }};
  bank->Invalidations = 0;
  for (auto& write : same) write();
  EXPECT_EQ(bank->Invalidations, 0);
  bank->SetSwitchColor(clRed);
  bank->SetOnIsOne(true);
  bank->SetLeftToRight(true);
  bank->SetNumSwitches(8);
  bank->SetOrientation(otDown);
  EXPECT_EQ(bank->Invalidations, 5);
  Paint(bank);
  // Eight switches from x = 2, 11 wide; with OnIsOne a 0 bit puts the knob at the far side.
  EXPECT_EQ(bank->UprightBitmap().Pixel(8, 30) & 0xFFFFFF, Px(clRed));
}

TEST_F(PictogramTest, BankSwitchCountAndMask) {
  auto* bank = Add<TBaseAddress>();
  EXPECT_EQ(bank->SwitchMask(), 0x3F8);
  bank->SetNumSwitches(10);
  EXPECT_EQ(bank->SwitchMask(), 0x3FF);
  bank->SetBaseAddressStr("3FF");
  EXPECT_EQ(bank->BaseAddressStr(), "3FF");
  Paint(bank);
  EXPECT_EQ(KnobSides(*bank), "----------");
  bank->SetNumSwitches(7);  // no re-masking
  EXPECT_EQ(bank->BaseAddressStr(), "3FF");
  EXPECT_EQ(bank->AddressBits(), 0x3FF);

  // Out of range counts are brought to 1 and 10; both paint.
  for (auto [write, reads] : std::vector<std::pair<int, int>>{{0, 1}, {11, 10}, {255, 10}, {-3, 1}}) {
    bank->SetNumSwitches(write);
    EXPECT_EQ(bank->NumSwitches(), reads) << write;
    Paint(bank);
    EXPECT_EQ(bank->UprightBitmap().Width(), 102);
  }
  bank->SetNumSwitches(1);
  EXPECT_EQ(bank->SwitchMask(), 0x200);
}

// The label font is set by the paint itself, so the second paint measures
// the same font height as the first and draws the same picture.
TEST_F(PictogramTest, BankRepaintsIdentically) {
  auto* bank = Add<TBaseAddress>();
  bank->SetBaseAddressStr("2A0");
  auto first = Paint(bank);
  auto second = Paint(bank);
  EXPECT_TRUE(SamePicture(*second, *first));
}

}  // namespace
