// The window system as the layer sees it: one small interface in the layer's
// own types. The core drives windows, text, timers and the event loop through
// it; an implementation delivers input back by calling the core. The program
// chooses the implementation once, at start, with SetWindowSystem.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "Types.h"

enum TAccessibleChange : uint8_t;

class TBitmap;
class TButton;
class TComboBox;
class TEdit;
class TMemo;
class TRichEdit;
class TStatusBar;
class TControl;
class TCustomForm;
class TFont;
class TMenuItem;
class TPage;
class TWinControl;

// The window of a windowed control. The core tells it what changed; it reads
// the new state from the control.
class TControlWindow {
 public:
  virtual ~TControlWindow() = default;
  virtual void ParentChanged() = 0;
  virtual void BoundsChanged() = 0;
  virtual void VisibleChanged() = 0;
  virtual void EnabledChanged() = 0;
  virtual void FontChanged() = 0;
  virtual void TextChanged() = 0;
  // A rectangle of the client area needs painting: later / everything pending, now.
  virtual void Invalidate(const TRect& R) = 0;
  virtual void Flush() = 0;
  virtual bool HasFocus() const = 0;
  virtual void SetFocus() = 0;
  virtual void TabOrderChanged() = 0;
  virtual void Raise() = 0;
  virtual void Lower() = 0;
};

// A form's top-level window: the frame, the menu bar and the client area.
class TFormWindow : public TControlWindow {
 public:
  // Maps the window in the form's window state, or brings it back.
  virtual void Show() = 0;
  virtual void Hide() = 0;
  virtual void Activate() = 0;
  virtual bool IsActive() const = 0;
  // Border style, form style, window state, size limits or the menu changed.
  virtual void StyleChanged() = 0;
  virtual void WindowStateChanged() = 0;
  virtual void ConstraintsChanged() = 0;
  virtual void MenuChanged() = 0;
  // Between the outer edge and the client area: the frame plus the menu bar.
  // Until the window system has framed this window, the frame is the one it
  // last gave a window of the same kind, or zero.
  virtual TRect FrameMargins() const = 0;
};

// The menu bar a form window shows for its TMainMenu.
class TMenuBarWindow {
 public:
  virtual ~TMenuBarWindow() = default;
  // An item's caption, check mark or state changed; Structure: items came or went.
  virtual void Changed(TMenuItem* Item, bool Structure) = 0;
  // The menu is being destroyed: the bar forgets it and shows nothing more.
  virtual void Detach() = 0;
};

// A native single-line edit box.
class TEditWindow : public TControlWindow {
 public:
  virtual std::string Text() const = 0;
  virtual void ReadOnlyChanged() = 0;
  // The selection in characters (UTF-8 code points).
  virtual int SelStart() const = 0;
  virtual int SelLength() const = 0;
  virtual void SetSelection(int Start, int Length) = 0;
  // Replaces the selection as typing would.
  virtual void ReplaceSelection(const std::string& Text) = 0;
};

// A native drop-down list whose text can also be typed.
class TComboBoxWindow : public TControlWindow {
 public:
  virtual std::string Text() const = 0;
  virtual int ItemIndex() const = 0;
  virtual void ItemsChanged() = 0;
  virtual void ItemIndexChanged() = 0;
  virtual void DroppedDownChanged() = 0;
  virtual bool DroppedDown() const = 0;
  // The width at which the box shows its longest item whole; 0 when unknown.
  virtual int FittingWidth() const { return 0; }
};

// A native multi-line text box.
class TMemoWindow : public TControlWindow {
 public:
  virtual void LinesChanged() = 0;
  virtual void OptionsChanged() = 0;  // read-only, scroll bars, word wrap
  // The height at which the box shows every line at its present width
  // without scrolling, frame included; 0 when unknown.
  virtual int FittingHeight() const { return 0; }
};

// A native box of formatted text.
class TRichEditWindow : public TControlWindow {
 public:
  // The document, the box's font or its colour changed.
  virtual void DocumentChanged() = 0;
  virtual void OptionsChanged() = 0;  // read-only, scroll bars, word wrap, background colour
};

// A native status bar.
class TStatusBarWindow : public TControlWindow {
 public:
  virtual void PanelsChanged() = 0;
};

// A font as the window system draws it.
class TTextFace {
 public:
  virtual ~TTextFace() = default;
  virtual int Ascent() const = 0;
  // Ascent plus descent: the text cell's height.
  virtual int Height() const = 0;
  virtual int TextWidth(std::string_view Utf8) const = 0;
  // Draws the text with its cell's top-left at pixel (X, Y) of Target, only
  // inside Clip (pixels of Target), in colour Rgb ($00BBGGRR). The fourth byte
  // of touched pixels may change; the caller keeps its own.
  virtual void DrawText(TBitmap& Target, int X, int Y, const TRect& Clip, uint32_t Rgb,
                        std::string_view Utf8) const = 0;
};

class TWindowSystem {
 public:
  virtual ~TWindowSystem() = default;

  // Connects to the display; safe to call again. Stop closes everything the
  // system made and is the last call.
  virtual void Start() = 0;
  virtual bool Started() const = 0;
  virtual void Stop() = 0;

