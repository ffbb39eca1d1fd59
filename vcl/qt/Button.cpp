// The push button.
#include <QPushButton>

#include "Forms.h"
#include "StdCtrls.h"
#include "qt/NativeControl.h"
#include "qt/QtParts.h"

namespace vclqt {

namespace {

class ButtonWindow : public NativeWindow<TControlWindow> {
 public:
  explicit ButtonWindow(TButton* Button) : NativeWindow(Button, new QPushButton(ParentWidget(Button))) {
    auto* b = static_cast<QPushButton*>(FWidget.data());
    b->setText(QString::fromStdString(Button->Caption()));
    // Enter and Escape are the form's business (its default and cancel
    // buttons); the default button is drawn as one.
    b->setAutoDefault(false);
    b->setDefault(Button->Default());
    QObject::connect(b, &QPushButton::clicked, b, [Button, alive = Button->WeakRef()] {
      if (!alive.expired()) GuardedCall([&] { Button->Click(); });
    });
  }
  void TextChanged() override {
    auto* b = static_cast<QPushButton*>(FWidget.data());
    b->setText(QString::fromStdString(FControl->Caption()));
    b->setDefault(static_cast<TButton*>(FControl)->Default());
  }
};

}  // namespace

std::unique_ptr<TControlWindow> MakeButtonWindow(TButton* Button) { return std::make_unique<ButtonWindow>(Button); }

}  // namespace vclqt
