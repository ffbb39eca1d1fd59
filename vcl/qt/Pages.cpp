// Leaving the screen: text onto the clipboard, the desktop's save-file
// dialog, and a page written by Qt's PDF writer or sent to a printer (through
// the print module, loaded at the first print).
#include <dlfcn.h>
#include <QClipboard>
#include <QFileDialog>
#include <QFileInfo>
#include <QGuiApplication>
#include <QImage>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>

#include <QCoreApplication>
#include <string>
#include <vector>

#include "Forms.h"
#include "Page.h"
#include "qt/QtAccess.h"
#include "qt/QtParts.h"
#include "qt/Text.h"
#include "qt/print/PrintJob.h"

#ifndef VCL_PRINT_MODULE_INSTALLED
#define VCL_PRINT_MODULE_INSTALLED ""
#endif
#ifndef VCL_PRINT_MODULE_BUILT
#define VCL_PRINT_MODULE_BUILT ""
#endif

namespace vclqt {

namespace {

QWidget* DialogParent(TCustomForm* Owner) { return Owner ? OuterWidget(Owner) : nullptr; }

QImage ToImage(const TBitmap& Bitmap) {
  QImage image(Bitmap.DeviceWidth(), Bitmap.DeviceHeight(), QImage::Format_RGB32);
  for (int y = 0; y < Bitmap.DeviceHeight(); ++y) {
    const uint32_t* src = Bitmap.ScanLine(y);
    auto* dst = reinterpret_cast<uint32_t*>(image.scanLine(y));
    // Blue, green, red in memory as in Qt's RGB32; the spare byte is ours.
    for (int x = 0; x < Bitmap.DeviceWidth(); ++x) dst[x] = src[x] | 0xFF000000u;
  }
  return image;
}

// A file gets the page's own size; paper gets the standard size nearest to it.
QPageLayout LayoutOf(const TPage& Page, bool Paper) {
  const QPageSize size(QSize(Page.WidthPt(), Page.HeightPt()), QString(),
                       Paper ? QPageSize::FuzzyMatch : QPageSize::ExactMatch);
  return QPageLayout(size, QPageLayout::Portrait, QMarginsF(0, 0, 0, 0));
}

// Draws Page on a painter whose device has Dpi pixels to the inch; the
// page's pixels are mapped onto the device's.
void Paint(const TPage& Page, QPainter& Painter, int DeviceDpi) {
  const double k = static_cast<double>(DeviceDpi) / Page.Dpi();
  Painter.scale(k, k);
  for (const TPagePicture& p : Page.Pictures()) {
    Painter.setRenderHint(QPainter::LosslessImageRendering, !p.Photo);
    Painter.drawImage(QPoint(p.X, p.Y), ToImage(*p.Bitmap));
  }
  Painter.setPen(Qt::black);
  for (const TPageText& t : Page.Texts()) {
    TFont f;
    Page.ApplyFont(t.Font, f);
    const QFont font = ToQFont(f);
    Painter.setFont(font);
    // A pixel size is in the page's pixels, which the scale maps.
    const QFontMetrics metrics(font, Painter.device());
    Painter.drawText(QPointF(t.X, t.Y + metrics.ascent()), QString::fromStdString(t.Text));
  }
}

}  // namespace

bool SetClipboardText(const std::string& Text) {
  QClipboard* clipboard = QGuiApplication::clipboard();
  if (!clipboard) return false;
  clipboard->setText(QString::fromStdString(Text), QClipboard::Clipboard);
  return true;
}

std::string AskSaveFileName(TCustomForm* Owner, const std::string& Caption, const std::string& Suggested,
                            const std::string& Filters) {
  // The desktop's own dialog where the platform offers one. Qt's own one is
  // kept above the option popups, which stay on top of everything else.
  QFileDialog dialog(DialogParent(Owner), QString::fromStdString(Caption), QString(), QString::fromStdString(Filters));
  dialog.setAcceptMode(QFileDialog::AcceptSave);
  dialog.selectFile(QString::fromStdString(Suggested));
  dialog.setWindowFlag(Qt::WindowStaysOnTopHint);
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return {};
  return dialog.selectedFiles().front().toStdString();
}

bool WritePdf(const TPage& Page, const std::string& Path, const std::string& Title, std::string& Error) {
  QPdfWriter writer(QString::fromStdString(Path));
  writer.setResolution(Page.Dpi());
  writer.setPageLayout(LayoutOf(Page, false));
  writer.setTitle(QString::fromStdString(Title));
  writer.setCreator(QGuiApplication::applicationName());
  QPainter painter;
  if (!painter.begin(&writer)) {
    Error = "The file " + Path + " cannot be written.";
    return false;
  }
  Paint(Page, painter, writer.resolution());
  if (!painter.end() || !QFileInfo(QString::fromStdString(Path)).isFile()) {
    Error = "The file " + Path + " cannot be written.";
    return false;
  }
  return true;
}

bool WritePng(const TBitmap& Bitmap, const std::string& Path, std::string& Error) {
  if (!ToImage(Bitmap).save(QString::fromStdString(Path), "PNG")) {
    Error = "The file " + Path + " cannot be written.";
    return false;
  }
  return true;
}

namespace {

// The print module lies beside the program's private libraries once
// installed, and where the build made it in a build tree; never elsewhere.
PrintFunction LoadPrintModule(std::string& Error) {
  static PrintFunction entry = nullptr;
  static std::string failure;
  if (entry || !failure.empty()) {
    Error = failure;
    return entry;
  }
  std::vector<std::string> places;
  const std::string dir = QCoreApplication::applicationDirPath().toStdString();
  if (!dir.empty() && std::string(VCL_PRINT_MODULE_INSTALLED)[0] != '\0')
    places.push_back(dir + "/" + VCL_PRINT_MODULE_INSTALLED);
  if (std::string(VCL_PRINT_MODULE_BUILT)[0] != '\0') places.emplace_back(VCL_PRINT_MODULE_BUILT);
  std::string why = "no print module was built";
  for (const std::string& place : places) {
    void* module = dlopen(place.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!module) {
      why = dlerror();
      continue;
    }
    if ((entry = reinterpret_cast<PrintFunction>(dlsym(module, kPrintEntry)))) return entry;
    why = place + " has no entry " + kPrintEntry;
  }
  failure = "Printing is not available: " + why + ".";
  Error = failure;
  return nullptr;
}

}  // namespace

bool PrintPage(TCustomForm* Owner, const TPage& Page, const std::string& Title, const std::string& ToFile,
               std::string& Error) {
  Error.clear();
  const PrintFunction print = LoadPrintModule(Error);
  if (!print) return false;
  PrintJob job;
  job.Parent = DialogParent(Owner);
  job.Title = QString::fromStdString(Title);
  job.ToFile = QString::fromStdString(ToFile);
  job.Layout = LayoutOf(Page, true);
  job.Paint = [&Page](QPainter& Painter, int Dpi) { Paint(Page, Painter, Dpi); };
  const bool printed = print(job);
  Error = job.Error.toStdString();
  return printed;
}

}  // namespace vclqt
