// The supporter on a host window written for these tests: the title line,
// the help, support and installed-cards windows, and how a stopped run leaves
// its buttons. What its timer does, and when, is in the core suite
// (tests/core/test_supportertimers.cpp), on a clock the tests advance.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "BDXWDM.h"
#include "BoardHighlight.h"
#include "BoardImage.h"
#include "CalibView.h"
#include "InputSim.h"
#include "LayoutReader.h"
#include "SetupCtrls.h"
#include "SetupSupporter.h"
#include "SystemSeams.h"

namespace {

// Stands in for the driver library's count.
class TTestSupporter : public TSetupSupporter {
 public:
  using TSetupSupporter::TSetupSupporter;
  // The answer CardCount gives. Tests set it before BuildWindows, including to -1 to stand for a
  // failed or senseless count.
  int32_t Cards = 0;
  // Counts how often the supporter asks for the number of cards, so that tests can tell one query
  // from none or from a repeated one.
  int CountCalls = 0;

 protected:
  int32_t CardCount() override {
    ++CountCalls;
    return Cards;
  }
};

// A board of a class derived from the board image, recording the tours it is sent.
class TRecordingBoard : public TBoardImage {
  VCL_CLASS(TRecordingBoard)
 public:
  using TBoardImage::TBoardImage;
  // The message is counted first and then handed on, so the inherited handling still runs. Without
  // that call BaseA would never be clicked and the tour test could only show that the message
  // arrived.
  void WndProc(TMessage& M) override {
    if (M.Msg == WM_STARTTOUR) ++Tours;
    TBoardImage::WndProc(M);
  }
  int Tours = 0;
};

// The main window of a host: a File and a Help menu, a panel first (no
// board), then two boards, the first of which starts the tour at BaseA.
class THostForm : public TForm {
 public:
  // The order of creation matters here: the panel comes before the boards, so a search for the
  // first board has to pass over a control that is none, and Board comes before Other, so only
  // Board should get the tour. The components are owned by the form and go with it.
  explicit THostForm(const std::string& FileCaption = "&File") : TForm(Application) {
    SetCaption("Host");
    SetBounds(10, 20, 760, 560);
    MainMenu = new TMainMenu(this);
    File = new TMenuItem(this);
    File->SetCaption(FileCaption);
    MainMenu->Items()->Add(File);
    // One item already in the File menu lets a test see where the supporter inserts its own: at
    // index 0, which pushes Exit to index 1.
    Exit = new TMenuItem(this);
    Exit->SetCaption("&Exit");
    File->Add(Exit);
    SetMenu(MainMenu);
    auto* panel = new TPanel(this);
    panel->SetParent(this);
    Board = new TRecordingBoard(this);
    Board->SetParent(this);
    Other = new TRecordingBoard(this);
    Other->SetParent(this);
    BaseA = new TBoardHighlight(this);
    BaseA->SetName("BaseA");
    BaseA->SetCreatePopup(false);
    BaseA->SetParent(Board);
    // A second witness for the tour. Tours shows that the message came to the board, and this
    // count shows that the board acted on it by clicking its first highlight.
    BaseA->SetOnClick(TNotifyEvent(this, [this](TObject*) { ++BaseAClicks; }));
    Board->SetFirst(BaseA);
    Sup = new TTestSupporter(this);
    Sup->SetCompanyName("ORVAN");
    Sup->SetCardNameA("QSX-44");
    Sup->SetCallHow("weekdays from 8 to 5 at (555) 010-4744");
    // Switched on because kProductHelp contains the Note paragraph, which the help document has
    // only with MultiPort set.
    Sup->SetMultiPort(true);
  }
  TMainMenu* MainMenu;
  TMenuItem* File;
  TMenuItem* Exit;
  TRecordingBoard* Board;
  TRecordingBoard* Other;
  TBoardHighlight* BaseA;
  TTestSupporter* Sup;
  int BaseAClicks = 0;
};

// One message box as the application was asked to show it, kept so that a test can check what
// appeared or that nothing did.
struct TBox {
  std::string Text, Caption;
  uint32_t Flags;
};

// Runs each test with message boxes answered by code, so none can block the run, and owns at most
// one host window at a time.
class Supporter : public ::testing::Test {
 protected:
  void SetUp() override {
    // The box is stored before OnBox is called, so the reference passed to it is the current box.
    // With no OnBox set the answer is IDCANCEL.
    Application->SetMessageBoxResponder([this](const std::string& T, const std::string& C, uint32_t F) {
      Boxes.push_back({T, C, F});
      if (OnBox) return OnBox(Boxes.back());
      return IDCANCEL;
    });
  }
  void TearDown() override {
    // Deleting is harmless when a test made no host or set Host back to null. The responder
    // captures this fixture, so it must be removed before the fixture goes away.
    delete Host;
    Application->SetMainForm(nullptr);
    Application->SetMessageBoxResponder(nullptr);
  }
  // Replaces the host of an earlier call, together with its supporter and the windows it owns.
  // Pointers taken from the previous host, such as a title label or a help form, are dead after
  // this call and must be fetched again.
  THostForm* MakeHost(const std::string& FileCaption = "&File") {
    delete Host;
    Host = new THostForm(FileCaption);
    Application->SetMainForm(Host);
    return Host;
  }
  TTestSupporter* Sup() const { return Host->Sup; }

