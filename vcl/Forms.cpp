#include "Forms.h"

#include <QApplication>
#include <QGuiApplication>
#include <QMessageBox>
#include <QScreen>
#include <QTimer>
#include <algorithm>
#include <cstdio>

#include "StdCtrls.h"
#include "Windows.h"
#include "qt/Backend.h"
#include "qt/FontMap.h"

TApplication* Application = new TApplication(nullptr);
TScreen* Screen = new TScreen(nullptr);

namespace {
QApplication* gQtApp = nullptr;
}

void GuardedCall(const std::function<void()>& Call) {
  try {
    Call();
  } catch (const std::exception& e) {
    Application->HandleException(e);
  } catch (...) {
    Application->HandleException(Exception("Unknown error"));
  }
}

// ---------------------------------------------------------------- TCustomForm

TCustomForm::TCustomForm(TComponent* AOwner) : TCustomControl(AOwner) {
  SetVisible(false);
  SetColor(clBtnFace);
  SetBounds(0, 0, 320, 240);
  SetControlStyle(ControlStyle() | csAcceptsControls);
  Screen->AddForm(this);
}

TCustomForm::~TCustomForm() {
  Destroying();
  Screen->RemoveForm(this);
  if (Application && Application->MainForm() == this) Application->SetMainForm(nullptr);
}

TRect TCustomForm::ClientRect() const {
  const TRect m = FrameMargins();
  return Rect(0, 0, std::max(0, Width() - m.Left - m.Right), std::max(0, Height() - m.Top - m.Bottom));
}

TRect TCustomForm::FrameMargins() const { return vclqt::FormFrameMargins(this); }

void TCustomForm::SetClientWidth(int Value) {
  HandleNeeded();
  const TRect m = FrameMargins();
  SetWidth(Value + m.Left + m.Right);
}

void TCustomForm::SetClientHeight(int Value) {
  HandleNeeded();
  const TRect m = FrameMargins();
  SetHeight(Value + m.Top + m.Bottom);
}

void TCustomForm::FrameChanged(int ALeft, int ATop, int AWidth, int AHeight) {
  // The window system moved or sized the frame: take its word without
  // sending the change back.
  // The frame may have grown around an unchanged inner window: the client
  // size is checked either way.
  SetBounds(ALeft, ATop, AWidth, AHeight);
  ClientSizeChanged();
}

void TCustomForm::SetBorderStyle(TFormBorderStyle Value) {
  if (Value == FBorderStyle) return;
  FBorderStyle = Value;
  vclqt::FormStyleChanged(this);
}

void TCustomForm::SetFormStyle(TFormStyle Value) {
  if (Value == FFormStyle) return;
  FFormStyle = Value;
  vclqt::FormStyleChanged(this);
}

void TCustomForm::SetWindowState(TWindowState Value) {
  if (Value == FWindowState) return;
  FWindowState = Value;
  if (Visible()) vclqt::FormShow(this);
}

void TCustomForm::SetMenu(TMainMenu* Value) {
  if (Value == FMenu) return;
  if (FMenu) FMenu->RemoveFreeNotification(this);
  FMenu = Value;
  if (FMenu) FMenu->FreeNotification(this);
  vclqt::FormMenuChanged(this);
}

void TCustomForm::Notification(TComponent* AComponent, TOperation Operation) {
  TCustomControl::Notification(AComponent, Operation);
  if (Operation != TOperation::opRemove) return;
  if (AComponent == FMenu) {
    FMenu = nullptr;
    if (!IsDestroying()) vclqt::FormMenuChanged(this);
  }
  if (AComponent == FActiveControl) FActiveControl = nullptr;
}

void TCustomForm::CaptionChanged() { vclqt::FormCaption(this); }

std::unique_ptr<TWinBackend> TCustomForm::CreateBackend() { return vclqt::CreateFormBackend(this); }

void TCustomForm::ApplyPosition() {
  if (FPlaced) return;
  FPlaced = true;
  const TCustomForm* main = Application->MainForm();
  switch (FPosition) {
    case poScreenCenter:
    case poDesktopCenter:
      SetBounds((Screen->Width() - Width()) / 2, (Screen->Height() - Height()) / 2, Width(), Height());
      break;
    case poMainFormCenter:
    case poOwnerFormCenter: {
      const TCustomForm* over = main;
      if (FPosition == poOwnerFormCenter)
        if (auto* owner = dynamic_cast<const TCustomForm*>(Owner())) over = owner;
      if (over && over != this)
        SetBounds(over->Left() + (over->Width() - Width()) / 2, over->Top() + (over->Height() - Height()) / 2, Width(),
                  Height());
      else
        SetBounds((Screen->Width() - Width()) / 2, (Screen->Height() - Height()) / 2, Width(), Height());
      break;
    }
    default: break;
  }
}

