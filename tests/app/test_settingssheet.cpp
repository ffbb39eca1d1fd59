// The resource hints in the popups' status bars and the settings sheet, on
// the real main window: values set through the popups, the hints read where
// a person reads them, the sheet copied, saved as PDF and PNG, and printed
// into a file.
#include <gtest/gtest.h>

#include <QAccessible>
#include <QAccessibleInterface>
#include <QImage>
#include <QLabel>
#include <QWidget>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "ExtCtrls.h"
#include "InputSim.h"
#include "MainWindowTest.h"
#include "qt/QtAccess.h"
#include "template.h"

namespace {

namespace fs = std::filesystem;

std::string Output(const std::string& Command) {
  std::string out;
  if (FILE* p = popen(Command.c_str(), "r")) {
    char buffer[4096];
    size_t n;
    while ((n = fread(buffer, 1, sizeof buffer, p)) > 0) out.append(buffer, n);
    pclose(p);
  }
  return out;
}

// The switch bank for Address drawn as the screen draws it, at Scale.
std::unique_ptr<TBitmap> BankAt(const std::string& Address, int Scale) {
  TCustomPanel host(nullptr);
  host.SetBevelOuter(bvNone);
  host.SetColor(clWhite);
  host.SetBounds(0, 0, 102, 61);
  auto* bank = new TBaseAddress(&host);
  bank->SetBaseAddressStr(Address);
  bank->SetParent(&host);
  auto out = std::make_unique<TBitmap>();
  out->SetScale(Scale);
  out->SetSize(102, 61);
  host.PaintWindow(*out);
  return out;
}

// Where Part's rows First..Last (text-free) appear in Image pixel for pixel,
// or (-1, -1).
QPoint Find(const QImage& Image, const TBitmap& Part, int First, int Last) {
  auto same = [&](int X, int Y, int PX, int PY) {
    return (Image.pixel(X + PX, Y + PY) & 0xFFFFFF) == (Part.Pixel(PX, PY) & 0xFFFFFF);
  };
  for (int y = 0; y + Part.DeviceHeight() <= Image.height(); ++y)
    for (int x = 0; x + Part.DeviceWidth() <= Image.width(); ++x) {
      if (!same(x, y, 0, First)) continue;
      bool all = true;
      for (int py = First; all && py <= Last; ++py)
        for (int px = 0; all && px < Part.DeviceWidth(); ++px) all = same(x, y, px, py);
      if (all) return {x, y};
    }
  return {-1, -1};
}

// The rows of the bank that hold no text: below the "ON" cell, above the
// green strip of labels.
void TextFreeRows(const TBitmap& Bank, int& First, int& Last) {
  First = 13 * Bank.Scale();
  Last = First;
  while (Last + 1 < Bank.DeviceHeight() && (Bank.Pixel(1, Last + 1) & 0xFFFFFF) != 0x008000) ++Last;
}

// Whether the accessible tree under Face holds a text named Name.
bool TreeReads(QAccessibleInterface* Face, const QString& Name, int Depth = 0) {
  if (!Face || Depth > 12) return false;
  if (Face->text(QAccessible::Name) == Name) return true;
  for (int i = 0; i < Face->childCount(); ++i)
    if (TreeReads(Face->child(i), Name, Depth + 1)) return true;
  return false;
}

class SettingsSheet : public MainWindowTest {
 protected:
  void SetUp() override {
    RecordReports();
    MainWindowTest::SetUp();
    // Nothing about this computer unless a test says what it has.
    UseLocalFiles("/nonexistent/ioports", "/nonexistent/interrupts");
    PutAwayHelpWindow(Form);
    sim::PaintNow(Form->BoardImage1);
    Dir = fs::temp_directory_path() / ("sheet-" + std::to_string(getpid()));
    fs::create_directories(Dir);
  }
  void TearDown() override {
    Application->SetSaveFileResponder(nullptr);
    Application->SetPrintResponder(nullptr);
    MainWindowTest::TearDown();
    if (!getenv("KEEP_SHEETS")) fs::remove_all(Dir);
  }
  void UseLocalFiles(const std::string& IoPorts, const std::string& Interrupts) {
    Form->LocalResources = std::make_unique<TLocalResourceReader>(IoPorts, Interrupts);
    ASSERT_TRUE(sim::ProcessUntil([&] { return Form->LocalResources->Ready() != nullptr; }));
  }
  TPopupForm* Open(const char* Entry) {
    auto* item = dynamic_cast<TMenuItem*>(Form->FindComponent(Entry));
    sim::Choose(item);
    const std::string caption = TBoardHighlight::StripAmpersands(item->Caption());
    TPopupForm* shown = nullptr;
    sim::ProcessUntil([&] {
      for (int i = 0; i < Screen->FormCount() && !shown; ++i)
        if (auto* p = dynamic_cast<TPopupForm*>(Screen->Forms(i)); p && p->Visible() && p->Caption() == caption)
          shown = p;
      return shown != nullptr;
    });
    return shown;
  }
  void ComboKeys(TComboBox* Box, const std::vector<std::string>& Chords) {
    sim::ClickAt(Box, 10, 10);
    for (const std::string& c : Chords) sim::Key(Form, c);
  }
  // The label that shows a popup's status text; the bar makes it anew for
  // each change of its panels.
  static QLabel* StatusLabel(TPopupForm* Popup) {
    return vclqt::ClientWidget(Popup->PopupStatus)->findChild<QLabel*>();
  }
  // Sets 2F8, IRQ4 and the termination through their popups.
  // AtIrq runs while the interrupt popup is the active one.
  void SetThroughPopups(TPopupForm** BasePopup = nullptr, TPopupForm** IrqPopup = nullptr,
                        const std::function<void(TPopupForm*)>& AtIrq = nullptr) {
    TPopupForm* base = Open("BaseAddress1");
    ASSERT_NE(base, nullptr);
    sim::ClickAt(Form->BaseEdit, 5, 5);
    sim::Key(Form, "Ctrl+A");
    sim::Type(Form, "2F8");
    sim::KeyEnter(Form);
    TPopupForm* irq = Open("IRQLevel1");
    ASSERT_NE(irq, nullptr);
    if (AtIrq) AtIrq(irq);
    ComboKeys(Form->IRQBox, {"Down", "Down", "Down"});
    ASSERT_NE(Open("Load1"), nullptr);
    ComboKeys(Form->LoadBox, {"Down"});
    sim::ProcessUntil([&] { return Form->LoadJumper->Closed(); });
    if (BasePopup) *BasePopup = base;
    if (IrqPopup) *IrqPopup = irq;
  }
  std::string SaveAs(const std::string& Name) {
    const std::string path = (Dir / Name).string();
    Application->SetSaveFileResponder([path](const std::string&, const std::string&) { return path; });
    // The entry's handler runs as it is chosen, the file written when it returns.
    sim::Choose(Form->SaveSettingsSheet1);
    return path;
  }