  // The event loop: runs until QuitLoop; ProcessPending handles what is due
  // and returns. A posted call runs from the loop, after what is pending now.
  virtual void RunLoop() = 0;
  virtual void QuitLoop() = 0;
  virtual void ProcessPending() = 0;
  virtual void PostCall(std::function<void()> Call) = 0;

  // A repeating timer whose ticks arrive through the event loop; 0 when the
  // system refuses one. Ids are never reused while a timer runs.
  virtual uintptr_t StartTimer(uint32_t Milliseconds, std::function<void()> Tick) = 0;
  virtual void StopTimer(uintptr_t Timer) = 0;

  // Screen metrics in pixels: the whole primary screen and the part of it
  // that windows may use (without panels and docks).
  virtual TRect ScreenRect() const = 0;
  virtual TRect WorkArea() const = 0;
  // The pointer in screen coordinates; false where the system cannot say
  // (on Wayland a window knows only pointer positions inside itself).
  virtual bool PointerPos(TPoint& P) const = 0;
  // Whether PointerPos can say, known without asking where the pointer is.
  virtual bool PointerPlaceable() const = 0;
  // The deepest windowed control of the program that the screen shows at a
  // point, or null; only where the pointer is placeable.
  virtual TWinControl* WindowAt(const TPoint& Screen) const = 0;

  // A modal message box; Flags and the result as for Application->MessageBox.
  virtual int MessageBox(const std::string& Text, const std::string& Caption, uint32_t Flags) = 0;

  // The clipboard's text becomes Text; false where there is no clipboard.
  virtual bool SetClipboardText(const std::string& Text) {
    (void)Text;
    return false;
  }
  // The desktop's own dialog that asks where to save a file, over Owner's
  // window; empty when the person cancels. Filters as "PDF (*.pdf);;PNG (*.png)".
  virtual std::string AskSaveFileName(TCustomForm* Owner, const std::string& Caption, const std::string& Suggested,
                                      const std::string& Filters) {
    (void)Owner, (void)Caption, (void)Suggested, (void)Filters;
    return {};
  }
  // Writes Page as a PDF file of one page; false, with Error, when it cannot.
  virtual bool WritePdf(const TPage& Page, const std::string& Path, const std::string& Title, std::string& Error) {
    (void)Page, (void)Path, (void)Title;
    Error = "This window system writes no PDF files.";
    return false;
  }
  // Writes Bitmap as a compressed PNG file; false, with Error, when it cannot.
  // Without a system of pictures, the layer's own plain writer does it.
  virtual bool WritePng(const TBitmap& Bitmap, const std::string& Path, std::string& Error);
  // Prints Page after the system's print dialog over Owner's window, or, with
  // ToFile, into that PDF file without a dialog. False when the person
  // cancels (Error empty) or the printing fails (Error says why).
  virtual bool PrintPage(TCustomForm* Owner, const TPage& Page, const std::string& Title, const std::string& ToFile,
                         std::string& Error) {
    (void)Owner, (void)Page, (void)Title, (void)ToFile;
    Error = "This window system cannot print.";
    return false;
  }

  // The face for a font; equal fonts may share one.
  virtual std::shared_ptr<const TTextFace> TextFace(const TFont& Font) = 0;

  // Windows for controls. Each reads the control's state when it is made.
  virtual std::unique_ptr<TControlWindow> CreateSurface(TWinControl* Control) = 0;
  virtual std::unique_ptr<TFormWindow> CreateFormWindow(TCustomForm* Form) = 0;
  // Whether the program may place its top-level windows; a compositor that
  // places them itself (Wayland) does not let it.
  virtual bool PlacesWindows() const { return true; }
  // Where it may not, the window of a form shown as a panel inside Host's
  // client area, with the frame the layer draws (FloatingPanel.h); the
  // form's bounds are points of Host's client area.
  virtual std::unique_ptr<TFormWindow> CreatePanelWindow(TCustomForm* Panel, TCustomForm* Host) = 0;
  virtual std::unique_ptr<TControlWindow> CreateButton(TButton* Button) = 0;
  virtual std::unique_ptr<TEditWindow> CreateEdit(TEdit* Edit) = 0;
  virtual std::unique_ptr<TComboBoxWindow> CreateComboBox(TComboBox* ComboBox) = 0;
  virtual std::unique_ptr<TMemoWindow> CreateMemo(TMemo* Memo) = 0;
  virtual std::unique_ptr<TStatusBarWindow> CreateStatusBar(TStatusBar* StatusBar) = 0;
  virtual std::unique_ptr<TRichEditWindow> CreateRichEdit(TRichEdit* RichEdit) = 0;

  // A control's accessible face changed, or the control is going away (it is
  // then being destroyed: only its address may be used).
  virtual void AccessibleChanged(TControl* Control, TAccessibleChange What) {
    (void)Control;
    (void)What;
  }
};

// Chooses the window system; the program does this once, before anything else.
void SetWindowSystem(std::unique_ptr<TWindowSystem> System);
// The chosen system, or null.
TWindowSystem* CurrentWindowSystem();
// The chosen system; throws EInvalidOperation when none was chosen.
TWindowSystem& WindowSystem();
