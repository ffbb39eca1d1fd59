// The application's style: the desktop's own (or the one QT_STYLE_OVERRIDE
// names), with one change of timing. A menu bar makes its overflow button
// when it is made, and that button's icon is read from image files, for
// which Qt loads every image decoder it has, each a library of its own. The
// button shows only when the window is too narrow for the menus, so its
// icon is read when it is first drawn, not while the main window is built.
#include <QApplication>
#include <QIconEngine>
#include <QPainter>
#include <QPointer>
#include <QProxyStyle>
#include <QStyleFactory>
#include <QStyleOption>
#include <functional>
#include <utility>

#include "qt/QtParts.h"

namespace vclqt {

namespace {

// An icon made by Make at its first use.
class DeferredIcon : public QIconEngine {
 public:
  explicit DeferredIcon(std::function<QIcon()> Make) : FMake(std::move(Make)) {}

  void paint(QPainter* Painter, const QRect& Rect, QIcon::Mode Mode, QIcon::State State) override {
    Icon().paint(Painter, Rect, Qt::AlignCenter, Mode, State);
  }
  QPixmap pixmap(const QSize& Size, QIcon::Mode Mode, QIcon::State State) override {
    return Icon().pixmap(Size, Mode, State);
  }
  QPixmap scaledPixmap(const QSize& Size, QIcon::Mode Mode, QIcon::State State, qreal Scale) override {
    return Icon().pixmap(Size, Scale, Mode, State);
  }
  QSize actualSize(const QSize& Size, QIcon::Mode Mode, QIcon::State State) override {
    return Icon().actualSize(Size, Mode, State);
  }
  QList<QSize> availableSizes(QIcon::Mode Mode, QIcon::State State) override {
    return Icon().availableSizes(Mode, State);
  }
  bool isNull() override { return Icon().isNull(); }
  QString key() const override { return QStringLiteral("deferred"); }
  QIconEngine* clone() const override { return new DeferredIcon(*this); }

 private:
  std::function<QIcon()> FMake;
  QIcon FIcon;
  bool FMade = false;

  QIcon& Icon() {
    if (!FMade) {
      FMade = true;
      if (FMake) FIcon = FMake();
    }
    return FIcon;
  }
};

class Style : public QProxyStyle {
 public:
  explicit Style(QStyle* Base) : QProxyStyle(Base) {}

  QIcon standardIcon(StandardPixmap Which, const QStyleOption* Option, const QWidget* Widget) const override {
    if (Which != SP_ToolBarHorizontalExtensionButton && Which != SP_ToolBarVerticalExtensionButton)
      return QProxyStyle::standardIcon(Which, Option, Widget);
    // The option and the widget may be gone by then: the direction is kept,
    // which is all these icons depend on.
    const Qt::LayoutDirection direction =
        Option ? Option->direction : (Widget ? Widget->layoutDirection() : QGuiApplication::layoutDirection());
    QPointer<QStyle> base = baseStyle();
    return QIcon(new DeferredIcon([base, Which, direction] {
      if (!base) return QIcon();
      QStyleOption option;
      option.direction = direction;
      return base->standardIcon(Which, &option, nullptr);
    }));
  }
};

}  // namespace

void InstallStyle() {
  // Without a base, the proxy takes the desktop's style, as the application would.
  const QString named = qEnvironmentVariable("QT_STYLE_OVERRIDE");
  QStyle* base = named.isEmpty() ? nullptr : QStyleFactory::create(named);
  QApplication::setStyle(new Style(base));
}

}  // namespace vclqt
