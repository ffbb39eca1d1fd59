// Packs the icon's pictures into what the program embeds for its windows:
// for each picture its width, its height and its pixels 0xAARRGGBB, row by
// row, as 32-bit numbers in the machine's order. The window system takes
// them as they are, so the program decodes nothing at start.
//   pack_window_icon OUT PNG...
#include <QFile>
#include <QImage>
#include <cstdint>
#include <cstdio>
#include <vector>

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: %s OUT PNG...\n", argv[0]);
    return 2;
  }
  std::vector<uint32_t> data;
  for (int i = 2; i < argc; ++i) {
    const QImage image = QImage(QString::fromLocal8Bit(argv[i])).convertToFormat(QImage::Format_ARGB32);
    if (image.isNull()) {
      std::fprintf(stderr, "%s: cannot read %s\n", argv[0], argv[i]);
      return 1;
    }
    data.push_back(static_cast<uint32_t>(image.width()));
    data.push_back(static_cast<uint32_t>(image.height()));
    for (int y = 0; y < image.height(); ++y) {
      const auto* row = reinterpret_cast<const uint32_t*>(image.constScanLine(y));
      data.insert(data.end(), row, row + image.width());
    }
  }
  QFile out(QString::fromLocal8Bit(argv[1]));
  const auto bytes = static_cast<qint64>(data.size() * sizeof(uint32_t));
  if (!out.open(QIODevice::WriteOnly) || out.write(reinterpret_cast<const char*>(data.data()), bytes) != bytes) {
    std::fprintf(stderr, "%s: cannot write %s\n", argv[0], argv[1]);
    return 1;
  }
  return 0;
}
