#include "qt/Text.h"

#include <QFile>
#include <QFontDatabase>
#include <QFontInfo>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <cmath>
#include <map>
#include <vector>

#include <fontconfig/fontconfig.h>

#include "Graphics.h"
#include "qt/StartupMeasures.h"

namespace vclqt {

namespace {

const char* const kMsSansSerifFile = "/usr/share/wine/fonts/ms_sans_serif.ttf";

// The face is outside fontconfig's path, so it is registered with Qt once, on
// first need. Returns the family Qt knows it by, empty when missing.
const QString& MsSansSerifFamily() {
  static const QString family = [] {
    if (!QFile::exists(kMsSansSerifFile)) return QString();
    int id = QFontDatabase::addApplicationFont(kMsSansSerifFile);
    if (id < 0) return QString();
    QStringList fams = QFontDatabase::applicationFontFamilies(id);
    return fams.isEmpty() ? QString() : fams.first();
  }();
  return family;
}

// The family fontconfig shows for Name, a face's or an alias's such as
// "Sans Serif": the family of its best match, empty when none.
QString FontconfigFamily(const QString& Name) {
  FcPattern* pattern = FcPatternCreate();
  if (!pattern) return {};
  const QByteArray utf8 = Name.toUtf8();
  FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(utf8.constData()));
  FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
  FcDefaultSubstitute(pattern);
  FcResult result = FcResultNoMatch;
  FcPattern* match = FcFontMatch(nullptr, pattern, &result);
  QString family;
  FcChar8* value = nullptr;
  if (match && FcPatternGetString(match, FC_FAMILY, 0, &value) == FcResultMatch && value)
    family = QString::fromUtf8(reinterpret_cast<const char*>(value));
  if (match) FcPatternDestroy(match);
  FcPatternDestroy(pattern);
  return family;
}

// Names that are no installed family, with the family fontconfig shows for
// each (empty when none): a handful at most. The font thread asks for the
// name Qt's desktop themes give the desktop's face when they know no other.
const char* const kGenericSans = "Sans Serif";
std::map<QString, QString>& AliasFamilies() {
  static std::map<QString, QString> families;
  return families;
}

bool Same(const std::string& A, const char* B) {
  return QString::fromStdString(A).compare(QLatin1String(B), Qt::CaseInsensitive) == 0;
}

}  // namespace

void LoadFontConfiguration() {
  FcInit();
  const QString generic = QString::fromLatin1(kGenericSans);
  AliasFamilies()[generic] = FontconfigFamily(generic);
}

void LoadFontDatabase() {
  (void)QFontDatabase::families();
  (void)MsSansSerifFamily();
}

QFont WithInstalledFamily(QFont Font) {
  AwaitFontWarmUp();
  const QString name = Font.family();
  auto known = AliasFamilies().find(name);
  if (known == AliasFamilies().end()) {
    if (QFontDatabase::hasFamily(name)) return Font;
    known = AliasFamilies().emplace(name, FontconfigFamily(name)).first;
  }
  if (!known->second.isEmpty()) Font.setFamilies({known->second});
  return Font;
}

QString MapFontFamily(const std::string& Name) {
  AwaitFontWarmUp();
  if (Same(Name, "MS Sans Serif")) {
    const QString& f = MsSansSerifFamily();
    return f.isEmpty() ? QStringLiteral("Liberation Sans") : f;
  }
  if (Same(Name, "Arial")) return QStringLiteral("Liberation Sans");
  if (Same(Name, "Verdana")) return QStringLiteral("DejaVu Sans");
  return QString::fromStdString(Name);
}

