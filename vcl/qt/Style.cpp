// The application's style: the desktop's own (or the one QT_STYLE_OVERRIDE
// names), with one change of timing. A menu bar makes its overflow button
// when it is made, and that button's icon is read from image files, for
// which Qt loads every image decoder it has, each a library of its own. The
// button shows only when the window is too narrow for the menus, so its
// icon is read when it is first drawn, not while the main window is built.
#include <QAbstractScrollArea>
#include <QApplication>
#include <QComboBox>
#include <QIconEngine>
#include <QPainter>
#include <QPointer>
#include <QProxyStyle>
#include <QStyleFactory>
#include <QStyleOption>
#include <algorithm>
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

// Where a box with the keyboard focus shows it: a ring of the highlight
// colour, two pixels wide, inside its edge (the styles' own 1-pixel tint is
// hard to see).
void FocusRing(QPainter* Painter, const QStyleOption* Option) {
  const qreal width = 2;
  QPen pen(Option->palette.color(QPalette::Active, QPalette::Highlight), width);
  pen.setJoinStyle(Qt::MiterJoin);
  Painter->save();
  Painter->setRenderHint(QPainter::Antialiasing, false);
  Painter->setPen(pen);
  Painter->setBrush(Qt::NoBrush);
  Painter->drawRect(QRectF(Option->rect).adjusted(width / 2, width / 2, -width / 2, -width / 2));
  Painter->restore();
}

bool HasFocus(const QStyleOption* Option, const QWidget* Widget) {
  return (Option->state & QStyle::State_HasFocus) || (Widget && Widget->hasFocus());
}

class Style : public QProxyStyle {
 public:
  explicit Style(QStyle* Base) : QProxyStyle(Base) {}

  void drawPrimitive(PrimitiveElement Element, const QStyleOption* Option, QPainter* Painter,
                     const QWidget* Widget) const override {
    QProxyStyle::drawPrimitive(Element, Option, Painter, Widget);
    // A line edit inside a combo box is framed by the combo box.
    const bool edit =
        Element == PE_PanelLineEdit && !(Widget && qobject_cast<const QComboBox*>(Widget->parentWidget()));
    if (edit && HasFocus(Option, Widget)) FocusRing(Painter, Option);
  }
  void drawControl(ControlElement Element, const QStyleOption* Option, QPainter* Painter,
                   const QWidget* Widget) const override {
    QProxyStyle::drawControl(Element, Option, Painter, Widget);
    // The frame of a text box (a memo, the help text), and a button.
    if (Element == CE_ShapedFrame && qobject_cast<const QAbstractScrollArea*>(Widget) && Widget->hasFocus())
      FocusRing(Painter, Option);
    if (Element == CE_PushButton && Widget && Widget->hasFocus()) FocusRing(Painter, Option);
  }
  void drawComplexControl(ComplexControl Control, const QStyleOptionComplex* Option, QPainter* Painter,
                          const QWidget* Widget) const override {
    QProxyStyle::drawComplexControl(Control, Option, Painter, Widget);
    const bool focused = Widget ? Widget->hasFocus() || Widget->isAncestorOf(QApplication::focusWidget())
                                : (Option->state & State_HasFocus);
    if (Control == CC_ComboBox && focused) FocusRing(Painter, Option);
  }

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