  fs::path Dir;
};

}  // namespace

TEST_F(SettingsSheet, StatusBarsHintAtWhatAPCKeepsOnTheChosenAddressAndLevel) {
  TPopupForm *base = nullptr, *irq = nullptr;
  // "None", the box's first item when the panel is entered, says so too.
  std::string none;
  SetThroughPopups(&base, &irq, [&](TPopupForm* P) { none = StatusLabel(P)->text().toStdString(); });
  EXPECT_EQ(none, "None: the card raises no interrupt");
  EXPECT_EQ(StatusLabel(base)->text().toStdString(), "2F8\u20132FF: COM2 on most PCs");
  EXPECT_EQ(StatusLabel(irq)->text().toStdString(), "IRQ4: usually COM1 and COM3");
  // Shown whole at the popup's first size, and read by a screen reader in
  // the popup's accessible tree.
  for (TPopupForm* p : {base, irq}) {
    QLabel* l = StatusLabel(p);
    EXPECT_LE(l->sizeHint().width(), l->width()) << l->text().toStdString();
    EXPECT_TRUE(l->isVisible());
    EXPECT_TRUE(TreeReads(QAccessible::queryAccessibleInterface(vclqt::OuterWidget(p)), l->text()))
        << l->text().toStdString();
  }
  // The choices stay as made.
  EXPECT_EQ(Form->BaseEdit->Text(), "2F8");
  EXPECT_EQ(Form->IRQBox->Text(), "IRQ4");
  EXPECT_TRUE(Form->LoadJumper->Closed());
  EXPECT_TRUE(Reports.empty()) << Reports.front();
}

TEST_F(SettingsSheet, WhatThisComputerUsesIsAddedWhereItFitsAndAlwaysOnTheSheet) {
  std::ofstream(Dir / "ioports") << "0000-0cf7 : PCI Bus 0000:00\n  02f8-02ff : serial\n  03f8-03ff : serial\n";
  std::ofstream(Dir / "interrupts")
      << "           CPU0       CPU1\n  4:          0        12   IO-APIC   4-edge      ttyS0\n";
  UseLocalFiles((Dir / "ioports").string(), (Dir / "interrupts").string());
  TPopupForm *base = nullptr, *irq = nullptr;
  SetThroughPopups(&base, &irq);
  for (TPopupForm* p : {base, irq})
    EXPECT_LE(StatusLabel(p)->sizeHint().width(), StatusLabel(p)->width()) << StatusLabel(p)->text().toStdString();
  // The short words make room for this computer's part.
  EXPECT_EQ(StatusLabel(base)->text().toStdString(), "2F8\u20132FF: COM2; here: serial");
  EXPECT_EQ(StatusLabel(irq)->text().toStdString(), "IRQ4: COM1/COM3; here: ttyS0");
  const std::string text = SheetText(Form->SheetValues());
  EXPECT_NE(text.find("Hint: 2F8\u20132FF: COM2 on most PCs; here: serial\n"), std::string::npos) << text;
  EXPECT_NE(text.find("Hint: IRQ4: usually COM1 and COM3; here: ttyS0\n"), std::string::npos) << text;
}