QFont ToQFont(const TFont& Font) {
  AwaitFontWarmUp();
  QFont f;
  const int h = Font.Height();
  QString family = MapFontFamily(Font.Name());
  // The free MS Sans Serif face holds a single bitmap strike, the 8-point one
  // (em 11, cell 13); it cannot grow, so other sizes take a scalable stand-in.
  const bool strike = family == MsSansSerifFamily() && !family.isEmpty();
  // On a dense screen the widgets would show the strike's small glyphs spread
  // over doubled advances: they take the stand-in at every size.
  const bool dense = qGuiApp && qGuiApp->devicePixelRatio() > 1.0;
  const bool strikeSize = !dense && (h == 0 || (h <= -10 && h >= -12) || (h >= 12 && h <= 14));
  if (strike && !strikeSize) family = QStringLiteral("Liberation Sans");
  f.setFamilies({family, QStringLiteral("DejaVu Sans")});
  // Text must look the same on every screen: no subpixel colour fringes, and
  // glyphs snapped to whole pixels as the original small fonts were. The faces
  // cover every character the program shows, so no per-character fallback is
  // set up: building that list cost a tenth of start-up.
  f.setStyleStrategy(QFont::StyleStrategy(QFont::NoSubpixelAntialias | QFont::NoFontMerging));
  f.setHintingPreference(QFont::PreferFullHinting);
  f.setBold(Font.Style().Bold);
  f.setItalic(Font.Style().Italic);
  f.setUnderline(Font.Style().Underline);
  f.setStrikeOut(Font.Style().StrikeOut);

  int px;
  if (strike && strikeSize) {
    // Its strike gives a 13-pixel cell (ascent 11 + descent 2) with the line
    // height 13 of the original 8-point face.
    px = 11;
  } else if (h < 0) {
    // GDI's negative height is the em height, which is Qt's pixel size.
    px = -h;
  } else if (h > 0) {
    // A positive height names the whole cell: scale the em so that ascent plus
    // descent fill it, measured on a large size to keep the ratio exact.
    QFont probe = f;
    probe.setPixelSize(100);
    QFontMetricsF m(probe);
    double cell = m.ascent() + m.descent();
    px = cell > 0 ? static_cast<int>(std::lround(h * 100.0 / cell)) : h;
  } else {
    px = 11;  // 0 asks for the default size
  }
  f.setPixelSize(std::max(1, px));
  return f;
}

namespace {

// A resolved font with its metrics, shared by everyone drawing with it.
class QtTextFace : public TTextFace {
 public:
  explicit QtTextFace(const QFont& F)
      : FFont(F), FMetrics(F), FAscent(FMetrics.ascent()), FHeight(FMetrics.ascent() + FMetrics.descent()) {}
  int Ascent() const override { return FAscent; }
  int Height() const override { return FHeight; }
  int TextWidth(std::string_view Utf8) const override {
    return FMetrics.horizontalAdvance(QString::fromUtf8(Utf8.data(), static_cast<qsizetype>(Utf8.size())));
  }
  void DrawText(TBitmap& Target, int X, int Y, const TRect& Clip, uint32_t Rgb, std::string_view Utf8) const override {
    const int w = Target.DeviceWidth(), h = Target.DeviceHeight();
    if (w <= 0 || h <= 0 || Clip.IsEmpty()) return;
    // The bitmap's rows are contiguous 0xXXRRGGBB words: Qt's RGB32 layout.
    QImage image(reinterpret_cast<uchar*>(Target.ScanLine(0)), w, h, static_cast<qsizetype>(w) * 4,
                 QImage::Format_RGB32);
    QPainter painter(&image);
    painter.setClipRect(QRect(Clip.Left, Clip.Top, Clip.Width(), Clip.Height()));
    painter.setFont(FFont);
    painter.setPen(QColor(Rgb & 0xFF, (Rgb >> 8) & 0xFF, (Rgb >> 16) & 0xFF));
    painter.drawText(QPoint(X, Y + FAscent), QString::fromUtf8(Utf8.data(), static_cast<qsizetype>(Utf8.size())));
  }

 private:
  QFont FFont;
  QFontMetrics FMetrics;
  int FAscent;
  int FHeight;
};

}  // namespace

std::shared_ptr<const TTextFace> TextFaceFor(const TFont& Font) {
  if (!qGuiApp) throw EInvalidOperation("Text needs the application to be initialised");
  // A handful of fonts is in use at any time; a short most-recent-first list
  // beats hashing and keeps QFont/QFontMetrics construction off the paint path.
  struct Slot {
    std::string Name;
    int Height;
    TFontStyles Style;
    std::shared_ptr<const TTextFace> Entry;
  };
  static std::vector<Slot> cache;
  // Fonts must go before Qt's font system does at application end.
  static bool registered = false;
  if (!registered) {
    registered = true;
    qAddPostRoutine([] {
      cache.clear();
      registered = false;
    });
  }
  constexpr size_t kMax = 16;
  for (size_t i = 0; i < cache.size(); ++i) {
    Slot& s = cache[i];
    if (s.Height == Font.Height() && s.Style == Font.Style() && s.Name == Font.Name()) {
      if (i != 0) std::swap(cache[i], cache[0]);
      return cache[0].Entry;
    }
  }
  auto entry = std::make_shared<const QtTextFace>(ToQFont(Font));
  if (cache.size() >= kMax) cache.pop_back();
  cache.insert(cache.begin(), Slot{Font.Name(), Font.Height(), Font.Style(), entry});
  return entry;
}

}  // namespace vclqt
