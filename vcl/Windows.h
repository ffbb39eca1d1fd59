// The window-system calls the product uses: block copies, rectangle tests,
// the pointer position, message boxes, and timers on hidden utility windows.
#pragma once

#include <cstdint>
#include <functional>

#include "Graphics.h"
#include "Messages.h"
#include "Types.h"

using HDC = TCanvas*;
struct TUtilWindow;
class TCustomForm;
using HWND = TUtilWindow*;

constexpr uint32_t SRCCOPY = 0x00CC0020;

// Copies W x H pixels from Src at (SX, SY) to Dest at (X, Y); only SRCCOPY is supported.
bool BitBlt(HDC Dest, int X, int Y, int W, int H, HDC Src, int SX, int SY, uint32_t Rop);
// Right and bottom edges lie outside the rectangle.
bool PtInRect(const TRect& R, const TPoint& P);
// The pointer in screen coordinates. Where the system cannot say (Wayland),
// from the last pointer event over a window of the program, mapped through
// that form's own bounds; false while the pointer is over none of them.
bool GetCursorPos(TPoint& P);
// Whether the pointer is over Form's window: frame included where the window
// manager draws the frame; on Wayland only what the form's own events cover.
bool PointerOverForm(const TCustomForm* Form);

// Message-box flags and results.
constexpr uint32_t MB_OK = 0x0, MB_OKCANCEL = 0x1, MB_ABORTRETRYIGNORE = 0x2, MB_YESNOCANCEL = 0x3, MB_YESNO = 0x4,
                   MB_RETRYCANCEL = 0x5, MB_ICONERROR = 0x10, MB_ICONHAND = 0x10, MB_ICONQUESTION = 0x20,
                   MB_ICONWARNING = 0x30, MB_ICONEXCLAMATION = 0x30, MB_ICONINFORMATION = 0x40, MB_ICONASTERISK = 0x40,
                   MB_DEFBUTTON1 = 0x0, MB_DEFBUTTON2 = 0x100, MB_DEFBUTTON3 = 0x200, MB_SETFOREGROUND = 0x10000,
                   MB_TOPMOST = 0x40000;
constexpr int IDOK = 1, IDCANCEL = 2, IDABORT = 3, IDRETRY = 4, IDIGNORE = 5, IDYES = 6, IDNO = 7;

// A hidden utility window whose messages go to one callback.
using TWndMethod = std::function<void(TMessage&)>;
HWND AllocateHWnd(TWndMethod Method);
void DeallocateHWnd(HWND Wnd);
// Starts or restarts timer Id on Wnd; WM_TIMER arrives through the event loop. 0 on failure.
uintptr_t SetTimer(HWND Wnd, uintptr_t Id, uint32_t Milliseconds);
bool KillTimer(HWND Wnd, uintptr_t Id);
intptr_t DefWindowProc(HWND Wnd, uint32_t Msg, uintptr_t WParam, intptr_t LParam);
// Delivers a message to a utility window synchronously / later through the event loop.
intptr_t SendMessage(HWND Wnd, uint32_t Msg, uintptr_t WParam, intptr_t LParam);
bool PostMessage(HWND Wnd, uint32_t Msg, uintptr_t WParam, intptr_t LParam);
