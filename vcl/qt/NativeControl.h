// What the windows of standard controls share: one native widget, hooked up
// to the layer for the pointer and typed keys.
#pragma once

#include <QEvent>
#include <QObject>
#include <QPointer>
#include <memory>

#include "qt/WidgetWindow.h"

namespace vclqt {

// Watches a native widget and its inner widgets (a combo box's line edit):
// pointer crossings and typed characters reach the control.
class NativeEvents : public QObject {
 public:
  NativeEvents(TWinControl* Control, QWidget* Widget);
  // Inner widgets made later (a combo box's list) report too.
  void Watch(QWidget* W);

 protected:
  bool eventFilter(QObject* Watched, QEvent* E) override;

 private:
  TWinControl* FControl;
  QPointer<QWidget> FWidget;
};

// On a screen of 16 bits a pixel, has Widget (and its inner widgets) drawn
// through a 32-bit picture: Qt's raster engine writes the glyphs of a bitmap
// face (the 8-point strike) into 16-bit buffers with half their row stride,
// each line of text torn over two half-rows. Elsewhere it does nothing.
void DrawTextThroughTrueColour(QWidget* Widget);

// The window of a standard control: its native widget, placed and shown as
// the control says.
template <class Interface>
class NativeWindow : public WidgetWindow<Interface> {
 public:
  NativeWindow(TWinControl* Control, QWidget* Widget) : WidgetWindow<Interface>(Control), FWidget(Widget) {
    this->Attach(Widget);
    FEvents = std::make_unique<NativeEvents>(Control, Widget);
    Widget->setAttribute(Qt::WA_Hover);
    DrawTextThroughTrueColour(Widget);
    this->ApplyFont();
    this->PlaceWidget();
    Widget->setEnabled(Control->Enabled());
    // What assistive technology calls it: by what it sets, not by its text.
    Widget->setAccessibleName(QString::fromStdString(Control->AccessibleName()));
    this->ShowOrHide();
  }
  ~NativeWindow() override {
    FEvents.reset();
    delete FWidget.data();
  }
  QWidget* Client() const override { return FWidget; }

 protected:
  // The parent's client widget, for constructing the native widget in place.
  static QWidget* ParentWidget(TWinControl* Control) { return WidgetHost::ParentClient(Control); }
  QPointer<QWidget> FWidget;
  std::unique_ptr<NativeEvents> FEvents;
};

}  // namespace vclqt
