// The multi-line text box.
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextLayout>
#include <cmath>

#include "Forms.h"
#include "StdCtrls.h"
#include "qt/NativeControl.h"
#include "qt/QtParts.h"

namespace vclqt {

namespace {

// Shows a TMemo in a QPlainTextEdit and keeps the two in step. Lines and options go from the memo
// to the box, first in the constructor and then at each change call; edits come back through the
// box's textChanged signal. FSetting separates the two directions, so that text set from the memo
// is not reported back as an edit.
class MemoWindow : public NativeWindow<TMemoWindow> {
 public:
  explicit MemoWindow(TMemo* Memo) : NativeWindow(Memo, new QPlainTextEdit(ParentWidget(Memo))), FMemo(Memo) {
    LinesChanged();
    OptionsChanged();
    // With the box as context, the connection ends when the box does; the weak reference is tested
    // before FMemo is touched.
    QObject::connect(Box(), &QPlainTextEdit::textChanged, Box(), [this, alive = Memo->WeakRef()] {
      if (alive.expired() || FSetting) return;
      GuardedCall([&] { FMemo->TextEdited(Box()->toPlainText().toStdString()); });
    });
  }
  void LinesChanged() override {
    // setPlainText emits textChanged before it returns, so the flag must be up around it.
    FSetting = true;
    QStringList lines;
    for (int i = 0; i < FMemo->Lines()->Count(); ++i) lines << QString::fromStdString(FMemo->Lines()->Get(i));
    Box()->setPlainText(lines.join(QLatin1Char('\n')));
    FSetting = false;
  }
  void OptionsChanged() override {
    Box()->setReadOnly(FMemo->ReadOnly());
    Box()->setLineWrapMode(FMemo->WordWrap() ? QPlainTextEdit::WidgetWidth : QPlainTextEdit::NoWrap);
    const TScrollStyle bars = FMemo->ScrollBars();
    Box()->setVerticalScrollBarPolicy(bars == ssVertical || bars == ssBoth ? Qt::ScrollBarAlwaysOn
                                                                           : Qt::ScrollBarAlwaysOff);
    Box()->setHorizontalScrollBarPolicy(bars == ssHorizontal || bars == ssBoth ? Qt::ScrollBarAlwaysOn
                                                                               : Qt::ScrollBarAlwaysOff);
    // A memo keeps Tab for the focus chain, as the original's does.
    Box()->setTabChangesFocus(true);
  }
  int FittingHeight() const override {
    // Laid out here at the width the box has now: its own layout follows a
    // resize only once the box is shown.
    QPlainTextEdit* box = Box();
    const int frame = box->frameWidth();
    const QScrollBar* bar = box->verticalScrollBar();
    const int barWidth = box->verticalScrollBarPolicy() == Qt::ScrollBarAlwaysOn ? bar->sizeHint().width() : 0;
    const qreal margin = box->document()->documentMargin();
    // A box 200 wide with frame 1, bar 16 and margin 4 leaves 200 - 2 - 16 - 8 = 174 for text.
    const qreal width = box->width() - 2 * frame - barWidth - 2 * margin;
    QTextOption option = box->document()->defaultTextOption();
    option.setWrapMode(box->lineWrapMode() == QPlainTextEdit::NoWrap ? QTextOption::NoWrap : box->wordWrapMode());
    // Three lines of 15 with margin 4 and frame 1 give 45 + 8 + 1 + 2 = 56.
    qreal height = 0;
    for (QTextBlock b = box->document()->begin(); b.isValid(); b = b.next()) {
      QTextLayout layout(b.text(), box->font());
      layout.setTextOption(option);
      layout.beginLayout();
      // An empty block still yields one line, so blank lines count towards the height.
      for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        // A box narrower than its frame, bar and margins would give a negative width.
        line.setLineWidth(std::max<qreal>(width, 1));
        height += line.height();
      }
      layout.endLayout();
    }
    // The box scrolls unless its view holds the lines, a margin above and
    // below, and one pixel more.
    return static_cast<int>(std::ceil(height + 2 * margin)) + 1 + 2 * frame;
  }

 private:
  // The cast holds because the constructor always passes a QPlainTextEdit.
  QPlainTextEdit* Box() const { return static_cast<QPlainTextEdit*>(FWidget.data()); }
  TMemo* FMemo;
  bool FSetting = false;
};

}  // namespace

std::unique_ptr<TMemoWindow> MakeMemoWindow(TMemo* Memo) { return std::make_unique<MemoWindow>(Memo); }

}  // namespace vclqt