  THostForm* Host = nullptr;
  std::vector<TBox> Boxes;
  std::function<int(const TBox&)> OnBox;
};

// The help document of the product, as it must read byte for byte.
const std::string kProductHelp =
    "{\\rtf1\\ansi\\ansicpg1252\\deff0\\deflang1033{\\fonttbl{\\f0\\fswiss\\fprq2\\fcharset0 Verdana;}}"
    "{\\colortbl\\red64\\green64\\blue64;\\red255\\green255\\blue64;\\red64\\green64\\blue255;\\red255\\green64"
    "\\blue64;}\\viewkind4\\uc1\\pard\\f0\\fs32\\cf0\r\n"
    "{\\b ORVAN QSX-44 Series Settings Program}\\par\\par\\fs24\r\n"
    "This program will help you configure the option jumpers and settings associated with this product. You "
    "should have the product in-hand when first using this program.\\par\\par\r\n"
    "{\\cf1\\fs24\\b Yellow circles} provide information on configuring jumpers and switches.\\par\\par\r\n"
    "{\\cf2\\fs24\\b Blue circles} are informational only. They provide information on standard and optional "
    "features of the product family.\\par\\par\r\n"
    "{\\cf3\\fs24\\b Red circles} handle calibration and types of configuration that require actually controlling "
    "the hardware device. Run this settings program again once the card is installed. Repeat the {\\cf1 setup "
    "circles} (using the same settings) to configure this program, then perform the {\\cf3 calibration "
    "circles}.\\par\\par\r\n"
    "Mouse over the highlight circles to see configuration or information popups for {\\cf1 setup}, {\\cf2 "
    "features}, and {\\cf3 calibration}. Click a highlight circle to make its popup remain on-screen. You can have "
    "all or as many of these popups onscreen at the same time as you desire.\\par\\par\r\n"
    "{\\fs32\\b Note:} Make sure to set the jumpers for each option group \\emdash  the configuration options for "
    "each port are handled identically; this program only shows the setup once, but you need to perform this setup "
    "for each group of options on your device.\\par\\par\r\n"
    "}";

// Replaces the first occurrence only. If From is missing, the test is marked as failed and S comes
// back unchanged, so an expected text that silently lost its replacement can't go unnoticed.
std::string Replaced(std::string S, const std::string& From, const std::string& To) {
  const size_t at = S.find(From);
  EXPECT_NE(at, std::string::npos) << From;
  if (at != std::string::npos) S.replace(at, From.size(), To);
  return S;
}

// Cuts from the Note heading up to, but not including, the last character, which is the brace
// closing the whole document. With a size of 100 and a start at 60 the length is 39, covering
// positions 60 to 98. The paragraph's own closing marks and line end are part of the result, so
// replacing it leaves no stray blank paragraph.
std::string NoteParagraph() {
  const size_t from = kProductHelp.find("{\\fs32\\b Note:}");
  return kProductHelp.substr(from, kProductHelp.size() - 1 - from);
}

}  // namespace

