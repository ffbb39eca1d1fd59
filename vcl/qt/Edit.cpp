// The single-line edit box.
#include <QLineEdit>

#include "Forms.h"
#include "StdCtrls.h"
#include "qt/NativeControl.h"
#include "qt/QtParts.h"

namespace vclqt {

namespace {

// Keeps a QLineEdit and its TEdit in step. The control's caption and read-only flag are pushed
// into the widget, and what the user types goes back through TextEdited. Selection positions are
// code points on the control's side and are converted on the way in and out.
class EditWindow : public NativeWindow<TEditWindow> {
 public:
  explicit EditWindow(TEdit* Edit) : NativeWindow(Edit, new QLineEdit(ParentWidget(Edit))), FEdit(Edit) {
    Line()->setText(QString::fromStdString(Edit->Caption()));
    Line()->setReadOnly(Edit->ReadOnly());
    Line()->setFrame(true);
    // Typing, pasting and undo: whatever the user does to the text.
    QObject::connect(Line(), &QLineEdit::textEdited, Line(), [Edit, alive = Edit->WeakRef()](const QString& Text) {
      if (!alive.expired()) GuardedCall([&] { Edit->TextEdited(Text.toStdString()); });
    });
  }
  void TextChanged() override {
    const QString text = QString::fromStdString(FEdit->Caption());
    // setText drops the selection and moves the cursor to the end, so text that is already there
    // is left alone.
    if (Line()->text() != text) Line()->setText(text);
  }
  std::string Text() const override { return Line()->text().toStdString(); }
  void ReadOnlyChanged() override { Line()->setReadOnly(FEdit->ReadOnly()); }
  int SelStart() const override {
    // Without a selection Qt's selectionStart is -1, so the cursor position stands in.
    return Line()->hasSelectedText() ? CodePoints(Line()->selectionStart()) : CodePoints(Line()->cursorPosition());
  }
  int SelLength() const override {
    if (!Line()->hasSelectedText()) return 0;
    return CodePoints(Line()->selectionEnd()) - CodePoints(Line()->selectionStart());
  }
  void SetSelection(int Start, int Length) override {
    // Both ends are counted from the start of the text, since Length alone does not tell how many
    // units it covers.
    const int from = Units(Start), to = Units(Start + Length);
    if (Length > 0)
      Line()->setSelection(from, to - from);
    else
      Line()->setCursorPosition(from);
  }
  void ReplaceSelection(const std::string& Text) override {
    // As typing would, read-only or not: the handler that calls this decides.
    Line()->insert(QString::fromStdString(Text));
    GuardedCall([&] { FEdit->TextEdited(Line()->text().toStdString()); });
  }

 private:
  QLineEdit* Line() const { return static_cast<QLineEdit*>(FWidget.data()); }
  // Qt counts UTF-16 units, the layer code points.
  int CodePoints(int Units) const {
    const QString text = Line()->text().left(Units);
    return static_cast<int>(text.toUcs4().size());
  }
  int Units(int CodePoints) const {
    const QString text = Line()->text();
    int units = 0;
    // A surrogate pair advances two units: in "a", pair, "b", code point 2 gives 1 + 2 = 3. Counts
    // past the end stop at the text's size, negative ones give 0.
    for (int n = 0; n < CodePoints && units < text.size(); ++n)
      units += text.at(units).isHighSurrogate() && units + 1 < text.size() ? 2 : 1;
    return units;
  }
  TEdit* FEdit;
};

}  // namespace

std::unique_ptr<TEditWindow> MakeEditWindow(TEdit* Edit) { return std::make_unique<EditWindow>(Edit); }

}  // namespace vclqt
