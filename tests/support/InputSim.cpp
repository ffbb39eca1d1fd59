/*
 * Simulates user input for tests by feeding Qt events to the widgets behind the VCL-style
 * controls, and reads back what those widgets show. Client points are mapped to global ones
 * through a control's client widget, and keys go to an open pop-up first, then to the focused
 * widget, then to the control's own client widget. The actions that send input finish with a call
 * to Process, so the effects of posted events are in place when they return. The reading half
 * inspects the screen, a fresh rendering or Qt's own objects, and the choice matters: only the
 * screen grabs can tell that a paint never got flushed.
 */
#include "InputSim.h"

#include <algorithm>
#include <cctype>
#include <vector>

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QCloseEvent>
#include <QCursor>
#include <QElapsedTimer>
#include <QEnterEvent>
#include <QFontInfo>
#include <QGuiApplication>
#include <QImage>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPixmap>
#include <QPushButton>
#include <QScreen>
#include <QTest>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextEdit>
#include <QTimer>
#include <QWidget>
#include <QWindow>

#include "qt/QtAccess.h"

namespace sim {

namespace {
QWidget* Surface(TWinControl* Window) { return vclqt::ClientWidget(Window); }
QWidget* FocusTarget(TWinControl* Window) {
  // An open pop-up (a combo box's list) takes the keys first, as Qt routes
  // them; the test platform need not count it as the active one.
  QWidget* popup = QApplication::activePopupWidget();
  // Only searched when Qt names no active pop-up; the first visible one found is kept.
  for (QWidget* w : QApplication::topLevelWidgets())
    if (!popup && w->isVisible() && w->windowType() == Qt::Popup) popup = w;
  // A pop-up with no focused child takes the keys itself.
  if (popup) return popup->focusWidget() ? popup->focusWidget() : popup;
  QWidget* w = QApplication::focusWidget();
  // Window matters only when nothing has the focus. Otherwise the keys go to the focused widget,
  // whichever window it is in.
  return w ? w : Surface(Window);
}
}  // namespace

// Runs at least one pass even for 0 milliseconds, since the time is tested after the pass. With a
// positive time it keeps polling until that time is over, even when no events are left.
void Process(int Milliseconds) {
  QElapsedTimer t;
  t.start();
  do {
    QApplication::processEvents(QEventLoop::AllEvents, 10);
  } while (t.elapsed() < Milliseconds);
  QApplication::processEvents();
}

namespace {
// The window the test platform hands a pointer move to: the first one in its
// list that holds the point, which need not be the one on top.
QWindow* PlatformWindowAt(const QPoint& Global) {
  for (QWindow* w : QGuiApplication::topLevelWindows())
    if (w->type() != Qt::Desktop && w->isExposed() && w->geometry().contains(Global)) return w;
  return nullptr;
}

// The pointer to a screen point. A real window system tells the window on
// top, say a popup over the main window; where the test platform told one
// below it, the widget on top hears the pointer come in and move as well.
void PointerTo(const QPoint& Global) {
  QWindow* top = QGuiApplication::topLevelAt(Global);
  TPoint placed{};
  TWindowSystem* system = CurrentWindowSystem();
  // PointerPos is asked only for its result: false means the pointer's place is unknown. The
  // position it fills in is not used.
  if (top && top != PlatformWindowAt(Global) && system && !system->PointerPos(placed)) {
    // Where no one can say where the pointer is (as on Wayland), the window
    // on top alone hears it, as a compositor tells it; the one below must not.
    QTest::mouseMove(top, top->mapFromGlobal(Global));
    Process();
    return;
  }
  QCursor::setPos(Global);
  Process();
  // When the platform's choice is also the window on top, setPos has already told the right one,
  // and a second set of events would count the move twice.
  if (!top || top == PlatformWindowAt(Global)) return;
  QWidget* w = QApplication::widgetAt(Global);
  if (!w) return;
  // From the window down to the widget under the pointer, as Qt tells them.
  std::vector<QWidget*> chain;
  // Collects the widget under the pointer and its parents up to and including its window, then
  // walks the list backwards so that the window hears the enter event first.
  for (QWidget* c = w; c; c = c->isWindow() ? nullptr : c->parentWidget()) chain.push_back(c);
  for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
    const QPoint at = (*it)->mapFromGlobal(Global);
    QEnterEvent enter(at, at, Global);
    QApplication::sendEvent(*it, &enter);
  }
  const QPoint local = w->mapFromGlobal(Global);
  QMouseEvent move(QEvent::MouseMove, local, Global, Qt::NoButton, Qt::NoButton, Qt::NoModifier);
  QApplication::sendEvent(w, &move);
  Process();
}
}  // namespace

