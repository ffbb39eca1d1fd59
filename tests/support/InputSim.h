// Drives the program through Qt's real event path, as a user would: pointer
// moves, clicks and keys enter where the toolkit delivers them.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "Controls.h"
#include "Graphics.h"
#include "Menus.h"

namespace sim {

// Handles pending events (paints, posted calls, timers that are due).
void Process(int Milliseconds = 0);
// Handles events until Done holds, for at most DeadlineMs; whether it came.
bool ProcessUntil(const std::function<bool()>& Done, int DeadlineMs = 5000);
// The pointer goes back to where it was when the program started, so that a
// test sees the same pointer whether it runs alone or after others.
void PointerToStart();
// The pointer moves to a client point of a windowed control.
void MoveTo(TWinControl* Window, int X, int Y);
// A left click at a client point of a windowed control.
void ClickAt(TWinControl* Window, int X, int Y);
// Characters typed into the control that has the focus in Window's window.
void Type(TWinControl* Window, const std::string& Text);
void KeyEnter(TWinControl* Window);
// One key event that carries the whole of Utf8 as its text, as an X server
// gives for a key bound to several characters / the same text committed by
// an input method.
void TypeAtOnce(TWinControl* Window, const std::string& Utf8);
void Commit(TWinControl* Window, const std::string& Utf8);
// A key with modifiers into the focused widget of Window's window: "Down",
// "Up", "Space", "Tab", "Home", "Delete", "Alt+Down", "Ctrl+V" (a letter after Ctrl+).
void Key(TWinControl* Window, const std::string& Chord);
// Puts text on the clipboard, as another program would / what it holds.
void SetClipboard(const std::string& Text);
std::string ClipboardText();
// The widget with the keyboard focus belongs to Control.
bool HasFocus(TWinControl* Control);
// Resizes a form's window as a user dragging its edge would (client size).
void DragSize(TWinControl* Form, int ClientWidth, int ClientHeight);
// The form's window is a tool window / is kept above Main's window.
bool IsToolWindow(TWinControl* Form);
bool KeptAbove(TWinControl* Form, TWinControl* Main);
// What the next message box showed; it is answered with Enter (its default button).
struct TBoxSeen {
  std::vector<std::string> Buttons;
  std::string Default;
  std::string Icon;  // "error", "question", "warning", "information" or ""
  bool TopMost = false;
};
void AnswerNextMessageBox(TBoxSeen& Seen);
void KeyEscape(TWinControl* Window);
// Chooses a menu entry as the menu bar would.
void Choose(TMenuItem* Item);
// How the menu bar shows an item: whether at all, whether checked, and the
// texts of the entries of its drop-down (none when it is a plain entry).
struct TMenuShown {
  bool Shown = false;
  bool Checked = false;
  bool DropDown = false;
  std::vector<std::string> Entries;
};
TMenuShown MenuShown(const TMenuItem* Item);
// Closes a form through its window's close box.
void CloseBox(TWinControl* Form);
// The control's window still has its widget, and that widget lies in its
// parent's client widget (a form's in no other widget).
bool WidgetInPlace(TWinControl* Control);
// The colour ($00BBGGRR) that the screen shows at a client point of a
// windowed control, as its window last reached it.
uint32_t ScreenPixel(TWinControl* Window, int X, int Y);
// The whole client area of a windowed control as the screen shows it, in
// the same way: what its window last flushed, never a fresh paint. Pixels
// are 0x00RRGGBB, one per device pixel.
std::unique_ptr<TBitmap> ScreenShot(TWinControl* Window);
// Paints a windowed control now, as the window system would.
void PaintNow(TWinControl* Window);
// Renders a windowed control as the window system receives it and tells
// whether every pixel is opaque.
bool ReachesScreenOpaque(TWinControl* Window);
// What a rich-text box shows, one string per paragraph: each run as
// "[family size-px b i u #RRGGBB]text" (only the styles it has).
std::vector<std::string> ShownRichText(TWinControl* RichEdit);
// The colour a windowed control's own widget shows at a client point.
TColor ShownColorAt(TWinControl* Window, int X, int Y);
// The face and pixel size that the menu bar of Form / the drop-down of Item is drawn in.
std::string MenuBarFont(TWinControl* Form);
std::string DropDownFont(TMenuItem* Item);
// The face and size that the desktop's menu font stands for.
std::string DesktopMenuFont();

}  // namespace sim