TEST_F(SettingsSheet, CopySettingsPutsEveryOptionOnTheClipboard) {
  // Before the interrupt and termination panels are entered, they are not chosen.
  sim::Choose(Form->CopySettings1);
  EXPECT_EQ(sim::ClipboardText(),
            "Base address: 200; switches A3 ON, A4 ON, A5 ON, A6 ON, A7 ON, A8 ON, A9 OFF\n"
            "Interrupt level: not chosen yet\n"
            "Termination: not chosen yet\n"
            "Hint: 200\u2013207: the game port\n");
  SetThroughPopups();
  sim::Choose(Form->CopySettings1);
  EXPECT_EQ(sim::ClipboardText(),
            "Base address: 2F8; switches A3 OFF, A4 OFF, A5 OFF, A6 OFF, A7 OFF, A8 ON, A9 OFF\n"
            "Interrupt level: IRQ4; jumper IRQ4 closed, the others open\n"
            "Termination: 120 ohm TRx+ to TRx-; jumper LD closed\n"
            "Hint: 2F8\u20132FF: COM2 on most PCs\n"
            "Hint: IRQ4: usually COM1 and COM3\n");
  EXPECT_TRUE(Reports.empty()) << Reports.front();
}

TEST_F(SettingsSheet, SavedPdfHoldsOnePageWithTheValuesAndTheSwitchBankDrawnAtItsResolution) {
  SetThroughPopups();
  ASSERT_EQ(std::system("command -v pdfinfo pdftotext pdftocairo >/dev/null"), 0)
      << "poppler-utils is needed (tools/setup.sh installs it)";
  const std::string pdf = SaveAs("sheet.pdf");
  ASSERT_TRUE(fs::is_regular_file(pdf));
  const std::string info = Output("pdfinfo '" + pdf + "'");
  EXPECT_NE(info.find("Pages:           1\n"), std::string::npos) << info;
  const std::string text = Output("pdftotext -layout '" + pdf + "' -");
  for (const char* words : {"QSX-44", "Base address 2F8", "A3 OFF, A4 OFF, A5 OFF, A6 OFF, A7 OFF, A8 ON, A9 OFF",
                            "Interrupt level IRQ4", "jumper IRQ4 closed", "Termination 120 ohm TRx+ to TRx-",
                            "jumper LD closed", "COM2 on most PCs", "COM1 and COM3", "Note:"})
    EXPECT_NE(text.find(words), std::string::npos) << words << " in:\n" << text;
  // Poppler's Cairo renderer: its Splash renderer (pdftoppm) resamples a
  // picture even where it lands on whole pixels, and blends every edge.
  Output("pdftocairo -r 300 -png -singlefile '" + pdf + "' '" + (Dir / "page").string() + "'");
  const QImage page((Dir / "page.png").string().c_str());
  ASSERT_FALSE(page.isNull());
  const auto bank = BankAt("2F8", 3);
  int first = 0, last = 0;
  TextFreeRows(*bank, first, last);
  ASSERT_GT(last - first, 40);
  EXPECT_NE(Find(page, *bank, first, last).x(), -1);
  // The bank of another address is not what the page shows.
  EXPECT_EQ(Find(page, *BankAt("300", 3), first, last).x(), -1);
  EXPECT_TRUE(Reports.empty()) << Reports.front();
}

TEST_F(SettingsSheet, SavedPngShowsTheSamePageAndPrintingGoesThroughThePrintQuestion) {
  SetThroughPopups();
  const QImage page(SaveAs("sheet.PNG").c_str());
  ASSERT_FALSE(page.isNull());
  EXPECT_EQ(page.width(), 2479);
  EXPECT_EQ(page.height(), 3500);
  const auto bank = BankAt("2F8", 3);
  int first = 0, last = 0;
  TextFreeRows(*bank, first, last);
  EXPECT_NE(Find(page, *bank, first, last).x(), -1);

  // Cancelled: nothing printed, nothing said.
  std::string asked;
  Application->SetPrintResponder([&](const std::string& Title) {
    asked = Title;
    return std::string();
  });
  sim::Choose(Form->PrintSettings1);
  EXPECT_FALSE(asked.empty());
  const std::string printed = (Dir / "printed.pdf").string();
  Application->SetPrintResponder([&](const std::string&) { return printed; });
  sim::Choose(Form->PrintSettings1);
  EXPECT_NE(Output("pdftotext '" + printed + "' -").find("Interrupt level IRQ4"), std::string::npos);
  EXPECT_TRUE(Reports.empty()) << Reports.front();
}

TEST_F(SettingsSheet, AFileThatCannotBeWrittenIsReported) {
  for (const char* name : {"missing/sheet.pdf", "missing/sheet.png"}) {
    Reports.clear();
    SaveAs(name);
    ASSERT_EQ(Reports.size(), 1u) << name;
    EXPECT_NE(Reports[0].find("cannot be written"), std::string::npos) << Reports[0];
  }
}