TEST_F(Supporter, StartsWithItsInitialValuesAndALayoutKeepsChangeButtonsUnlessItSaysOtherwise) {
  // Made without an owner and without BuildWindows, so the window pointers below must still be
  // null and no help is pending.
  TSetupSupporter s(nullptr);
  EXPECT_EQ(s.CompanyName(), "");
  EXPECT_EQ(s.CardNameA(), "");
  EXPECT_EQ(s.CardNameB(), "");
  EXPECT_FALSE(s.UseCardNameB());
  EXPECT_EQ(s.CallHow(), "");
  EXPECT_FALSE(s.MultiPort());
  EXPECT_EQ(s.Channels(), 8);
  EXPECT_TRUE(s.ChangeButtons());
  EXPECT_TRUE(s.bSeries());
  EXPECT_FALSE(s.OnBeginCalib().Assigned());
  EXPECT_FALSE(s.OnGetCardString().Assigned());
  EXPECT_FALSE(s.OnGetCalibString().Assigned());
  EXPECT_FALSE(s.OnStopButtonClick().Assigned());
  EXPECT_FALSE(s.OnStartButtonClick().Assigned());
  EXPECT_EQ(s.HeaderLabel(), nullptr);
  EXPECT_EQ(s.HelpForm(), nullptr);
  EXPECT_EQ(s.TechForm(), nullptr);
  EXPECT_EQ(s.PCIForm(), nullptr);
  EXPECT_FALSE(s.ShowHelpPending());
  EXPECT_FALSE(s.Calibrating());
  EXPECT_TRUE(s.CalibControls().empty());

  // Makes the class names known before the layouts are read, since the reader has to create a
  // TSetupSupporter from its name in the text.
  RegisterSetupCtrls();
  // The same layout is read twice, once with no ChangeButtons line and once with it stored as
  // False. The first must keep the initial value True, which shows that reading a layout doesn't
  // reset a property it leaves out.
  for (const auto& [stored, expected] : {std::pair{"", true}, {"ChangeButtons = False\n", false}}) {
    TForm form(nullptr);
    ReadLayout(&form, std::string("object F: TForm\n object S: TSetupSupporter\n  Channels = 4\n") + stored +
                          "  CardNameB = 'B'\n  UseCardNameB = True\n  Left = 16\n  Top = 40\n end\nend\n");
    auto* read = dynamic_cast<TSetupSupporter*>(form.FindComponent("S"));
    ASSERT_NE(read, nullptr);
    EXPECT_EQ(read->ChangeButtons(), expected) << stored;
    EXPECT_EQ(read->Channels(), 4);
    // CardName picks between the two names: with UseCardNameB stored as True it gives CardNameB.
    EXPECT_EQ(read->CardName(), "B");
  }
}

TEST_F(Supporter, TitleLineVariants) {
  // Bound says whether the card event is set. Unbound, the title never speaks of missing cards.
  // Bound, one nonempty answer is enough for the normal title, while two empty answers count as no
  // card. UseB with an empty CardB leaves the name empty and the leading space in place, with no
  // return to CardNameA. Without Series, the not-found title loses the word Card as well.
  struct Case {
    bool Series, UseB, Bound;
    std::string CardB;
    std::vector<std::string> Cards;  // what the host gives per card; the count is its size
    std::string Title;
  } cases[] = {
      {true, false, false, "", {}, "QSX-44 Series Settings Program"},
      {false, false, false, "", {}, "QSX-44 Settings Program"},
      {true, true, false, "QSX-88", {}, "QSX-88 Series Settings Program"},
      {true, true, false, "", {}, " Series Settings Program"},
      {true, false, true, "", {"card"}, "QSX-44 Series Settings Program"},
      {true, false, true, "", {"", ""}, "No QSX-44 Series Card Found"},
      {false, false, true, "", {}, "No QSX-44 Found"},
  };
  for (const Case& c : cases) {
    MakeHost();
    Sup()->SetbSeries(c.Series);
    Sup()->SetUseCardNameB(c.UseB);
    Sup()->SetCardNameB(c.CardB);
    Sup()->Cards = static_cast<int32_t>(c.Cards.size());
    // The checked access throws when asked for an index beyond the list, so a query past the card
    // count would fail the test instead of reading nonsense.
    if (c.Bound) Sup()->SetOnGetCardString(TPCIEvent(Host, [&](TObject*, int32_t I) { return c.Cards.at(I); }));
    Sup()->BuildWindows();
    TLabel* title = Sup()->HeaderLabel();
    ASSERT_NE(title, nullptr);
    EXPECT_EQ(title->Caption(), c.Title);
  }
  // Across the top of the main window, in large bold black Arial, centred.
  TLabel* title = Sup()->HeaderLabel();
  EXPECT_EQ(title->Owner(), Host);
  EXPECT_EQ(title->Parent(), Host);
  EXPECT_EQ(title->Name(), "HeaderLabel");
  EXPECT_EQ(title->Align(), alTop);
  EXPECT_EQ(title->Alignment(), taCenter);
  EXPECT_EQ(title->Top(), 0);
  EXPECT_EQ(title->Width(), Host->ClientWidth());
  EXPECT_EQ(title->Font()->Name(), "Arial");
  EXPECT_EQ(title->Font()->Size(), 18);
  EXPECT_TRUE(title->Font()->Style().Bold);
  EXPECT_EQ(title->Font()->Color(), clBlack);
}

