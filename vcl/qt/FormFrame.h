// The Qt window of a form: it turns Qt's window events into the form
// window's and the core's.
#pragma once

#include <QMainWindow>

class TCustomForm;

namespace vclqt {

class FormWindow;

class FormFrame : public QMainWindow {
 public:
  FormFrame(FormWindow* Owner, TCustomForm* Form) : FOwner(Owner), FForm(Form) {}

 protected:
  void closeEvent(QCloseEvent* E) override;
  void moveEvent(QMoveEvent* E) override;
  void resizeEvent(QResizeEvent* E) override;
  void mousePressEvent(QMouseEvent* E) override;
  void mouseMoveEvent(QMouseEvent* E) override;
  void paintEvent(QPaintEvent* E) override;
  void showEvent(QShowEvent* E) override;
  void changeEvent(QEvent* E) override;
  bool focusNextPrevChild(bool Next) override;
  void leaveEvent(QEvent* E) override;
  bool event(QEvent* E) override;

 private:
  FormWindow* FOwner;
  TCustomForm* FForm;
  bool FBackgroundDue = false;
};

}  // namespace vclqt