void TCustomForm::SetVisible(bool Value) {
  if (Value == Visible()) {
    if (Value) vclqt::FormActivate(this);
    return;
  }
  TCustomControl::SetVisible(Value);
  if (Value) {
    HandleNeeded();
    ApplyPosition();
    vclqt::FormShow(this);
    if (FOnShow) FOnShow(this);
  } else {
    vclqt::FormHide(this);
    if (FOnHide) FOnHide(this);
  }
}

void TCustomForm::Show() {
  SetVisible(true);
  vclqt::FormActivate(this);
}

void TCustomForm::DoClose(TCloseAction& Action) {
  if (FOnClose) FOnClose(this, Action);
}

void TCustomForm::Close() {
  TCloseAction action = caHide;
  auto alive = WeakRef();
  DoClose(action);
  if (alive.expired() || action == caNone) return;
  if (Application->MainForm() == this) {
    Application->Terminate();
    return;
  }
  switch (action) {
    case caHide: Hide(); break;
    case caMinimize: Hide(); break;
    case caFree: {
      Hide();
      // Not now: the close may run inside one of this form's own handlers.
      QTimer::singleShot(0, [alive, this] {
        if (!alive.expired()) delete this;
      });
      break;
    }
    default: break;
  }
}

bool TCustomForm::CanFocus() const { return Visible() && Enabled(); }

void TCustomForm::SetFocus() {
  if (!CanFocus()) throw EInvalidOperation("Cannot focus a disabled or invisible window");
  HandleNeeded();
  Backend()->SetFocus();
}

void TCustomForm::SetActiveControl(TWinControl* Value) {
  if (Value == FActiveControl) return;
  if (Value && (Value == this || !ContainsControl(Value))) throw EInvalidOperation("Invalid active control");
  FActiveControl = Value;
}

void TCustomForm::FocusControl(TWinControl* Control) {
  if (Control && !Control->CanFocus()) throw EInvalidOperation("Cannot focus a disabled or invisible window");
  SetActiveControl(Control);
  SetFocus();
}

void TCustomForm::WndProc(TMessage& Message) {
  if (Message.Msg == WM_ACTIVATE) {
    Message.Result = 0;
    return;
  }
  TCustomControl::WndProc(Message);
}

void TCustomForm::ActiveChanged(bool Value) {
  if (Value == FActive) return;
  FActive = Value;
  if (Value) {
    TCustomForm* previous = Screen->FActiveForm;
    Screen->FActiveForm = this;
    if (previous && previous != this && previous->FActive) previous->ActiveChanged(false);
    Activate();
  } else {
    if (Screen->FActiveForm == this) Screen->FActiveForm = nullptr;
    Deactivate();
  }
}

void TCustomForm::Activate() {
  if (FOnActivate) FOnActivate(this);
}

void TCustomForm::Deactivate() {
  if (FOnDeactivate) FOnDeactivate(this);
}

bool TCustomForm::DialogKey(int Key) {
  // Enter presses the default button, Escape the cancel button.
  std::function<TButton*(TWinControl*)> find = [&](TWinControl* parent) -> TButton* {
    for (int i = 0; i < parent->ControlCount(); ++i) {
      TControl* c = parent->Controls(i);
      if (!c->Visible() || !c->Enabled()) continue;
      if (auto* b = dynamic_cast<TButton*>(c)) {
        if ((Key == 13 && b->Default()) || (Key == 27 && b->Cancel())) return b;
      } else if (auto* w = dynamic_cast<TWinControl*>(c)) {
        if (TButton* inner = find(w)) return inner;
      }
    }
    return nullptr;
  };
  TButton* button = find(this);
  if (!button) return false;
  button->Click();
  return true;
}

TForm::TForm(TComponent* AOwner) : TCustomForm(AOwner) {}

// ---------------------------------------------------------------- TScreen

TScreen::TScreen(TComponent* AOwner) : TComponent(AOwner) {}

TCustomForm* TScreen::Forms(int Index) const {
  if (Index < 0 || Index >= FormCount()) throw EListError("List index out of bounds (" + IntToStr(Index) + ")");
  return FForms[Index];
}

int TScreen::Width() const {
  QScreen* s = gQtApp ? QGuiApplication::primaryScreen() : nullptr;
  return s ? s->geometry().width() : 1024;
}

int TScreen::Height() const {
  QScreen* s = gQtApp ? QGuiApplication::primaryScreen() : nullptr;
  return s ? s->geometry().height() : 768;
}

