// The drop-down list whose text can also be typed.
#include <QAbstractItemView>
#include <QComboBox>
#include <QLineEdit>

#include "Forms.h"
#include "StdCtrls.h"
#include "qt/NativeControl.h"
#include "qt/QtParts.h"

namespace vclqt {

namespace {

class ComboBoxWindow : public NativeWindow<TComboBoxWindow> {
 public:
  explicit ComboBoxWindow(TComboBox* Combo) : NativeWindow(Combo, NewCombo(Combo)), FCombo(Combo) {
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
  }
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
    auto* box = new QComboBox(ParentWidget(Combo));
    box->setEditable(true);
    // Enter picks or goes to the form; it never adds the text as an item.
    box->setInsertPolicy(QComboBox::NoInsert);
    box->setCompleter(nullptr);
    return box;
  }
  QComboBox* Box() const { return static_cast<QComboBox*>(FWidget.data()); }
  TComboBox* FCombo;
};

}  // namespace

std::unique_ptr<TComboBoxWindow> MakeComboBoxWindow(TComboBox* ComboBox) {
  return std::make_unique<ComboBoxWindow>(ComboBox);
}

}  // namespace vclqt