TEST_F(Supporter, HelpDocumentByteForByte) {
  // The paragraph added when the card event is bound. It names the card just as the menu item
  // does, so both texts must change together.
  const std::string cardList =
      "To see a list of QSX-44 cards installed, click \"Display QSX-44 Cards Installed\" under the File "
      "menu.\\par\\par\r\n";
  struct Case {
    const char* Name;
    std::function<void(TSetupSupporter&)> Set;
    std::string Document;
  } cases[] = {
      {"product", [](TSetupSupporter&) {}, kProductHelp},
      {"no MultiPort", [](TSetupSupporter& s) { s.SetMultiPort(false); }, Replaced(kProductHelp, NoteParagraph(), "")},
      {"no bSeries", [](TSetupSupporter& s) { s.SetbSeries(false); },
       Replaced(kProductHelp, "QSX-44 Series Settings", "QSX-44 Settings")},
      {"UseCardNameB",
       [](TSetupSupporter& s) {
         s.SetCardNameB("QSX-88");
         s.SetUseCardNameB(true);
       },
       Replaced(kProductHelp, "QSX-44 Series", "QSX-88 Series")},
      {"card list bound",
       [](TSetupSupporter& s) { s.SetOnGetCardString(TPCIEvent(&s, [](TObject*, int32_t) { return "x"; })); },
       kProductHelp.substr(0, kProductHelp.size() - 1) + cardList + "}"},
      {"card list without MultiPort",
       [](TSetupSupporter& s) {
         s.SetMultiPort(false);
         s.SetOnGetCardString(TPCIEvent(&s, [](TObject*, int32_t) { return "x"; }));
       },
       Replaced(kProductHelp, NoteParagraph(), cardList)},
  };
  // Each case starts from a new host with the default settings, changes only what its Set does,
  // and compares the raw document before any window exists. The bound case drops the final brace
  // of the product text, adds the card paragraph and closes the group again, so the paragraph must
  // lie inside the outer group.
  for (const Case& c : cases) {
    MakeHost();
    c.Set(*Sup());
    EXPECT_EQ(Sup()->HelpDocument(), c.Document) << c.Name;
    // What the help window shows is that document, read.
    Sup()->BuildWindows();
    // Compares plain text after parsing, so this checks that the right document was loaded. Sizes
    // and colours are checked in the next test.
    EXPECT_EQ(Sup()->HelpForm()->HelpRich->Document().Text(), ReadRichText(c.Document).Text()) << c.Name;
  }
}

TEST_F(Supporter, TheRichEditShowsTheDocumentsRunsSizesAndColours) {
  MakeHost();
  Sup()->BuildWindows();
  TRichEdit* rich = Sup()->HelpForm()->HelpRich;
  const TRichDocument& d = rich->Document();
  ASSERT_GE(d.Paragraphs.size(), 12u);
  const TRichRun& title = d.Paragraphs[0].Runs.at(0);
  EXPECT_EQ(title.Text, "ORVAN QSX-44 Series Settings Program");
  // Sizes are in half-points as in RTF itself, so 32 is 16 pt and 24 is 12 pt.
  EXPECT_EQ(title.Size, 32);
  EXPECT_TRUE(title.Bold);
  EXPECT_EQ(title.FontName, "Verdana");
  EXPECT_EQ(title.Color, 0x404040);
  EXPECT_EQ(d.Paragraphs[2].Runs.at(0).Size, 24);
  EXPECT_FALSE(d.Paragraphs[2].Runs.at(0).Bold);
  // A result of 0 from rfind with start position 0 means that the text begins with the given
  // words. The same form is used for the shown lines below.
  EXPECT_EQ(d.Paragraphs[12].Text().rfind("Note: Make sure", 0), 0u) << d.Paragraphs[12].Text();

  // On screen: Verdana's stand-in at 16 pt (21 px) and 12 pt (16 px), the
  // circle names in yellow, blue and red, all on the light grey ground.
  const std::vector<std::string> shown = sim::ShownRichText(rich);
  ASSERT_GE(shown.size(), 13u);
  // Each run is printed as font, pixel size, an optional b for bold, and the colour in red, green,
  // blue order. At 96 pixels per inch 16 pt gives 16 * 96 / 72 = 21.3, shown as 21, and 12 pt
  // gives 16.
  EXPECT_EQ(shown[0], "[DejaVu Sans 21px b #404040]ORVAN QSX-44 Series Settings Program");
  EXPECT_EQ(shown[4].rfind("[DejaVu Sans 16px b #FFFF40]Yellow circles[DejaVu Sans 16px #404040] provide", 0), 0u)
      << shown[4];
  EXPECT_EQ(shown[6].rfind("[DejaVu Sans 16px b #4040FF]Blue circles", 0), 0u) << shown[6];
  EXPECT_EQ(shown[8].rfind("[DejaVu Sans 16px b #FF4040]Red circles", 0), 0u) << shown[8];
  EXPECT_NE(shown[10].find("[DejaVu Sans 16px #FFFF40]setup[DejaVu Sans 16px #404040], [DejaVu Sans 16px "
                           "#4040FF]features[DejaVu Sans 16px #404040], and [DejaVu Sans 16px #FF4040]calibration"),
            std::string::npos)
      << shown[10];
  EXPECT_EQ(shown[12].rfind("[DejaVu Sans 21px b #404040]Note:[DejaVu Sans 16px #404040] Make sure", 0), 0u)
      << shown[12];
  EXPECT_EQ(rich->Color(), static_cast<TColor>(0xDDDDDD));
  // Left of the text, within the document's margin.
  EXPECT_EQ(sim::ShownColorAt(rich, 2, rich->Height() / 2), static_cast<TColor>(0xDDDDDD));
  EXPECT_TRUE(rich->ReadOnly());
  EXPECT_EQ(rich->ScrollBars(), ssVertical);
}