// Done is tested before the deadline on each round, so a condition met during the last wait still
// counts, and a deadline of 0 still gives one pass and one test.
bool ProcessUntil(const std::function<bool()>& Done, int DeadlineMs) {
  QElapsedTimer t;
  t.start();
  for (;;) {
    QApplication::processEvents();
    if (Done()) return true;
    if (t.elapsed() >= DeadlineMs) return false;
    QApplication::processEvents(QEventLoop::AllEvents, 5);
  }
}

void PointerToStart() {
  // Leaving before the static is set matters: without an application there is no position to keep,
  // and the start is taken on a later call.
  if (!QGuiApplication::instance()) return;
  // The first call comes before any test has moved it.
  static const QPoint start = QCursor::pos();
  if (QCursor::pos() != start) PointerTo(start);
}

void MoveTo(TWinControl* Window, int X, int Y) { PointerTo(Surface(Window)->mapToGlobal(QPoint(X, Y))); }

// The pointer is moved first, so that the widgets have had their enter and move events before the
// press arrives. The click itself is sent to the client widget.
void ClickAt(TWinControl* Window, int X, int Y) {
  QWidget* w = Surface(Window);
  PointerTo(w->mapToGlobal(QPoint(X, Y)));
  QTest::mouseClick(w, Qt::LeftButton, Qt::NoModifier, QPoint(X, Y));
  Process();
}

void Type(TWinControl* Window, const std::string& Text) {
  // The target is looked up again for each character, because a key can move the focus or open a
  // pop-up that must take the next one.
  for (char c : Text) QTest::keyClick(FocusTarget(Window), c);
  Process();
}

void TypeAtOnce(TWinControl* Window, const std::string& Utf8) {
  // Key_unknown leaves the receiver only the text to go by, and the whole string comes in a single
  // press and release.
  QTest::sendKeyEvent(QTest::Click, FocusTarget(Window), Qt::Key_unknown, QString::fromStdString(Utf8), Qt::NoModifier);
  Process();
}

void Commit(TWinControl* Window, const std::string& Utf8) {
  QInputMethodEvent commit;
  commit.setCommitString(QString::fromStdString(Utf8));
  // No key event is sent here; the text arrives only as an input method's commit string.
  QApplication::sendEvent(FocusTarget(Window), &commit);
  Process();
}

void KeyEnter(TWinControl* Window) {
  QTest::keyClick(FocusTarget(Window), Qt::Key_Return);
  Process();
}

