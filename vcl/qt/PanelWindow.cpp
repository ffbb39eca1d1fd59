#include "qt/PanelWindow.h"

#include <QAccessible>
#include <QApplication>
#include <QMenuBar>
#include <QMouseEvent>
#include <QPainter>
#include <QTimer>

#include "FloatingPanel.h"
#include "Input.h"
#include "qt/FormWindow.h"
#include "qt/Surface.h"
#include "qt/Text.h"
#include "qt/ToolCaption.h"

namespace vclqt {

namespace {

Qt::CursorShape CursorOver(panel::TParts Part) {
  Qt::Edges edges;
  if (Part & panel::ptLeft) edges |= Qt::LeftEdge;
  if (Part & panel::ptRight) edges |= Qt::RightEdge;
  if (Part & panel::ptTop) edges |= Qt::TopEdge;
  if (Part & panel::ptBottom) edges |= Qt::BottomEdge;
  return CursorFor(edges);
}

QRect ToQRect(const TRect& R) { return QRect(R.Left, R.Top, R.Width(), R.Height()); }

}  // namespace

// ---------------------------------------------------------------- PanelFrame

PanelFrame::PanelFrame(TCustomForm* Form, QWidget* Parent) : QWidget(Parent), FForm(Form), FAlive(Form->WeakRef()) {
  setAttribute(Qt::WA_OpaquePaintEvent);
  setMouseTracking(true);
  // Screen readers see a window with its title.
  setAccessibleName(QString::fromStdString(Form->Caption()));
}

TPoint PanelFrame::InHost(const QPointF& Local) const {
  const QPoint p = mapToParent(Local.toPoint());
  return {p.x(), p.y()};
}

void PanelFrame::paintEvent(QPaintEvent*) {
  if (FAlive.expired()) return;
  QPainter p(this);
  const TRect m = panel::Margins();
  const QRect caption(m.Left, panel::kEdge, width() - m.Left - m.Right, panel::kCaptionHeight);
  // The edges in the window's colour, framed by a dark line.
  p.fillRect(rect(), palette().color(QPalette::Window));
  p.setPen(palette().color(QPalette::Shadow));
  p.drawRect(rect().adjusted(0, 0, -1, -1));
  // Active or not is the panel's own, whatever the window it lies in.
  QPalette colours = palette();
  colours.setCurrentColorGroup(QPalette::Active);
  PaintCaption(p, caption, ToQRect(panel::CloseBox(width())), windowTitle(), FForm->Active(), FBoxPressed, colours,
               font());
}

void PanelFrame::mousePressEvent(QMouseEvent* E) {
  if (E->button() != Qt::LeftButton || FAlive.expired()) return;
  FBoxPressed =
      panel::PartAt({E->position().toPoint().x(), E->position().toPoint().y()}, width(), height()) == panel::ptCloseBox;
  if (FBoxPressed) update();
  DeliverPanelFrameDown(FForm, mbLeft, InHost(E->position()));
}

void PanelFrame::mouseMoveEvent(QMouseEvent* E) {
  if (FAlive.expired()) return;
  const QPoint at = E->position().toPoint();
  if (!(E->buttons() & Qt::LeftButton)) setCursor(CursorOver(panel::PartAt({at.x(), at.y()}, width(), height())));
  DeliverPanelFrameMove(FForm, InHost(E->position()));
}

void PanelFrame::mouseReleaseEvent(QMouseEvent* E) {
  if (E->button() != Qt::LeftButton || FAlive.expired()) return;
  if (FBoxPressed) {
    FBoxPressed = false;
    update();
  }
  DeliverPanelFrameUp(FForm, mbLeft, InHost(E->position()));
}

void PanelFrame::leaveEvent(QEvent* E) {
  QWidget::leaveEvent(E);
  if (!FAlive.expired()) DeliverPointerLeave(FForm);
}

bool PanelFrame::focusNextPrevChild(bool Next) {
  // Tab inside the panel: the core moves the focus through the panel's form.
  if (FAlive.expired()) return true;
  TWinControl* from = OwningControl(QApplication::focusWidget());
  if (!from || GetParentForm(from) != FForm) from = FForm;
  DeliverKey(from, 9, Next ? 0 : ssShift);
  return true;
}

// ---------------------------------------------------------------- PanelWindow

PanelWindow::PanelWindow(TCustomForm* Form, TCustomForm* Host) : WidgetWindow(Form), FForm(Form) {
  auto* host = dynamic_cast<FormWindow*>(HostOf(Host));
  FFrame = new PanelFrame(Form, host ? host->Client() : nullptr);
  FFrame->hide();
  FClient = new SurfaceWidget(Form, FFrame);
  Attach(FClient);
  Attach(FFrame);
  if (host) host->PanelCreated();
  FFrame->setFont(ToQFont(*Form->Font()));
  TextChanged();
  BoundsChanged();
}

PanelWindow::~PanelWindow() {
  FormWindow::PanelGoing(FForm);
  delete FFrame.data();
  FormWindow::PanelGoing(nullptr);
}

QWidget* PanelWindow::Client() const { return FClient; }

void PanelWindow::BoundsChanged() {
  if (!FFrame) return;
  const TRect m = panel::Margins();
  const TRect b = FForm->BoundsInHost();
  FFrame->setGeometry(b.Left, b.Top, b.Width(), b.Height());
  FClient->setGeometry(m.Left, m.Top, std::max(0, FForm->Width() - m.Left - m.Right),
                       std::max(0, FForm->Height() - m.Top - m.Bottom));
}

void PanelWindow::TextChanged() {
  if (!FFrame) return;
  const QString title = QString::fromStdString(FForm->Caption());
  FFrame->setWindowTitle(title);
  FFrame->setAccessibleName(title);
  FFrame->update();
}

void PanelWindow::FontChanged() {
  if (FFrame) FFrame->setFont(ToQFont(*FForm->Font()));
}

void PanelWindow::Invalidate(const TRect& R) {
  if (FClient) FClient->Invalidate(R);
}

void PanelWindow::Flush() {
  if (FClient) FClient->PaintPending();
}

void PanelWindow::Raise() {
  if (!FFrame) return;
  FFrame->raise();
  // Brought to the front, a panel that does not stay on top still stays
  // below those that do.
  if (FForm->FormStyle() == fsStayOnTop || !FFrame->parentWidget()) return;
  for (QObject* child : FFrame->parentWidget()->children())
    if (auto* other = dynamic_cast<PanelFrame*>(child); other && other->Form()->FormStyle() == fsStayOnTop)
      other->raise();
}

TRect PanelWindow::FrameMargins() const { return panel::Margins(); }

void PanelWindow::SetFocus() {
  if (!FFrame) return;
  // From a menu, the menu bar gives the keyboard back to where it was before
  // the menu opened once the entry's handler has run: asked again after that.
  if (QApplication::activePopupWidget() || qobject_cast<QMenuBar*>(QApplication::focusWidget()))
    QTimer::singleShot(0, FFrame, [this, alive = FForm->WeakRef()] {
      if (!alive.expired() && FFrame && FFrame->isVisible()) SetFocus();
    });
  Raise();
  if (QWidget* top = FFrame->window(); top && !top->isActiveWindow()) top->activateWindow();
  FocusActiveControl(FForm, FClient);
  // The focus may have been in the panel already, given while it was hidden:
  // Qt then tells no change.
  if (auto* window = dynamic_cast<FormWindow*>(HostOf(FForm->Host()))) window->KeyboardMoved();
}

bool PanelWindow::IsActive() const {
  QWidget* focus = QApplication::focusWidget();
  return FFrame && FFrame->isVisible() && FFrame->window()->isActiveWindow() && focus &&
         (focus == FFrame || FFrame->isAncestorOf(focus));
}

void PanelWindow::Show() {
  if (!FFrame) return;
  BoundsChanged();
  FClient->Render();
  FFrame->show();
  Raise();
  // Shown, a panel takes the keyboard as a new window would.
  SetFocus();
}

void PanelWindow::Hide() {
  if (!FFrame) return;
  FFrame->hide();
  // Qt has moved the focus on by now, perhaps out of this window's panels.
  if (auto* host = dynamic_cast<FormWindow*>(HostOf(FForm->Host()))) host->KeyboardMoved();
}

}  // namespace vclqt