TEST_F(Supporter, HelpWindowFitsItsChildrenAndGrowsWithTheScreen) {
  // The window's client size for one screen height, with the button's left edge and the space
  // between its lower edge and the bottom of the client area.
  struct Size {
    int Height, W, H, ButtonLeft, ButtonBottom;
  };
  std::vector<Size> sizes;
  for (int height : {300, 450, 768, 900}) {
    // Lives for one round of the loop, so each host and its windows are built against their own
    // screen height.
    TSystemSeams seams(height);
    MakeHost();
    Sup()->BuildWindows();
    THelpForm* help = Sup()->HelpForm();
    TButton* start = help->StartButton;
    sizes.push_back({height, help->ClientWidth(), help->ClientHeight(), start->Left(),
                     help->ClientHeight() - start->Top() - start->Height()});
    EXPECT_EQ(help->HelpRich->Width(), help->ClientWidth()) << height;
    EXPECT_EQ(help->HelpLabel->Width(), help->ClientWidth()) << height;
    EXPECT_EQ(help->HelpLabel->Top(), 0);
    if (height == 450) {
      // Fitted: the text box's width, and below the button the margin above
      // the text box (the caption is no margin) plus 8.
      const int margin = help->HelpRich->Top() - help->HelpLabel->Height();
      EXPECT_GE(margin, 0);
      EXPECT_EQ(help->ClientWidth(), 305);
      EXPECT_EQ(help->ClientHeight(), 130 + margin + 8);
    }
  }
  const Size& fitted = sizes[1];
  // A screen of 300 lies below the layout's 450, and the factor stays at 1 instead of shrinking
  // the window to two thirds.
  EXPECT_EQ(sizes[0].W, fitted.W);  // no smaller than the layout
  EXPECT_EQ(sizes[0].H, fitted.H);
  // 305 * 768 / 450 is 520.5, which rounds to 521. Cutting off the fraction would give 520, so
  // this value also pins the rounding.
  EXPECT_EQ(sizes[2].W, 521);
  EXPECT_EQ(sizes[2].H, static_cast<int>(std::nearbyint(fitted.H * 768 / 450.0)));
  EXPECT_EQ(sizes[3].W, 2 * fitted.W);
  EXPECT_EQ(sizes[3].H, 2 * fitted.H);
  // The button stays centred, its distance from the bottom kept.
  for (const Size& s : sizes) {
    // The button keeps its width of 173 at any scale. Integer division gives 66 for a width of
    // 305, 174 for 521 and 218 for 610.
    EXPECT_EQ(s.ButtonLeft, (s.W - 173) / 2) << s.Height;
    EXPECT_EQ(s.ButtonBottom, fitted.ButtonBottom) << s.Height;
  }
}

