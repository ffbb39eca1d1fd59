// The single-line edit box.
#include <QContextMenuEvent>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QPointer>

#include "Forms.h"
#include "StdCtrls.h"
#include "qt/Clipboard.h"
#include "qt/NativeControl.h"
#include "qt/QtParts.h"

namespace vclqt {

namespace {

// A line edit whose pastes wait for the clipboard without stopping the
// program: the text goes in when it comes, and only into the box as the
// paste left it (a box changed meanwhile, or an owner that never answers,
// keeps its text). Ctrl+V, Shift+Insert, the middle button and the context
// menu all paste so; what goes in is what Qt's own paste puts there.
class PasteLine : public QLineEdit {
 public:
  using QLineEdit::QLineEdit;

 protected:
  void keyPressEvent(QKeyEvent* E) override {
    if (!E->matches(QKeySequence::Paste)) return QLineEdit::keyPressEvent(E);
    if (!isReadOnly()) Paste(QClipboard::Clipboard);
    E->accept();
  }
  void mouseReleaseEvent(QMouseEvent* E) override {
    if (E->button() != Qt::MiddleButton || !QGuiApplication::clipboard()->supportsSelection())
      return QLineEdit::mouseReleaseEvent(E);
    // The press has put the cursor under the pointer.
    if (!isReadOnly()) Paste(QClipboard::Selection);
    E->accept();
  }
  void contextMenuEvent(QContextMenuEvent* E) override {
    // Qt's own menu asks the clipboard whether Paste is possible, waiting
    // for the answer; this one shows at once and enables Paste when it comes.
    QPointer<QAction> paste = ShowMenu(E->globalPos());
    RequestClipboardText(QClipboard::Clipboard, this, [this, paste](std::optional<QString> Text) {
      if (paste && Text && !Text->isEmpty()) paste->setEnabled(!isReadOnly());
    });
    E->accept();
  }

 private:
  struct State {
    QString Text;
    int Cursor, SelectionStart, SelectionLength;
    bool operator==(const State&) const = default;
  };
  State Now() const { return {text(), cursorPosition(), selectionStart(), selectionLength()}; }

  void Paste(QClipboard::Mode Mode) {
    const State before = Now();
    QPointer<PasteLine> self(this);
    RequestClipboardText(Mode, this, [self, before, Mode](std::optional<QString> Text) {
      if (!self || !Text || self->isReadOnly() || self->Now() != before) return;
      if (Mode == QClipboard::Selection) {
        self->deselect();
        self->insert(*Text);
      } else if (!Text->isEmpty() || self->hasSelectedText()) {
        self->insert(*Text);  // an empty clipboard still takes the selection away, as in Qt
      }
    });
  }

  // The standard menu at At; its Paste entry, disabled, is returned.
  QAction* ShowMenu(const QPoint& At) {
    auto* menu = new QMenu(this);
    menu->setAttribute(Qt::WA_DeleteOnClose);
    const bool editable = !isReadOnly(), shown = echoMode() == QLineEdit::Normal;
    const auto add = [&](const char* Text, QKeySequence::StandardKey Key, bool Enabled, auto Slot) {
      const QString keys = QKeySequence(Key).toString(QKeySequence::NativeText);
      QAction* action = menu->addAction(QLineEdit::tr(Text) + (keys.isEmpty() ? QString() : u'\t' + keys));
      action->setEnabled(Enabled);
      connect(action, &QAction::triggered, this, Slot);
      return action;
    };
    add("&Undo", QKeySequence::Undo, editable && isUndoAvailable(), &QLineEdit::undo);
    add("&Redo", QKeySequence::Redo, editable && isRedoAvailable(), &QLineEdit::redo);
    menu->addSeparator();
    add("Cu&t", QKeySequence::Cut, editable && shown && hasSelectedText(), &QLineEdit::cut);
    add("&Copy", QKeySequence::Copy, shown && hasSelectedText(), &QLineEdit::copy);
    QAction* paste = add("&Paste", QKeySequence::Paste, false, [this] { Paste(QClipboard::Clipboard); });
    add("Delete", QKeySequence::UnknownKey, editable && hasSelectedText(), [this] { del(); });
    menu->addSeparator();
    add("Select All", QKeySequence::SelectAll, !text().isEmpty() && selectedText() != text(), &QLineEdit::selectAll);
    menu->popup(At);
    return paste;
  }
};

class EditWindow : public NativeWindow<TEditWindow> {
 public:
  explicit EditWindow(TEdit* Edit) : NativeWindow(Edit, new PasteLine(ParentWidget(Edit))), FEdit(Edit) {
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
    if (Line()->text() != text) Line()->setText(text);
  }
  std::string Text() const override { return Line()->text().toStdString(); }
  void ReadOnlyChanged() override { Line()->setReadOnly(FEdit->ReadOnly()); }
  int SelStart() const override {
    return Line()->hasSelectedText() ? CodePoints(Line()->selectionStart()) : CodePoints(Line()->cursorPosition());
  }
  int SelLength() const override {
    if (!Line()->hasSelectedText()) return 0;
    return CodePoints(Line()->selectionEnd()) - CodePoints(Line()->selectionStart());
  }
  void SetSelection(int Start, int Length) override {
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
