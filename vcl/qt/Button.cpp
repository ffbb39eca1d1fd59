// The push button.
#include <QPushButton>

#include "Forms.h"
#include "StdCtrls.h"
#include "qt/NativeControl.h"
#include "qt/QtParts.h"

namespace vclqt {

namespace {

// Shows a TButton as a QPushButton: the caption is copied to the widget at construction and again
// in TextChanged, and a click on the widget runs the control's Click inside GuardedCall.
class ButtonWindow : public NativeWindow<TControlWindow> {
 public:
  explicit ButtonWindow(TButton* Button) : NativeWindow(Button, new QPushButton(ParentWidget(Button))) {
    auto* b = static_cast<QPushButton*>(FWidget.data());
    b->setText(QString::fromStdString(Button->Caption()));
    // Enter and Escape are the form's business (its default and cancel buttons).
    b->setAutoDefault(false);
    // The weak reference is tested before Button is touched, so a click that arrives after the
    // control is gone does nothing.
    QObject::connect(b, &QPushButton::clicked, b, [Button, alive = Button->WeakRef()] {
      if (!alive.expired()) GuardedCall([&] { Button->Click(); });
    });
  }
  void TextChanged() override {
    static_cast<QPushButton*>(FWidget.data())->setText(QString::fromStdString(FControl->Caption()));
  }
};

}  // namespace

std::unique_ptr<TControlWindow> MakeButtonWindow(TButton* Button) { return std::make_unique<ButtonWindow>(Button); }

}  // namespace vclqt