TEST_F(Supporter, WindowsAreStayOnTopToolWindowsOfTheMainWindowAndTheSupportWindowIsNotScaled) {
  // At this height the help window would be doubled, so the plain sizes expected of the support
  // window further down prove that it is left out of the scaling.
  TSystemSeams seams(900);
  MakeHost();
  Host->Show();
  // An empty answer is enough here: binding the event is what brings the installed-cards window
  // into being, and the loop needs all three windows.
  Sup()->SetOnGetCardString(TPCIEvent(Host, [](TObject*, int32_t) { return ""; }));
  Sup()->BuildWindows();
  // The list type is spelled out because the three pointers have different classes and would not
  // agree on one by deduction.
  for (TCustomForm* f : std::initializer_list<TCustomForm*>{Sup()->HelpForm(), Sup()->TechForm(), Sup()->PCIForm()}) {
    ASSERT_NE(f, nullptr);
    f->Show();
    sim::Process(20);
    EXPECT_EQ(f->Owner(), Host) << f->Name();
    EXPECT_EQ(f->FormStyle(), fsStayOnTop) << f->Name();
    EXPECT_TRUE(sim::IsToolWindow(f)) << f->Name();
    EXPECT_TRUE(sim::KeptAbove(f, Host)) << f->Name();
  }
  THelpForm* help = Sup()->HelpForm();
  EXPECT_EQ(help->Caption(), "Instructions for Settings utility");
  EXPECT_EQ(help->CloseButton, nullptr);
  EXPECT_TRUE(help->StartButton->Default());
  EXPECT_TRUE(help->StartButton->Cancel());
  EXPECT_EQ(help->StartButton->Caption(), "Start");
  // First in the tab order: the focus is on it when the window shows.
  help->Show();
  // Focus arrives through the window system's events, so they have to be handled before it is
  // checked.
  sim::Process(20);
  EXPECT_TRUE(sim::HasFocus(help->StartButton));
  EXPECT_EQ(help->HelpLabel->Caption(), "How to use this program");
  EXPECT_EQ(help->HelpLabel->Font()->Name(), "Verdana");
  EXPECT_EQ(help->HelpLabel->Font()->Size(), 12);
  EXPECT_TRUE(help->HelpLabel->Font()->Style().Bold);

  TTechForm* tech = Sup()->TechForm();
  EXPECT_EQ(tech->Caption(), "Technical Support");
  EXPECT_EQ(tech->TechMemo->BoundsRect(), Bounds(8, 8, 305, 89));
  EXPECT_TRUE(tech->TechMemo->ReadOnly());
  EXPECT_EQ(tech->TechMemo->ScrollBars(), ssVertical);
  EXPECT_EQ(tech->TechMemo->Text(),
            "There are several ways to get technical support. First and fastest is to skim the relevant sections of "
            "the manual. However, some questions require personal assistance, and ORVAN stands ready to provide that "
            "help. You can call us weekdays from 8 to 5 at (555) 010-4744 for any of your product questions.\r\n\r\n"
            "In order to provide the best and fastest support possible, we ask that you be at your computer when you "
            "call, and have the ORVAN product manual and Kelvrum CD at hand.");
  // Fitted once with the memo's margin all round, the button centred, at a
  // screen twice the layout's height.
  EXPECT_EQ(tech->ClientWidth(), 321);
  EXPECT_EQ(tech->ClientHeight(), 138);
  EXPECT_EQ(tech->CloseButton->BoundsRect(), Bounds(124, 105, 73, 25));
  EXPECT_TRUE(tech->CloseButton->Cancel());
  EXPECT_EQ(tech->CloseButton->Caption(), "Close");
  EXPECT_EQ(tech->CloseButton->Anchors(), akBottom);
  EXPECT_EQ(tech->TechMemo->Anchors(), akLeft | akTop | akRight | akBottom);
}

TEST_F(Supporter, DesignModeBuildsNothing) {
  MakeHost();
  // Must be set before BuildWindows, which is where the supporter looks at it.
  Sup()->SetDesigning(true);
  Sup()->BuildWindows();
  EXPECT_EQ(Sup()->HelpForm(), nullptr);
  EXPECT_EQ(Host->FindComponent("HeaderLabel"), nullptr);
  EXPECT_FALSE(Sup()->ShowHelpPending());
}

TEST_F(Supporter, EnterAndEscapeActAsStartAndTheTourReachesTheFirstBoardOnly) {
  MakeHost();
  Host->Show();
  Sup()->BuildWindows();
  THelpForm* help = Sup()->HelpForm();
  int tours = 0;
  // The same window is shown and dismissed three times, and both counts must rise by exactly one
  // each time. This also shows that a tour can be started again after an earlier one.
  for (const char* key : {"Enter", "Escape", "click"}) {
    help->Show();
    sim::Process(20);
    ASSERT_TRUE(help->Visible());
    if (std::string(key) == "Enter")
      sim::KeyEnter(help);
    else if (std::string(key) == "Escape")
      sim::KeyEscape(help);
    else
      help->StartButton->Click();
    ++tours;
    EXPECT_FALSE(help->Visible()) << key;
    EXPECT_EQ(Host->Board->Tours, tours) << key;
    EXPECT_EQ(Host->BaseAClicks, tours) << key;
  }
  EXPECT_EQ(Host->Other->Tours, 0);

  // Without a board on the main window, Start only hides.
  delete Host->Board;
  delete Host->Other;
  help->Show();
  help->StartButton->Click();
  EXPECT_FALSE(help->Visible());
  // A host without a board is no error: no message box reports it.
  EXPECT_TRUE(Boxes.empty());
}

