// Modal message boxes with the classic flag bits and answers.
#include <QApplication>
#include <QMessageBox>
#include <QPushButton>
#include <vector>

#include "Windows.h"
#include "qt/QtParts.h"

namespace vclqt {

int ShowMessageBox(const std::string& Text, const std::string& Caption, uint32_t Flags) {
  QMessageBox box;
  box.setWindowTitle(QString::fromStdString(Caption));
  box.setText(QString::fromStdString(Text));
  switch (Flags & 0xF0) {
    case MB_ICONERROR: box.setIcon(QMessageBox::Critical); break;
    case MB_ICONQUESTION: box.setIcon(QMessageBox::Question); break;
    case MB_ICONWARNING: box.setIcon(QMessageBox::Warning); break;
    case MB_ICONINFORMATION: box.setIcon(QMessageBox::Information); break;
    default: break;
  }
  struct Choice {
    QMessageBox::StandardButton Button;
    int Result;
  };
  std::vector<Choice> choices;
  switch (Flags & 0xF) {
    case MB_OKCANCEL: choices = {{QMessageBox::Ok, IDOK}, {QMessageBox::Cancel, IDCANCEL}}; break;
    case MB_ABORTRETRYIGNORE:
      choices = {{QMessageBox::Abort, IDABORT}, {QMessageBox::Retry, IDRETRY}, {QMessageBox::Ignore, IDIGNORE}};
      break;
    case MB_YESNOCANCEL:
      choices = {{QMessageBox::Yes, IDYES}, {QMessageBox::No, IDNO}, {QMessageBox::Cancel, IDCANCEL}};
      break;
    case MB_YESNO: choices = {{QMessageBox::Yes, IDYES}, {QMessageBox::No, IDNO}}; break;
    case MB_RETRYCANCEL: choices = {{QMessageBox::Retry, IDRETRY}, {QMessageBox::Cancel, IDCANCEL}}; break;
    default: choices = {{QMessageBox::Ok, IDOK}}; break;
  }
  for (const auto& c : choices) box.addButton(c.Button);
  // MB_DEFBUTTON2 and 3 name the second and third button; past the last, the first.
  size_t def = (Flags >> 8) & 0xF;
  if (def >= choices.size()) def = 0;
  box.setDefaultButton(choices[def].Button);
  // Escape and the close box answer with the cancel button, or with the only one.
  for (const auto& c : choices)
    if (c.Result == IDCANCEL || choices.size() == 1) box.setEscapeButton(box.button(c.Button));
  // Qt keeps a box without a parent above the active window; a top-most box
  // stays above every window.
  if (Flags & MB_TOPMOST) box.setWindowFlag(Qt::WindowStaysOnTopHint);
  if (Flags & (MB_SETFOREGROUND | MB_TOPMOST)) {
    box.show();
    box.raise();
    box.activateWindow();
  }
  box.exec();
  const auto clicked = box.standardButton(box.clickedButton());
  for (const auto& c : choices)
    if (c.Button == clicked) return c.Result;
  for (const auto& c : choices)
    if (c.Result == IDCANCEL) return IDCANCEL;
  return choices.size() == 1 ? choices[0].Result : IDCANCEL;
}

}  // namespace vclqt
