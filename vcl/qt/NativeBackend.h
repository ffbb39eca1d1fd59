// The Qt side of a standard control: one native widget, hooked up to the layer.
#pragma once

#include <QEvent>
#include <QObject>
#include <QPointer>

#include "qt/Backend.h"

class TNativeBackend : public TWinBackend, public QObject {
 public:
  TNativeBackend(TWinControl* Control, QWidget* Widget);
  ~TNativeBackend() override;
  QWidget* Client() const override { return FWidget; }

 protected:
  // Pointer crossings, typed characters and clicks reach the control.
  bool eventFilter(QObject* Watched, QEvent* E) override;
  QPointer<QWidget> FWidget;
};