// Strips modifier prefixes in whatever order they come until none is left, then sends what
// remains. "Ctrl+Shift+Home" gives Control and Shift with the key "Home". A longer name that is
// not in the list sends nothing.
void Key(TWinControl* Window, const std::string& Chord) {
  Qt::KeyboardModifiers mods;
  std::string key = Chord;
  for (;;) {
    if (key.rfind("Ctrl+", 0) == 0) {
      mods |= Qt::ControlModifier;
      key = key.substr(5);
    } else if (key.rfind("Alt+", 0) == 0) {
      mods |= Qt::AltModifier;
      key = key.substr(4);
    } else if (key.rfind("Shift+", 0) == 0) {
      mods |= Qt::ShiftModifier;
      key = key.substr(6);
    } else {
      break;
    }
  }
  QWidget* target = FocusTarget(Window);
  if (key == "Down")
    QTest::keyClick(target, Qt::Key_Down, mods);
  else if (key == "Up")
    QTest::keyClick(target, Qt::Key_Up, mods);
  else if (key == "Space")
    QTest::keyClick(target, Qt::Key_Space, mods);
  else if (key == "Tab")
    QTest::keyClick(target, Qt::Key_Tab, mods);
  else if (key == "Delete") {
    // With the text X11 gives it.
    QKeyEvent press(QEvent::KeyPress, Qt::Key_Delete, mods, QString(QChar(0x7F)));
    QKeyEvent release(QEvent::KeyRelease, Qt::Key_Delete, mods, QString(QChar(0x7F)));
    QApplication::sendEvent(target, &press);
    QApplication::sendEvent(target, &release);
  } else if (key == "Home")
    QTest::keyClick(target, Qt::Key_Home, mods);
  else if (key.size() == 1) {
    const char c = key[0];
    // Qt's letter keys run in order from Key_A, so 'v' becomes 'V', 21 places on, which is Key_V.
    // With Ctrl the text is then character 22 (0x16); without it, the character as given.
    const auto code = static_cast<Qt::Key>(Qt::Key_A + (std::toupper(static_cast<unsigned char>(c)) - 'A'));
    // With Ctrl the typed text is the control character, as X11 reports it.
    const QString text = (mods & Qt::ControlModifier) ? QString(QChar(std::toupper(c) - 'A' + 1)) : QString(c);
    QKeyEvent press(QEvent::KeyPress, code, mods, text);
    QKeyEvent release(QEvent::KeyRelease, code, mods, text);
    QApplication::sendEvent(target, &press);
    QApplication::sendEvent(target, &release);
  }
  Process();
}

void SetClipboard(const std::string& Text) { QApplication::clipboard()->setText(QString::fromStdString(Text)); }

std::string ClipboardText() { return QApplication::clipboard()->text().toStdString(); }

bool HasFocus(TWinControl* Control) {
  QWidget* w = QApplication::focusWidget();
  QWidget* client = vclqt::ClientWidget(Control);
  // isAncestorOf is false for the widget itself, hence the separate comparison. A focused child
  // inside the control counts as well.
  return w && (w == client || client->isAncestorOf(w));
}

void DragSize(TWinControl* Form, int ClientWidth, int ClientHeight) {
  auto* window = qobject_cast<QMainWindow*>(vclqt::OuterWidget(Form));
  // The window's size includes its menu bar, so a visible one is added to the height: a client
  // height of 300 under a 22 pixel bar asks for 322. A hidden bar takes no room.
  const int menu = window->menuWidget() && window->menuWidget()->isVisible() ? window->menuWidget()->height() : 0;
  // The window system keeps to the window's minimum and maximum size.
  QSize size(ClientWidth, ClientHeight + menu);
  // The maximum is applied last and so wins if the two limits conflict.
  size = size.expandedTo(window->minimumSize()).boundedTo(window->maximumSize());
  window->resize(size);
  Process(20);
}

bool IsToolWindow(TWinControl* Form) { return vclqt::OuterWidget(Form)->windowType() == Qt::Tool; }

bool KeptAbove(TWinControl* Form, TWinControl* Main) {
  QWidget* w = vclqt::OuterWidget(Form);
  QWidget* main = vclqt::OuterWidget(Main);
  // Both links are needed: the Qt parent, and the native transient parent that the window system
  // goes by. Before the form has a native window the answer is false.
  return w->parentWidget() == main && w->windowHandle() && w->windowHandle()->transientParent() == main->windowHandle();
}

