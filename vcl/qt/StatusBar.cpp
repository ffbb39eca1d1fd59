// The status bar: its panels side by side, each framed by its bevel.
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>

#include "ComCtrls.h"
#include "qt/NativeControl.h"
#include "qt/QtParts.h"

namespace vclqt {

namespace {

// Shows the bar as a row of framed labels, rebuilt from the control's current state at each change
// rather than updated in place. The constructor must set the layout before it calls PanelsChanged,
// which fetches it back from the widget.
class StatusBarWindow : public NativeWindow<TStatusBarWindow> {
 public:
  explicit StatusBarWindow(TStatusBar* Bar) : NativeWindow(Bar, new QFrame(ParentWidget(Bar))), FBar(Bar) {
    auto* layout = new QHBoxLayout(FWidget);
    layout->setContentsMargins(0, 2, 0, 0);
    layout->setSpacing(2);
    PanelsChanged();
  }
  void PanelsChanged() override {
    auto* layout = static_cast<QHBoxLayout*>(FWidget->layout());
    // takeAt gives up the item but not its label, still a child of FWidget, so both are deleted; a
    // stretch has no widget, and deleting null does nothing.
    while (QLayoutItem* item = layout->takeAt(0)) {
      delete item->widget();
      delete item;
    }
    auto add = [&](const std::string& Text, int Width, TStatusPanelBevel Bevel, bool Last) {
      auto* label = new QLabel(QString::fromStdString(Text), FWidget);
      label->setFrameShape(Bevel == pbNone ? QFrame::NoFrame : QFrame::Panel);
      label->setFrameShadow(Bevel == pbRaised ? QFrame::Raised : QFrame::Sunken);
      label->setContentsMargins(2, 0, 2, 0);
      // The last panel ignores Width and takes the rest: in a bar 300 wide, panels of 100, 50 and
      // 80 get 100, 50 and 146, after two gaps of 2.
      if (Last)
        layout->addWidget(label, 1);
      else {
        label->setFixedWidth(Width);
        layout->addWidget(label);
      }
    };
    if (FBar->SimplePanel()) {
      add(FBar->SimpleText(), 0, pbNone, true);
      return;
    }
    const int n = FBar->Panels()->Count();
    for (int i = 0; i < n; ++i) {
      const TStatusPanel* p = FBar->Panels()->Items(i);
      add(p->Text(), p->Width(), p->Bevel(), i == n - 1);
    }
    if (n == 0) layout->addStretch(1);
  }

 private:
  TStatusBar* FBar;
};

}  // namespace

std::unique_ptr<TStatusBarWindow> MakeStatusBarWindow(TStatusBar* StatusBar) {
  return std::make_unique<StatusBarWindow>(StatusBar);
}

}  // namespace vclqt
