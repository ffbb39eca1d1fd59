// Every text the program shows can be read whole, in Qt's own text metrics
// (this suite runs again at twice the pixel ratio): the popups' instruction
// memos show all their lines without scrolling, the support text scrolls to
// its last line and no further, and each combo box shows its longest item
// whole, in its field and in its open list.
#include <gtest/gtest.h>

#include <QAbstractItemView>
#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QTextCursor>
#include <memory>
#include <string>
#include <vector>

#include "InputSim.h"
#include "MainWindowTest.h"
#include "SystemSeams.h"
#include "TechForm.h"
#include "qt/QtAccess.h"
#include "template.h"

namespace {

class TextFits : public MainWindowTest {
 protected:
  void SetUp() override {
    MainWindowTest::SetUp();
    PutAwayHelpWindow(Form);
  }
  TPopupForm* Open(const char* Entry) {
    auto* entry = dynamic_cast<TMenuItem*>(Form->FindComponent(Entry));
    if (!entry) return nullptr;
    sim::Choose(entry);
    const std::string caption = TBoardHighlight::StripAmpersands(entry->Caption());
    TPopupForm* shown = nullptr;
    sim::ProcessUntil([&] {
      for (int i = 0; i < Screen->FormCount(); ++i)
        if (auto* p = dynamic_cast<TPopupForm*>(Screen->Forms(i)); p && p->Visible() && p->Caption() == caption)
          shown = p;
      return shown != nullptr;
    });
    return shown;
  }
  static QPlainTextEdit* Box(TWinControl* Memo) { return qobject_cast<QPlainTextEdit*>(vclqt::ClientWidget(Memo)); }
  // Where the last line ends below the top of the box's view, as shown now.
  static int LastLineBottom(QPlainTextEdit* B) {
    QTextCursor end(B->document());
    end.movePosition(QTextCursor::End);
    return B->cursorRect(end).bottom() + 1;
  }
  static int LineHeight(QPlainTextEdit* B) { return B->fontMetrics().lineSpacing(); }
  void EachPopupsMemoFits();
};

// The same where the system cannot place windows and the popups are panels
// inside the main window, with the layer's frame around them.
class TextFitsInPanels : public TextFits {
 protected:
  void SetUp() override {
    Seams = std::make_unique<TSystemSeams>(0, false, false, nullptr, true);
    TextFits::SetUp();
  }
  void TearDown() override {
    TextFits::TearDown();
    Seams.reset();
  }
  std::unique_ptr<TSystemSeams> Seams;
};

}  // namespace

TEST_F(TextFits, EachPopupsMemoShowsItsWholeTextWithoutScrollingAndNothingAfterIt) { EachPopupsMemoFits(); }
TEST_F(TextFitsInPanels, EachPopupsMemoShowsItsWholeTextWithoutScrollingAndNothingAfterIt) {
  ASSERT_EQ(Form->SetSup->HelpForm()->Host(), Form);
  EachPopupsMemoFits();
}

void TextFits::EachPopupsMemoFits() {
  for (const char* entry : {"BaseAddress1", "IRQLevel1", "Load1"}) {
    TPopupForm* popup = Open(entry);
    ASSERT_NE(popup, nullptr) << entry;
    auto* memo = dynamic_cast<TMemo*>(popup->FindComponent("StatusMemo"));
    ASSERT_NE(memo, nullptr) << entry;
    QPlainTextEdit* box = Box(memo);
    ASSERT_NE(box, nullptr);
    EXPECT_FALSE(box->toPlainText().endsWith('\n')) << entry;
    EXPECT_EQ(box->document()->blockCount(), memo->Lines()->Count()) << entry;
    EXPECT_EQ(box->verticalScrollBar()->maximum(), 0) << entry << ": the text needs scrolling";
    EXPECT_LE(LastLineBottom(box), box->viewport()->height()) << entry << ": its last line is cut";
    // The memo is as high as the panel gives, or as its text needs.
    EXPECT_GE(memo->Height(), 58) << entry;
    if (memo->Height() > 58) {
      EXPECT_LT(box->viewport()->height() - LastLineBottom(box), LineHeight(box)) << entry;
    }
    // Placed as the popup's rules say, the buttons on the status bar.
    EXPECT_EQ(memo->Top() + memo->Height() + 6, popup->ClientHeight() - 44) << entry;
    EXPECT_EQ(popup->Constraints()->MinHeight(), popup->Height()) << entry;
    popup->Close();
    sim::Process();
  }
}

TEST_F(TextFits, TheSupportTextScrollsToItsLastLineAndNoFurther) {
  sim::Choose(dynamic_cast<TMenuItem*>(Form->FindComponent("TechnicalSupport1")));
  TTechForm* tech = Form->SetSup->TechForm();
  ASSERT_NE(tech, nullptr);
  ASSERT_TRUE(sim::ProcessUntil([&] { return tech->Visible(); }));
  QPlainTextEdit* box = Box(tech->TechMemo);
  ASSERT_NE(box, nullptr);
  EXPECT_FALSE(box->toPlainText().endsWith('\n'));
  QScrollBar* bar = box->verticalScrollBar();
  bar->setValue(bar->maximum());
  sim::Process();
  const int gap = box->viewport()->height() - LastLineBottom(box);
  EXPECT_GE(gap, 0) << "the last line is cut at the end of the scroll";
  EXPECT_LT(gap, LineHeight(box)) << "the scroll goes on past the last line";
}

TEST_F(TextFits, EachComboBoxShowsItsLongestItemWholeInItsFieldAndItsList) {
  ASSERT_NE(Open("Load1"), nullptr);
  ASSERT_NE(Open("IRQLevel1"), nullptr);
  for (TComboBox* combo : {Form->LoadBox, Form->IRQBox}) {
    auto* box = qobject_cast<QComboBox*>(vclqt::ClientWidget(combo));
    ASSERT_NE(box, nullptr);
    QLineEdit* edit = box->lineEdit();
    ASSERT_NE(edit, nullptr);
    QAbstractItemView* list = box->view();
    for (int i = 0; i < box->count(); ++i) {
      const QString item = box->itemText(i);
      const int need = edit->fontMetrics().horizontalAdvance(item);
      // A line edit keeps 2 pixels each side of its text, and one for the caret.
      EXPECT_LE(need + 5, edit->contentsRect().width()) << item.toStdString() << " is cut in its field";
      const int listRoom = list->minimumWidth() - 2 * list->frameWidth() -
                           (box->count() > box->maxVisibleItems() ? list->verticalScrollBar()->sizeHint().width() : 0);
      EXPECT_LE(list->sizeHintForIndex(box->model()->index(i, 0)).width(), listRoom) << item.toStdString();
    }
    EXPECT_EQ(list->textElideMode(), Qt::ElideNone);
    // Nothing on its row lies under the wider box.
    const TWinControl* panel = combo->Parent();
    for (int i = 0; i < panel->ControlCount(); ++i) {
      const TControl* c = panel->Controls(i);
      if (c == combo || c->Top() >= combo->Top() + combo->Height() || c->Top() + c->Height() <= combo->Top()) continue;
      EXPECT_GE(c->Left(), combo->Left() + combo->Width()) << c->Name() << " lies under " << combo->Name();
      EXPECT_LE(c->Left() + c->Width(), panel->Width()) << c->Name();
    }
  }
}
