/*
 * Puts a forwarding window system in place for as long as a TSystemSeams object lives. The
 * constructor installs it through SetWindowSystem and the destructor installs a plain Qt system
 * again. In between, each call goes on to a wrapped Qt system, except where a constructor argument
 * changes the answer or holds the call back. Those arguments are fixed at construction, so another
 * combination needs another object.
 */
#include "SystemSeams.h"

#include <memory>

#include "qt/QtWindowSystem.h"

namespace {

// Everything goes to the real system but the two seams. The real one keeps
// its state in the toolkit, so a second instance of it is the same system.
class TSeamedSystem : public TWindowSystem {
 public:
  TSeamedSystem(int ScreenHeight, bool RefuseTimers, bool UnplacedPointer, TAccessibleLog AccessibleLog,
                bool UnplacedWindows)
      : FReal(CreateQtWindowSystem()),
        FHeight(ScreenHeight),
        FRefuseTimers(RefuseTimers),
        FUnplacedPointer(UnplacedPointer),
        FUnplacedWindows(UnplacedWindows),
        FAccessibleLog(std::move(AccessibleLog)) {}
  void Start() override { FReal->Start(); }
  bool Started() const override { return FReal->Started(); }
  void Stop() override { FReal->Stop(); }
  void RunLoop() override { FReal->RunLoop(); }
  void QuitLoop() override { FReal->QuitLoop(); }
  void ProcessPending() override { FReal->ProcessPending(); }
  void PostCall(std::function<void()> Call) override { FReal->PostCall(std::move(Call)); }
  uintptr_t StartTimer(uint32_t Milliseconds, std::function<void()> Tick) override {
    // 0 stands for no timer. A refused Tick is dropped here and never runs.
    return FRefuseTimers ? 0 : FReal->StartTimer(Milliseconds, std::move(Tick));
  }
  void StopTimer(uintptr_t Timer) override { FReal->StopTimer(Timer); }
  TRect ScreenRect() const override {
    TRect r = FReal->ScreenRect();
    // Measured from the real top, so a screen starting at 100 with FHeight 600 ends at 700. Left
    // and Right stay real; zero or a negative height changes nothing.
    if (FHeight > 0) r.Bottom = r.Top + FHeight;
    return r;
  }
  // FHeight has no part in this: the work area stays that of the real screen.
  TRect WorkArea() const override { return FReal->WorkArea(); }
  // When the pointer is unplaced, P is left as the caller had it, so only a true result makes it
  // usable.
  bool PointerPos(TPoint& P) const override { return !FUnplacedPointer && FReal->PointerPos(P); }
  bool PointerPlaceable() const override { return !FUnplacedPointer && FReal->PointerPlaceable(); }
  TWinControl* WindowAt(const TPoint& Screen) const override {
    // One flag governs all three pointer answers, so they agree: no position, not placeable, no
    // window under any point.
    return FUnplacedPointer ? nullptr : FReal->WindowAt(Screen);
  }
  int MessageBox(const std::string& Text, const std::string& Caption, uint32_t Flags) override {
    return FReal->MessageBox(Text, Caption, Flags);
  }
  std::shared_ptr<const TTextFace> TextFace(const TFont& Font) override { return FReal->TextFace(Font); }
  std::unique_ptr<TControlWindow> CreateSurface(TWinControl* Control) override { return FReal->CreateSurface(Control); }
  std::unique_ptr<TFormWindow> CreateFormWindow(TCustomForm* Form) override { return FReal->CreateFormWindow(Form); }
  // The flag can only take the ability away; unset, the real system still decides.
  bool PlacesWindows() const override { return !FUnplacedWindows && FReal->PlacesWindows(); }
  std::unique_ptr<TFormWindow> CreatePanelWindow(TCustomForm* Panel, TCustomForm* Host) override {
    return FReal->CreatePanelWindow(Panel, Host);
  }
  std::unique_ptr<TControlWindow> CreateButton(TButton* Button) override { return FReal->CreateButton(Button); }
  std::unique_ptr<TEditWindow> CreateEdit(TEdit* Edit) override { return FReal->CreateEdit(Edit); }
  std::unique_ptr<TComboBoxWindow> CreateComboBox(TComboBox* ComboBox) override {
    return FReal->CreateComboBox(ComboBox);
  }
  std::unique_ptr<TMemoWindow> CreateMemo(TMemo* Memo) override { return FReal->CreateMemo(Memo); }
  std::unique_ptr<TStatusBarWindow> CreateStatusBar(TStatusBar* StatusBar) override {
    return FReal->CreateStatusBar(StatusBar);
  }
  std::unique_ptr<TRichEditWindow> CreateRichEdit(TRichEdit* RichEdit) override {
    return FReal->CreateRichEdit(RichEdit);
  }
  void AccessibleChanged(TControl* Control, TAccessibleChange What) override {
    // An empty std::function throws when called, hence the test. The log hears of the change
    // before the real system does.
    if (FAccessibleLog) FAccessibleLog(Control, What);
    FReal->AccessibleChanged(Control, What);
  }

 private:
  std::unique_ptr<TWindowSystem> FReal;
  int FHeight;
  bool FRefuseTimers;
  bool FUnplacedPointer;
  bool FUnplacedWindows;
  TAccessibleLog FAccessibleLog;
};

}  // namespace

TSystemSeams::TSystemSeams(int ScreenHeight, bool RefuseTimers, bool UnplacedPointer, TAccessibleLog AccessibleLog,
                           bool UnplacedWindows) {
  SetWindowSystem(std::make_unique<TSeamedSystem>(ScreenHeight, RefuseTimers, UnplacedPointer, std::move(AccessibleLog),
                                                  UnplacedWindows));
}

// Installs a new plain system, not the one in force before the constructor ran, so these objects
// do not nest: the end of an inner one ends the outer one's seams too.
TSystemSeams::~TSystemSeams() { SetWindowSystem(CreateQtWindowSystem()); }
