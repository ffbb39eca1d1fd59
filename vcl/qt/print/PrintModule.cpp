/*
 * Sets up a printer from the job, lets the dialog or the file name choose the target, then runs
 * the job's paint callback.
 */
#include <QPainter>
#include <QPrintDialog>
#include <QPrinter>

#include "PrintJob.h"

extern "C" __attribute__((visibility("default"))) bool vclqt_print(vclqt::PrintJob& Job) {
  Job.Error.clear();
  QPrinter printer(QPrinter::HighResolution);
  printer.setDocName(Job.Title);
  // Puts the painter's origin at the paper's corner, so Paint must allow for the margins itself.
  printer.setFullPage(true);
  printer.setPageLayout(Job.Layout);
  if (Job.ToFile.isEmpty()) {
    QPrintDialog dialog(&printer, Job.Parent);
    dialog.setWindowFlag(Qt::WindowStaysOnTopHint);
    if (dialog.exec() != QDialog::Accepted) return false;
  } else {
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(Job.ToFile);
  }
  QPainter painter;
  if (!painter.begin(&printer)) {
    Job.Error = "The printer cannot be started.";
    return false;
  }
  // Read only now, since the dialog may have changed the resolution.
  Job.Paint(painter, printer.resolution());
  if (!painter.end()) {
    Job.Error = "The page could not be printed.";
    return false;
  }
  return true;
}