TEST_F(Supporter, CloseHidesTheWindowThatHoldsItAndItShowsAgainAsItWas) {
  MakeHost();
  Sup()->BuildWindows();
  TTechForm* tech = Sup()->TechForm();
  const std::string text = tech->TechMemo->Text();
  tech->Show();
  sim::Process(20);
  // Escape reaches the Close button because the button is the window's Cancel button, so this
  // takes the same path as the click below.
  sim::KeyEscape(tech);
  EXPECT_FALSE(tech->Visible());
  tech->Show();
  tech->CloseButton->Click();
  EXPECT_FALSE(tech->Visible());
  tech->Show();
  EXPECT_TRUE(tech->Visible());
  EXPECT_EQ(tech->TechMemo->Text(), text);
  // The same object is still there, so closing hides the window and doesn't free or rebuild it.
  EXPECT_EQ(Sup()->TechForm(), tech);
}

TEST_F(Supporter, InstalledCards) {
  // Empty answers are left out of the list but don't end the query: in the first case cards 0, 1
  // and 2 are all asked and two lines remain. When nothing remains, one line says so. A count of
  // -1 is treated like 0.
  struct Case {
    const char* Name;
    std::string FileCaption;
    int32_t Count;
    std::vector<std::string> Strings;  // the host's answer per card
    std::vector<std::string> Lines;
    bool Found;
  } cases[] = {
      {"three, one empty", "&File", 3, {"Card at 200", "", "Card at 300"}, {"Card at 200", "Card at 300"}, true},
      {"two empty", "&File", 2, {"", ""}, {"No Card Found"}, false},
      {"none", "&File", 0, {}, {"No Card Found"}, false},
      {"negative", "&File", -1, {}, {"No Card Found"}, false},
      {"File without ampersand", "File", 1, {"Card"}, {"Card"}, true},
  };
  for (const Case& c : cases) {
    MakeHost(c.FileCaption);
    Sup()->Cards = c.Count;
    std::vector<int32_t> asked;
    // The handler refers to the local list of this round, so the host must not query its cards
    // once the round is over. The checks after the loop only read what was built.
    Sup()->SetOnGetCardString(TPCIEvent(Host, [&](TObject* Sender, int32_t I) {
      EXPECT_EQ(Sender, Sup());
      asked.push_back(I);
      return c.Strings.at(static_cast<size_t>(I));
    }));
    Sup()->BuildWindows();
    EXPECT_EQ(Sup()->CountCalls, 1) << c.Name;
    EXPECT_EQ(asked.size(), c.Strings.size()) << c.Name;
    TPCIForm* pci = Sup()->PCIForm();
    ASSERT_NE(pci, nullptr) << c.Name;
    // BuildWindows shows this window by itself, even when no card was found.
    EXPECT_TRUE(pci->Visible()) << c.Name;
    EXPECT_EQ(pci->PCIMemo->Lines()->ToVector(), c.Lines) << c.Name;
    EXPECT_EQ(Sup()->HeaderLabel()->Caption(),
              c.Found ? "QSX-44 Series Settings Program" : "No QSX-44 Series Card Found")
        << c.Name;
    // The supporter finds the File menu by its caption with the ampersand. Captioned File, the
    // menu gets no item and still holds only Exit, while the window is built all the same.
    const bool ampersand = c.FileCaption == "&File";
    ASSERT_EQ(Host->File->Count(), ampersand ? 2 : 1) << c.Name;
    if (ampersand) {
      TMenuItem* item = Host->File->Items(0);
      EXPECT_EQ(item->Name(), "DisplayPCI");
      EXPECT_EQ(item->Caption(), "Display QSX-44 Cards Installed");
      EXPECT_EQ(item->Owner(), Host->File);
      EXPECT_EQ(Host->File->Items(1), Host->Exit);
    }
  }
  // The window as built: its caption, the memo, and the button centred on
  // the new window's 320 pixels and left there after the fit.
  TPCIForm* pci = Sup()->PCIForm();
  EXPECT_EQ(pci->Caption(), "QSX-44 Cards installed");
  EXPECT_EQ(pci->PCIMemo->BoundsRect(), Bounds(8, 8, 305, 89));
  EXPECT_EQ(pci->PCIMemo->Font()->Name(), "Arial");
  EXPECT_EQ(pci->PCIMemo->Font()->Size(), 10);
  EXPECT_TRUE(pci->PCIMemo->Font()->Style().Bold);
  EXPECT_TRUE(pci->PCIMemo->ReadOnly());
  // (320 - 73) / 2 is 123.5, cut to 123. The support window's button stands at 124 because it is
  // centred on the fitted width of 321.
  EXPECT_EQ(pci->CloseButton->BoundsRect(), Bounds(123, 105, 73, 25));
  EXPECT_EQ(pci->ClientWidth(), 321);
  EXPECT_EQ(pci->ClientHeight(), 138);
  EXPECT_EQ(pci->CloseButton->Anchors(), akBottom);

  // The menu item shows the window again as it was left, with no new query.
  MakeHost();
  Sup()->Cards = 1;
  int asked = 0;
  Sup()->SetOnGetCardString(TPCIEvent(Host, [&](TObject*, int32_t) {
    ++asked;
    return "Card";
  }));
  Sup()->BuildWindows();
  pci = Sup()->PCIForm();
  pci->CloseButton->Click();
  EXPECT_FALSE(pci->Visible());
  // Goes through the menu item's own handler. Both counters staying at 1 below shows that it only
  // makes the existing window visible.
  sim::Choose(Host->File->Items(0));
  EXPECT_TRUE(pci->Visible());
  EXPECT_EQ(pci->PCIMemo->Text(), "Card");
  EXPECT_EQ(asked, 1);
  EXPECT_EQ(Sup()->CountCalls, 1);
}