TWinControl* TScreen::ActiveControl() const { return FActiveForm ? FActiveForm->ActiveControl() : nullptr; }

void TScreen::AddForm(TCustomForm* Form) { FForms.push_back(Form); }

void TScreen::RemoveForm(TCustomForm* Form) {
  FForms.erase(std::remove(FForms.begin(), FForms.end(), Form), FForms.end());
  if (FActiveForm == Form) FActiveForm = nullptr;
}

// ---------------------------------------------------------------- TApplication

TApplication::TApplication(TComponent* AOwner) : TComponent(AOwner) {}

TApplication::~TApplication() = default;

void TApplication::Initialize() {
  if (gQtApp) return;
  static int argc = 1;
  static char name[] = "Settings";
  static char* argv[] = {name, nullptr};
  StartFontWarmUp();
  gQtApp = new QApplication(argc, argv);
  ContinueFontWarmUp();
  QApplication::setQuitOnLastWindowClosed(false);
}

int TApplication::Run() {
  Initialize();
  if (!FMainForm) return 0;
  FTerminated = false;
  GuardedCall([&] { FMainForm->Show(); });
  if (!FTerminated) QApplication::exec();
  return 0;
}

void TApplication::Terminate() {
  FTerminated = true;
  if (gQtApp) QApplication::quit();
}

void TApplication::ProcessMessages() {
  if (gQtApp) QApplication::processEvents();
}

int TApplication::MessageBox(const std::string& Text, const std::string& Caption, uint32_t Flags) {
  if (FResponder) return FResponder(Text, Caption, Flags);
  Initialize();
  QMessageBox box;
  box.setWindowTitle(QString::fromStdString(Caption.empty() ? FTitle : Caption));
  box.setText(QString::fromStdString(Text));
  switch (Flags & 0xF0) {
    case 0x10: box.setIcon(QMessageBox::Critical); break;
    case 0x20: box.setIcon(QMessageBox::Question); break;
    case 0x30: box.setIcon(QMessageBox::Warning); break;
    case 0x40: box.setIcon(QMessageBox::Information); break;
    default: break;
  }
  struct Choice {
    QMessageBox::StandardButton Button;
    int Result;
  };
  std::vector<Choice> choices;
  switch (Flags & 0xF) {
    case 1: choices = {{QMessageBox::Ok, 1}, {QMessageBox::Cancel, 2}}; break;
    case 2: choices = {{QMessageBox::Abort, 3}, {QMessageBox::Retry, 4}, {QMessageBox::Ignore, 5}}; break;
    case 3: choices = {{QMessageBox::Yes, 6}, {QMessageBox::No, 7}, {QMessageBox::Cancel, 2}}; break;
    case 4: choices = {{QMessageBox::Yes, 6}, {QMessageBox::No, 7}}; break;
    case 5: choices = {{QMessageBox::Retry, 4}, {QMessageBox::Cancel, 2}}; break;
    default: choices = {{QMessageBox::Ok, 1}}; break;
  }
  for (const auto& c : choices) box.addButton(c.Button);
  const size_t def = std::min<size_t>((Flags >> 8) & 0xF, choices.size() - 1);
  box.setDefaultButton(choices[def].Button);
  if (Flags & 0x40000) box.setWindowFlag(Qt::WindowStaysOnTopHint);
  box.exec();
  const auto clicked = box.standardButton(box.clickedButton());
  for (const auto& c : choices)
    if (c.Button == clicked) return c.Result;
  // Closed without a button: the cancel answer where there is one.
  for (const auto& c : choices)
    if (c.Result == 2) return 2;
  return choices.size() == 1 ? choices[0].Result : 2;
}

void TApplication::HandleException(const std::exception& E) {
  // One report at a time: a failure while the box is up goes to the console.
  if (FInReport) {
    std::fprintf(stderr, "%s\n", E.what());
    return;
  }
  FInReport = true;
  try {
    ShowException(E);
  } catch (...) {
  }
  FInReport = false;
}

void TApplication::ShowException(const std::exception& E) {
  std::string text = E.what();
  if (!text.empty() && text.back() != '.') text += '.';
  MessageBox(text, FTitle, MB_OK | MB_ICONERROR);
}

void DoneApplication() {
  FinishFontWarmUp();
  // Forms and everything they own go before the toolkit does.
  while (Application->ComponentCount() > 0) delete Application->Components(Application->ComponentCount() - 1);
  while (Screen->FormCount() > 0) delete Screen->Forms(Screen->FormCount() - 1);
  delete gQtApp;
  gQtApp = nullptr;
}