// Call this before the code that opens the box, because a modal box blocks its caller. Seen is
// held by reference and must live until the box has been answered. Button texts are appended, so a
// reused Seen keeps the earlier ones.
void AnswerNextMessageBox(TBoxSeen& Seen) {
  // Looks for the box once the modal loop runs, notes it and presses Enter.
  auto* timer = new QTimer(qApp);
  QObject::connect(timer, &QTimer::timeout, timer, [timer, &Seen] {
    auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    // No box yet, or some other modal widget: the timer keeps running and looks again in 10 ms.
    if (!box) return;
    timer->stop();
    // The timer is still inside its own signal here, so it is deleted later rather than at once.
    timer->deleteLater();
    auto plain = [](const QAbstractButton* b) { return b->text().remove(QLatin1Char('&')).toStdString(); };
    for (QAbstractButton* b : box->buttons()) Seen.Buttons.push_back(plain(b));
    // Button order differs between platforms; sorting gives tests one order to compare with.
    std::sort(Seen.Buttons.begin(), Seen.Buttons.end());
    if (QPushButton* d = box->defaultButton()) Seen.Default = plain(d);
    switch (box->icon()) {
      case QMessageBox::Critical: Seen.Icon = "error"; break;
      case QMessageBox::Question: Seen.Icon = "question"; break;
      case QMessageBox::Warning: Seen.Icon = "warning"; break;
      case QMessageBox::Information: Seen.Icon = "information"; break;
      default: break;
    }
    Seen.TopMost = box->windowFlags() & Qt::WindowStaysOnTopHint;
    // Comes last because the click closes the box, and everything has to be read before that.
    if (QPushButton* d = box->defaultButton()) d->click();
  });
  timer->start(10);
}

void KeyEscape(TWinControl* Window) {
  QTest::keyClick(FocusTarget(Window), Qt::Key_Escape);
  Process();
}

void Choose(TMenuItem* Item) {
  if (QAction* a = vclqt::MenuAction(Item)) a->trigger();
  Process();
}

TMenuShown MenuShown(const TMenuItem* Item) {
  TMenuShown seen;
  const QAction* a = vclqt::MenuAction(Item);
  if (!a) return seen;
  seen.Shown = true;
  seen.Checked = a->isChecked();
  if (const QMenu* m = a->menu()) {
    seen.DropDown = true;
    // Texts are taken as the action holds them, so an '&' mnemonic stays in, unlike the button
    // texts of a message box.
    for (const QAction* entry : m->actions()) seen.Entries.push_back(entry->text().toStdString());
  }
  return seen;
}

void CloseBox(TWinControl* Form) {
  // Goes through Qt's close event, so the form can still refuse to close.
  vclqt::OuterWidget(Form)->close();
  Process();
}

bool WidgetInPlace(TWinControl* Control) {
  if (!Control->HandleAllocated()) return false;
  QWidget* outer = vclqt::OuterWidget(Control);
  if (!outer) return false;
  // A widget that is a window of its own is in place whatever its parent; the others must sit
  // directly in the client widget of the parent control.
  if (outer->isWindow()) return true;
  TWinControl* parent = Control->Parent();
  return parent && parent->HandleAllocated() && outer->parentWidget() == vclqt::ClientWidget(parent);
}

uint32_t ScreenPixel(TWinControl* Window, int X, int Y) {
  QWidget* w = Surface(Window);
  const QPoint p = w->mapToGlobal(QPoint(X, Y));
  // What the window system composed from the windows' flushed pictures.
  const QImage shot = w->screen()->grabWindow(0, p.x(), p.y(), 1, 1).toImage();
  // No colour can equal this value, since the top byte of a real result is 0.
  if (shot.isNull()) return 0xFFFFFFFFu;
  const QRgb c = shot.pixel(0, 0);
  // Turns Qt's red-high order into red-low: red 255, green 128, blue 0 comes out as 0x000080FF.
  return static_cast<uint32_t>(qRed(c) | (qGreen(c) << 8) | (qBlue(c) << 16));
}

std::unique_ptr<TBitmap> ScreenShot(TWinControl* Window) {
  QWidget* w = Surface(Window);
  const QPoint p = w->mapToGlobal(QPoint(0, 0));
  const QImage shot =
      w->screen()->grabWindow(0, p.x(), p.y(), w->width(), w->height()).toImage().convertToFormat(QImage::Format_RGB32);
  auto out = std::make_unique<TBitmap>();
  // Sized from the picture, not the widget, as the two differ when the screen has a scale factor.
  out->SetSize(shot.width(), shot.height());
  for (int y = 0; y < shot.height(); ++y) {
    const auto* row = reinterpret_cast<const QRgb*>(shot.constScanLine(y));
    // Masks off the alpha byte, so 0xFF336699 is stored as 0x336699. Red stays high here, unlike
    // in ScreenPixel.
    for (int x = 0; x < shot.width(); ++x) out->ScanLine(y)[x] = row[x] & 0xFFFFFFu;
  }
  return out;
}