TEST_F(Supporter, InstalledCardsWithoutTheEventAskNothingAndAHostErrorPropagates) {
  MakeHost();
  // No event is bound, so neither the driver's count nor the File menu is touched.
  Sup()->BuildWindows();
  EXPECT_EQ(Sup()->CountCalls, 0);
  EXPECT_EQ(Sup()->PCIForm(), nullptr);
  EXPECT_EQ(Host->File->Count(), 1);

  MakeHost();
  Sup()->Cards = 2;
  // The return type must be written out, because a body that only throws would be deduced as
  // returning nothing and wouldn't fit the event.
  Sup()->SetOnGetCardString(TPCIEvent(Host, [](TObject*, int32_t) -> std::string { throw Exception("no card"); }));
  EXPECT_THROW(Sup()->BuildWindows(), Exception);
  // The error leaves BuildWindows before the help window is scheduled, so none appears after a
  // failed start.
  EXPECT_FALSE(Sup()->ShowHelpPending());
}

TEST_F(Supporter, TheDriverLibraryIsAskedWhenTheEventIsBound) {
  delete Host;
  // Cleared so that TearDown doesn't delete the host a second time.
  Host = nullptr;
  TForm main(Application);
  Application->SetMainForm(&main);
  // The plain class, not the test one, so the count comes from the driver library itself.
  auto* sup = new TSetupSupporter(&main);
  int asked = 0;
  sup->SetOnGetCardString(TPCIEvent(&main, [&](TObject*, int32_t) {
    ++asked;
    return "";
  }));
  sup->BuildWindows();
  // The expected number depends on the machine running the test. A negative count means no query,
  // hence the lower limit of 0.
  EXPECT_EQ(asked, std::max(0, GetNumCards()));
  EXPECT_EQ(sup->PCIForm()->PCIMemo->Text(), "No Card Found");
  // The form is a local object and is destroyed at the end of this test, so the application must
  // let go of it first.
  Application->SetMainForm(nullptr);
}

// ---------------------------------------------------------------- calibration

TEST_F(Supporter, StopCalibrationAndItsButtons) {
  // Clicks is the counter's value after one click on the button once calibration has stopped. It
  // is used only where ChangeButtons is set. In the last case the button keeps its caption and its
  // own handler.
  struct Case {
    const char* Name;
    bool ChangeButtons;
    bool StartBound;
    std::string Caption;
    int Clicks;
  } cases[] = {
      {"change, bound", true, true, "Start", 1},
      {"change, unbound", true, false, "Start", 0},
      {"keep", false, true, "Stop", 0},
  };
  for (const Case& c : cases) {
    MakeHost();
    // Made after the host and destroyed at the end of the round, before the next MakeHost deletes
    // that host.
    TCalibView view(Host);
    int clicks = 0;
    // The button's original handler counts down and the start handler counts up, so one number
    // tells them apart: 1 means the start handler replaced it, -1 that the original stayed, and 0
    // that neither ran.
    view.Button->SetOnClick(TNotifyEvent(Host, [&](TObject*) { --clicks; }));
    Sup()->CalibControls().push_back(view.Entry());
    Sup()->CalibControls().push_back({nullptr, nullptr, nullptr, 0});  // a view not built: passed over
    Sup()->SetChangeButtons(c.ChangeButtons);
    if (c.StartBound) Sup()->SetOnStartButtonClick(TNotifyEvent(Host, [&](TObject*) { ++clicks; }));
    Sup()->SetCalibrating(true);
    Sup()->StopCalibration();
    EXPECT_FALSE(Sup()->Calibrating()) << c.Name;
    EXPECT_EQ(view.Button->Caption(), c.Caption) << c.Name;
    view.Button->Click();
    EXPECT_EQ(clicks, c.ChangeButtons ? c.Clicks : -1) << c.Name;
    // With ChangeButtons set and no start event, the button is left with no handler at all, not
    // with its old one.
    EXPECT_EQ(view.Button->OnClick().Assigned(), !c.ChangeButtons || c.StartBound) << c.Name;
  }
}
