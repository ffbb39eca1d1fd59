// The Qt window system: puts the parts together and answers the screen and
// pointer queries.
#include "qt/QtWindowSystem.h"

#include <QApplication>
#include <QCursor>
#include <QGuiApplication>
#include <QScreen>
#include <cerrno>
#include <cstdio>
#include <cstdlib>

#include "qt/Accessible.h"
#include "qt/FormWindow.h"
#include "qt/PanelWindow.h"
#include "qt/QtParts.h"
#include "qt/Surface.h"
#include "qt/Text.h"

namespace vclqt {

namespace {

// Matches by prefix, so variants such as "wayland-egl" count too. The answer is the platform
// plugin Qt runs on, not the kind of session: a program going through XWayland reports "xcb" and
// counts as X11. The name is known only once the application exists, so callers check Started()
// first.
bool OnWaylandPlatform() { return QGuiApplication::platformName().startsWith(QLatin1String("wayland")); }

// Built from left plus width because QRect::right() is the last pixel inside, one less than the
// edge wanted here: a screen at 1920 that is 1280 wide has right() 3199 but gives 3200.
TRect ToRect(const QRect& R) { return Rect(R.left(), R.top(), R.left() + R.width(), R.top() + R.height()); }

// Windows are drawn in true colour: a screen of fewer than 15 bits a pixel
// (a palette of 256 colours, say) gives Qt a buffer its painter cannot draw
// on, and every window would stay empty. The program says so and ends.
void RefuseScreensTooShallow() {
  // One shallow screen is enough to end the program, even beside deeper ones; a depth of 15 or 16
  // passes, 8 does not.
  for (const QScreen* s : QGuiApplication::screens()) {
    if (s->depth() >= 15) continue;
    QByteArray where = "\"" + s->name().toLocal8Bit() + "\"";
    // DISPLAY names the screen's server only under xcb; elsewhere it may be set without having a
    // part in this.
    if (QGuiApplication::platformName() == QLatin1String("xcb") && qEnvironmentVariableIsSet("DISPLAY"))
      where += " of display " + qgetenv("DISPLAY");
    std::fprintf(stderr,
                 "%s: the screen %s has %d-bit colour; the program needs at least 15 bits a pixel "
                 "(thousands of colours).\n",
                 program_invocation_short_name, where.constData(), s->depth());
    // _Exit runs no exit handlers or static destructors and need not write out buffered output, so
    // the message is flushed first.
    std::fflush(stderr);
    std::_Exit(1);
  }
}

// Holds no state of its own: calls go on to the free functions of the parts, and what depends on a
// running application asks Started() first.
class QtWindowSystem : public TWindowSystem {
 public:
  void Start() override {
    StartApplication();
    // Must follow StartApplication, since the screen list and platform name come from the running
    // application. On a shallow screen it does not return.
    RefuseScreensTooShallow();
    InstallAccessibility();
  }
  bool Started() const override { return ApplicationStarted(); }
  void Stop() override { StopApplication(); }

  // The qualification matters: a bare RunLoop() here would find this member and call itself
  // without end. The same holds for the other methods that share a name with their function.
  void RunLoop() override { vclqt::RunLoop(); }
  void QuitLoop() override { vclqt::QuitLoop(); }
  void ProcessPending() override { vclqt::ProcessPending(); }
  void PostCall(std::function<void()> Call) override { vclqt::PostCall(std::move(Call)); }

  uintptr_t StartTimer(uint32_t Milliseconds, std::function<void()> Tick) override {
    return vclqt::StartTimer(Milliseconds, std::move(Tick));
  }
  void StopTimer(uintptr_t Timer) override { vclqt::StopTimer(Timer); }

