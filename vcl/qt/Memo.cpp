// The multi-line text box.
#include <QPlainTextEdit>

#include "Forms.h"
#include "StdCtrls.h"
#include "qt/NativeControl.h"
#include "qt/QtParts.h"

namespace vclqt {

namespace {

// Shows a memo's lines in a QPlainTextEdit and passes the user's typing back to the memo.
// LinesChanged carries text from the memo to the box, and the textChanged handler carries it the
// other way; FSetting keeps the first from setting off the second.
class MemoWindow : public NativeWindow<TMemoWindow> {
 public:
  explicit MemoWindow(TMemo* Memo) : NativeWindow(Memo, new QPlainTextEdit(ParentWidget(Memo))), FMemo(Memo) {
    LinesChanged();
    OptionsChanged();
    QObject::connect(Box(), &QPlainTextEdit::textChanged, Box(), [this, alive = Memo->WeakRef()] {
      // setPlainText emits textChanged before it returns, so FSetting marks a change that came
      // from the memo itself and must not be sent back as an edit.
      if (alive.expired() || FSetting) return;
      GuardedCall([&] { FMemo->TextEdited(Box()->toPlainText().toStdString()); });
    });
  }
  void LinesChanged() override {
    FSetting = true;
    QStringList lines;
    // The lines are joined without a trailing break: "a" and "b" become "a\nb", and a memo without
    // lines gives an empty box.
    for (int i = 0; i < FMemo->Lines()->Count(); ++i) lines << QString::fromStdString(FMemo->Lines()->Get(i));
    Box()->setPlainText(lines.join(QLatin1Char('\n')));
    FSetting = false;
  }
  void OptionsChanged() override {
    Box()->setReadOnly(FMemo->ReadOnly());
    Box()->setLineWrapMode(FMemo->WordWrap() ? QPlainTextEdit::WidgetWidth : QPlainTextEdit::NoWrap);
    const TScrollStyle bars = FMemo->ScrollBars();
    // Bars are either always on or always off, never shown on demand: ssVertical gives a vertical
    // bar and no horizontal one, ssBoth gives both.
    Box()->setVerticalScrollBarPolicy(bars == ssVertical || bars == ssBoth ? Qt::ScrollBarAlwaysOn
                                                                           : Qt::ScrollBarAlwaysOff);
    Box()->setHorizontalScrollBarPolicy(bars == ssHorizontal || bars == ssBoth ? Qt::ScrollBarAlwaysOn
                                                                               : Qt::ScrollBarAlwaysOff);
    // A memo keeps Tab for the focus chain, as the original's does.
    Box()->setTabChangesFocus(true);
  }

 private:
  // The cast holds because the constructor hands NativeWindow a QPlainTextEdit.
  QPlainTextEdit* Box() const { return static_cast<QPlainTextEdit*>(FWidget.data()); }
  TMemo* FMemo;
  bool FSetting = false;
};

}  // namespace

std::unique_ptr<TMemoWindow> MakeMemoWindow(TMemo* Memo) { return std::make_unique<MemoWindow>(Memo); }

}  // namespace vclqt
