// A page for the printer, handed to the print module (libvcl_qt_print), which
// alone links Qt's print support: loaded at the first print, it costs the
// program's start nothing.
#pragma once

#include <QPageLayout>
#include <QString>
#include <functional>

class QPainter;
class QWidget;

namespace vclqt {

struct PrintJob {
  QWidget* Parent = nullptr;  // of the print dialog
  QString Title;
  QString ToFile;  // empty: the system's print dialog chooses the printer
  QPageLayout Layout;
  // Draws the page on a painter whose device has the dots per inch given.
  std::function<void(QPainter&, int)> Paint;
  QString Error;  // set when the page could not be printed
};

// The module's one entry: false when the dialog was cancelled or the page
// could not be printed (then with Error).
using PrintFunction = bool (*)(PrintJob&);
inline constexpr const char* kPrintEntry = "vclqt_print";

}  // namespace vclqt