  TRect ScreenRect() const override {
    // Before the start, or with no screen attached, callers still get a rectangle that is not
    // empty.
    QScreen* s = Started() ? QGuiApplication::primaryScreen() : nullptr;
    return s ? ToRect(s->geometry()) : Rect(0, 0, 1024, 768);
  }
  TRect WorkArea() const override {
    QScreen* s = Started() ? QGuiApplication::primaryScreen() : nullptr;
    // Unlike geometry(), this leaves out the space that panels and docks reserve, where the
    // desktop reports it.
    return s ? ToRect(s->availableGeometry()) : Rect(0, 0, 1024, 768);
  }
  bool PointerPlaceable() const override {
    // Qt's Wayland cursor position is relative to whichever surface has the pointer.
    return Started() && !OnWaylandPlatform();
  }
  bool PointerPos(TPoint& P) const override {
    // P keeps its old value when the answer is false.
    if (!PointerPlaceable()) return false;
    const QPoint p = QCursor::pos();
    P = {p.x(), p.y()};
    return true;
  }
  TWinControl* WindowAt(const TPoint& Screen) const override {
    if (!PointerPlaceable()) return nullptr;
    // widgetAt finds only this program's widgets; over anything else it gives null, which is
    // handed on to OwningControl.
    return OwningControl(QApplication::widgetAt(QPoint(Screen.X, Screen.Y)));
  }

  int MessageBox(const std::string& Text, const std::string& Caption, uint32_t Flags) override {
    return ShowMessageBox(Text, Caption, Flags);
  }

  bool SetClipboardText(const std::string& Text) override { return vclqt::SetClipboardText(Text); }
  std::string AskSaveFileName(TCustomForm* Owner, const std::string& Caption, const std::string& Suggested,
                              const std::string& Filters) override {
    return vclqt::AskSaveFileName(Owner, Caption, Suggested, Filters);
  }
  bool WritePdf(const TPage& Page, const std::string& Path, const std::string& Title, std::string& Error) override {
    return vclqt::WritePdf(Page, Path, Title, Error);
  }
  bool WritePng(const TBitmap& Bitmap, const std::string& Path, std::string& Error) override {
    return vclqt::WritePng(Bitmap, Path, Error);
  }
  bool PrintPage(TCustomForm* Owner, const TPage& Page, const std::string& Title, const std::string& ToFile,
                 std::string& Error) override {
    return vclqt::PrintPage(Owner, Page, Title, ToFile, Error);
  }

  std::shared_ptr<const TTextFace> TextFace(const TFont& Font) override { return TextFaceFor(Font); }

  std::unique_ptr<TControlWindow> CreateSurface(TWinControl* Control) override {
    return std::make_unique<SurfaceWindow>(Control);
  }
  std::unique_ptr<TFormWindow> CreateFormWindow(TCustomForm* Form) override {
    return std::make_unique<FormWindow>(Form);
  }
  // A Wayland compositor places every top-level window itself: Qt's Wayland
  // platform passes on no place the program asks for.
  bool PlacesWindows() const override { return !Started() || !OnWaylandPlatform(); }
  std::unique_ptr<TFormWindow> CreatePanelWindow(TCustomForm* Panel, TCustomForm* Host) override {
    return std::make_unique<PanelWindow>(Panel, Host);
  }
  std::unique_ptr<TControlWindow> CreateButton(TButton* Button) override { return MakeButtonWindow(Button); }
  std::unique_ptr<TEditWindow> CreateEdit(TEdit* Edit) override { return MakeEditWindow(Edit); }
  std::unique_ptr<TComboBoxWindow> CreateComboBox(TComboBox* ComboBox) override { return MakeComboBoxWindow(ComboBox); }
  std::unique_ptr<TMemoWindow> CreateMemo(TMemo* Memo) override { return MakeMemoWindow(Memo); }
  std::unique_ptr<TStatusBarWindow> CreateStatusBar(TStatusBar* StatusBar) override {
    return MakeStatusBarWindow(StatusBar);
  }
  std::unique_ptr<TRichEditWindow> CreateRichEdit(TRichEdit* RichEdit) override { return MakeRichEditWindow(RichEdit); }

  void AccessibleChanged(TControl* Control, TAccessibleChange What) override {
    vclqt::AccessibleChanged(Control, What);
  }
};

}  // namespace

}  // namespace vclqt

// Creating the object does not touch Qt yet; the application comes up in Start().
std::unique_ptr<TWindowSystem> CreateQtWindowSystem() { return std::make_unique<vclqt::QtWindowSystem>(); }
