// The box of formatted text: the layer's document, paragraph by paragraph and
// run by run, in a read-only or editable text view.
#include <QPalette>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextEdit>

#include "ComCtrls.h"
#include "Forms.h"
#include "qt/NativeControl.h"
#include "qt/QtParts.h"
#include "qt/Text.h"

namespace vclqt {

namespace {

QColor ToQColor(TColor Color) {
  const uint32_t rgb = ColorToRGB(Color);
  return QColor(rgb & 0xFF, (rgb >> 8) & 0xFF, (rgb >> 16) & 0xFF);
}

class RichEditWindow : public NativeWindow<TRichEditWindow> {
 public:
  explicit RichEditWindow(TRichEdit* Edit) : NativeWindow(Edit, new QTextEdit(ParentWidget(Edit))), FEdit(Edit) {
    Box()->setAcceptRichText(false);
    Box()->setTabChangesFocus(true);
    // The classic box sets its text close to the frame.
    Box()->document()->setDocumentMargin(2);
    OptionsChanged();
    DocumentChanged();
    QObject::connect(Box(), &QTextEdit::textChanged, Box(), [this, alive = Edit->WeakRef()] {
      if (alive.expired() || FSetting) return;
      GuardedCall([&] { FEdit->TextEdited(Box()->toPlainText().toStdString()); });
    });
  }

  void DocumentChanged() override {
    FSetting = true;
    QTextDocument* doc = Box()->document();
    doc->clear();
    doc->setDefaultFont(ToQFont(*FEdit->Font()));
    QTextCursor cursor(doc);
    const TRichDocument& d = FEdit->Document();
    bool first = true;
    for (const TRichParagraph& p : d.Paragraphs) {
      // The paragraph mark's format gives an empty paragraph its height.
      const QTextCharFormat mark = Format(p.Mark);
      if (first) {
        cursor.setBlockCharFormat(mark);
        first = false;
      } else {
        cursor.insertBlock(QTextBlockFormat(), mark);
      }
      for (const TRichRun& r : p.Runs)
        cursor.insertText(QString::fromUtf8(r.Text.data(), static_cast<qsizetype>(r.Text.size())), Format(r));
    }
    Box()->moveCursor(QTextCursor::Start);
    FSetting = false;
  }

  void OptionsChanged() override {
    Box()->setReadOnly(FEdit->ReadOnly());
    Box()->setLineWrapMode(FEdit->WordWrap() ? QTextEdit::WidgetWidth : QTextEdit::NoWrap);
    // The scroll bars of a rich-text box come and go with the text.
    const TScrollStyle bars = FEdit->ScrollBars();
    Box()->setVerticalScrollBarPolicy(bars == ssVertical || bars == ssBoth ? Qt::ScrollBarAsNeeded
                                                                           : Qt::ScrollBarAlwaysOff);
    Box()->setHorizontalScrollBarPolicy(bars == ssHorizontal || bars == ssBoth ? Qt::ScrollBarAsNeeded
                                                                               : Qt::ScrollBarAlwaysOff);
    QPalette palette = Box()->palette();
    const QColor back = ToQColor(FEdit->Color());
    palette.setColor(QPalette::Base, back);
    palette.setColor(QPalette::Window, back);
    Box()->setPalette(palette);
    Box()->viewport()->setAutoFillBackground(true);
  }

 private:
  QTextEdit* Box() const { return static_cast<QTextEdit*>(FWidget.data()); }

  // A run's look: its face (the box's when it names none) mapped as every
  // font of the layer is, its size in pixels at 96 per inch, style and colour.
  QTextCharFormat Format(const TRichFormat& F) const {
    TFont font;
    font.Assign(FEdit->Font());
    if (!F.FontName.empty()) font.SetName(F.FontName);
    // Half-points to pixels, rounded as GDI rounds a point size.
    const int64_t px = (static_cast<int64_t>(F.Size) * 96 + 72) / 144;
    font.SetHeight(-static_cast<int>(std::max<int64_t>(1, px)));
    TFontStyles style;
    style.Bold = F.Bold;
    style.Italic = F.Italic;
    style.Underline = F.Underline;
    font.SetStyle(style);
    QTextCharFormat format;
    format.setFont(ToQFont(font));
    // "auto" is the box's own text colour.
    format.setForeground(ToQColor(F.Color == clWindowText ? FEdit->Font()->Color() : F.Color));
    return format;
  }

  TRichEdit* FEdit;
  bool FSetting = false;
};

}  // namespace

std::unique_ptr<TRichEditWindow> MakeRichEditWindow(TRichEdit* RichEdit) {
  return std::make_unique<RichEditWindow>(RichEdit);
}

}  // namespace vclqt