void PaintNow(TWinControl* Window) {
  // repaint paints at once, where update would only queue a paint that could be merged with
  // others.
  Surface(Window)->repaint();
  Process();
}

bool ReachesScreenOpaque(TWinControl* Window) {
  Process();
  // A compositing window system's buffer has an alpha channel: start it
  // transparent and let the widget paint into it.
  QWidget* w = Surface(Window);
  QImage buffer(w->size(), QImage::Format_ARGB32_Premultiplied);
  buffer.fill(Qt::transparent);
  // DrawChildren is left out, so child widgets cannot cover a gap that this widget leaves
  // unpainted. Pixels it does not touch keep the transparent fill and fail the test below.
  w->render(&buffer, QPoint(), QRegion(), QWidget::DrawWindowBackground);
  const QImage image = buffer.convertToFormat(QImage::Format_ARGB32);
  // A widget with no area makes a null image and counts as not opaque.
  if (image.isNull()) return false;
  for (int y = 0; y < image.height(); ++y) {
    const auto* row = reinterpret_cast<const QRgb*>(image.constScanLine(y));
    for (int x = 0; x < image.width(); ++x)
      if (qAlpha(row[x]) != 255) return false;
  }
  return true;
}

namespace {
std::string Describe(const QFont& F) {
  // QFontInfo reports the font that was actually matched, which may differ from the one asked for.
  const QFontInfo info(F);
  return info.family().toStdString() + " " + std::to_string(info.pixelSize()) + "px";
}
}  // namespace

std::vector<std::string> ShownRichText(TWinControl* RichEdit) {
  std::vector<std::string> out;
  auto* edit = qobject_cast<QTextEdit*>(vclqt::ClientWidget(RichEdit));
  // A control whose client widget is no QTextEdit gives an empty list, while an empty paragraph in
  // a real one gives an empty string.
  if (!edit) return out;
  for (QTextBlock b = edit->document()->begin(); b.isValid(); b = b.next()) {
    std::string line;
    for (auto it = b.begin(); !it.atEnd(); ++it) {
      const QTextFragment f = it.fragment();
      const QTextCharFormat c = f.charFormat();
      const QFontInfo info(c.font());
      line += "[" + info.family().toStdString() + " " + std::to_string(info.pixelSize()) + "px";
      if (info.bold()) line += " b";
      if (info.italic()) line += " i";
      if (c.font().underline()) line += " u";
      // A run with no colour of its own reads as #000000, the colour of Qt's default brush.
      line += " " + c.foreground().color().name().toUpper().toStdString() + "]";
      line += f.text().toStdString();
    }
    out.push_back(line);
  }
  return out;
}

TColor ShownColorAt(TWinControl* Window, int X, int Y) {
  QWidget* w = vclqt::ClientWidget(Window);
  Process();
  // grab renders the widget anew into a picture, so the result does not depend on what covers it
  // on screen or on what was last flushed. X and Y must lie inside that picture.
  const QImage image = w->grab().toImage();
  const QRgb p = image.pixel(X, Y);
  return static_cast<TColor>(qRed(p) | (qGreen(p) << 8) | (qBlue(p) << 16));
}

std::string MenuBarFont(TWinControl* Form) {
  auto* window = qobject_cast<QMainWindow*>(vclqt::OuterWidget(Form));
  return window && window->menuWidget() ? Describe(window->menuWidget()->font()) : "no menu bar";
}

std::string DropDownFont(TMenuItem* Item) {
  QAction* a = vclqt::MenuAction(Item);
  return a && a->menu() ? Describe(a->menu()->font()) : "no drop-down";
}

// Asks Qt for the font it keeps for the QMenu class, so tests can compare it with what MenuBarFont
// and DropDownFont return in the same format.
std::string DesktopMenuFont() { return Describe(QApplication::font("QMenu")); }

}  // namespace sim
