// Prints the text on the clipboard of the display in DISPLAY, as another
// program would paste it:
//   clipboard_text
#include <QApplication>
#include <QClipboard>
#include <cstdio>

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  std::printf("%s\n", QApplication::clipboard()->text().toUtf8().constData());
  return 0;
}
