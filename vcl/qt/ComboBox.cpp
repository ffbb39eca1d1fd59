// The drop-down list whose text can also be typed.
#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPointer>
#include <QScrollBar>
#include <QStyleOptionComboBox>

#include "Forms.h"
#include "StdCtrls.h"
#include "qt/NativeControl.h"
#include "qt/QtParts.h"

namespace vclqt {

namespace {

// Qt closes an open list on the announcement of Enter or Escape (the
// shortcut override, which the list's own watcher sees before any of ours)
// and then lets the key itself go on to the box, where the form would take it
// for its default or cancel button: the list had it, so the key ends there.
// It watches the whole application, as only that comes before the list.
class ListKeys : public QObject {
 public:
  using QObject::QObject;
  static void Install() {
    static QPointer<ListKeys> keys;
    if (!keys && qApp) qApp->installEventFilter(keys = new ListKeys(qApp));
  }

 protected:
  bool eventFilter(QObject* Watched, QEvent* E) override {
    if (E->type() != QEvent::ShortcutOverride && E->type() != QEvent::KeyPress) return false;
    const auto* k = static_cast<QKeyEvent*>(E);
    if (k->key() != Qt::Key_Escape && k->key() != Qt::Key_Return && k->key() != Qt::Key_Enter) return false;
    QComboBox* box = nullptr;
    for (auto* w = qobject_cast<QWidget*>(Watched); w && !box; w = w->parentWidget()) box = qobject_cast<QComboBox*>(w);
    if (!box) return false;
    if (E->type() == QEvent::ShortcutOverride) {
      if (box->view() && box->view()->isVisible()) FTaken = {box, k->key(), k->timestamp()};
      return false;
    }
    const bool taken = FTaken.Box == box && FTaken.Key == k->key() && FTaken.At == k->timestamp();
    FTaken = {};
    return taken;
  }

 private:
  struct {
    QPointer<QComboBox> Box;
    int Key = 0;
    quint64 At = 0;
  } FTaken;  // the key the open list was told of, and when
};

// The QComboBox of a TComboBox: a class of its own, so that assistive
// technology gets the layer's face for it (named by what it sets, where
// Qt's own names it by its current text).
class ComboWidget : public QComboBox {
  Q_OBJECT
 public:
  ComboWidget(TComboBox* Combo, QWidget* Parent) : QComboBox(Parent), FCombo(Combo) {}
  TComboBox* Control() const { return FCombo; }

  // The longest item whole in the text field: the box's own chrome at its
  // present width, plus the line edit's margins and its caret.
  int FittingWidth() const {
    QStyleOptionComboBox opt;
    initStyleOption(&opt);
    opt.rect = QRect(0, 0, std::max(width(), 1), std::max(height(), 1));
    const QRect field = style()->subControlRect(QStyle::CC_ComboBox, &opt, QStyle::SC_ComboBoxEditField, this);
    int text = 0;
    for (int i = 0; i < count(); ++i) text = std::max(text, fontMetrics().horizontalAdvance(itemText(i)));
    const QMargins m = lineEdit() ? lineEdit()->textMargins() : QMargins();
    constexpr int kLineEditMargin = 2;  // QLineEdit's fixed space each side of its text
    return text + 2 * kLineEditMargin + 1 + m.left() + m.right() + opt.rect.width() - field.width();
  }
  // The open list is as wide as its longest item needs, never cut to the box.
  void FitList() {
    QAbstractItemView* v = view();
    if (!v) return;
    v->setTextElideMode(Qt::ElideNone);
    int items = 0;
    for (int i = 0; i < count(); ++i) items = std::max(items, v->sizeHintForIndex(model()->index(i, 0)).width());
    const int bar = count() > maxVisibleItems() ? v->verticalScrollBar()->sizeHint().width() : 0;
    v->setMinimumWidth(items + bar + 2 * v->frameWidth());
  }

 private:
  TComboBox* FCombo;
};

class ComboBoxWindow : public NativeWindow<TComboBoxWindow> {
 public:
  explicit ComboBoxWindow(TComboBox* Combo) : NativeWindow(Combo, NewCombo(Combo)), FCombo(Combo) {
    ListKeys::Install();
    // The list is a window of its own, drawn as the box is.
    if (Box()->graphicsEffect()) DrawTextThroughTrueColour(Box()->view());
    ItemsChanged();
    ItemIndexChanged();
    if (!Combo->Caption().empty()) TextChanged();
    if (QLineEdit* edit = Box()->lineEdit()) {
      FEvents->Watch(edit);
      QObject::connect(edit, &QLineEdit::textEdited, edit, [Combo, alive = Combo->WeakRef()](const QString& Text) {
        if (!alive.expired()) GuardedCall([&] { Combo->TextEdited(Text.toStdString()); });
      });
    }
    // A pick by the user: the mouse in the list, arrows, Enter.
    QObject::connect(Box(), &QComboBox::activated, Box(), [Combo, alive = Combo->WeakRef()](int Index) {
      if (!alive.expired()) GuardedCall([&] { Combo->ItemPicked(Index); });
    });
  }
  std::string Text() const override { return Box()->currentText().toStdString(); }
  int ItemIndex() const override { return Box()->currentIndex(); }
  void ItemsChanged() override {
    const QString text = Box()->currentText();
    const QSignalBlocker block(Box());
    Box()->clear();
    for (int i = 0; i < FCombo->Items()->Count(); ++i) Box()->addItem(QString::fromStdString(FCombo->Items()->Get(i)));
    Box()->setCurrentIndex(-1);
    Box()->setEditText(text);
    Box()->FitList();
  }
  void FontChanged() override {
    NativeWindow::FontChanged();
    Box()->FitList();
  }
  int FittingWidth() const override { return Box()->FittingWidth(); }
  void ItemIndexChanged() override {
    const QSignalBlocker block(Box());
    const int index = FCombo->StoredItemIndex();
    Box()->setCurrentIndex(index);
    if (index < 0) Box()->setEditText(QString());
  }
  void TextChanged() override {
    const QSignalBlocker block(Box());
    const QString text = QString::fromStdString(FCombo->Caption());
    Box()->setCurrentIndex(Box()->findText(text, Qt::MatchExactly));
    Box()->setEditText(text);
  }
  bool DroppedDown() const override { return Box()->view() && Box()->view()->isVisible(); }
  void DroppedDownChanged() override {
    if (FCombo->DroppedDown())
      Box()->showPopup();
    else
      Box()->hidePopup();
  }

 private:
  static QComboBox* NewCombo(TComboBox* Combo) {
    auto* box = new ComboWidget(Combo, ParentWidget(Combo));
    box->setEditable(true);
    // Enter picks or goes to the form; it never adds the text as an item.
    box->setInsertPolicy(QComboBox::NoInsert);
    box->setCompleter(nullptr);
    return box;
  }
  ComboWidget* Box() const { return static_cast<ComboWidget*>(FWidget.data()); }
  TComboBox* FCombo;
};

}  // namespace

std::unique_ptr<TComboBoxWindow> MakeComboBoxWindow(TComboBox* ComboBox) {
  return std::make_unique<ComboBoxWindow>(ComboBox);
}

TComboBox* ComboOfWidget(QObject* Object) {
  auto* box = qobject_cast<ComboWidget*>(Object);
  return box ? box->Control() : nullptr;
}

}  // namespace vclqt

#include "ComboBox.moc"
