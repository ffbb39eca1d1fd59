// The parts of the Qt window system, one file each, as the system object
// puts them together.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "WindowSystem.h"

class QObject;
class TBitmap;
class TButton;
class TCustomForm;
class TPage;
class TComboBox;
class TEdit;
class TMemo;
class TRichEdit;
class TStatusBar;

namespace vclqt {

// Event loop and timers (EventLoop.cpp).
void StartApplication();
bool ApplicationStarted();
void StopApplication();
void RunLoop();
void QuitLoop();
void ProcessPending();
void PostCall(std::function<void()> Call);
uintptr_t StartTimer(uint32_t Milliseconds, std::function<void()> Tick);
void StopTimer(uintptr_t Timer);

// The application's style (Style.cpp).
void InstallStyle();

// Message boxes (MessageBox.cpp).
int ShowMessageBox(const std::string& Text, const std::string& Caption, uint32_t Flags);

// The clipboard's text, the save-file dialog, and pages as PDF files and on
// printers (Pages.cpp).
bool SetClipboardText(const std::string& Text);
std::string AskSaveFileName(TCustomForm* Owner, const std::string& Caption, const std::string& Suggested,
                            const std::string& Filters);
bool WritePdf(const TPage& Page, const std::string& Path, const std::string& Title, std::string& Error);
bool WritePng(const TBitmap& Bitmap, const std::string& Path, std::string& Error);
bool PrintPage(TCustomForm* Owner, const TPage& Page, const std::string& Title, const std::string& ToFile,
               std::string& Error);

// Native controls, one file each.
std::unique_ptr<TControlWindow> MakeButtonWindow(TButton* Button);
std::unique_ptr<TEditWindow> MakeEditWindow(TEdit* Edit);
std::unique_ptr<TComboBoxWindow> MakeComboBoxWindow(TComboBox* ComboBox);
// The combo box whose widget this is, or null.
TComboBox* ComboOfWidget(QObject* Object);
std::unique_ptr<TMemoWindow> MakeMemoWindow(TMemo* Memo);
std::unique_ptr<TStatusBarWindow> MakeStatusBarWindow(TStatusBar* StatusBar);
std::unique_ptr<TRichEditWindow> MakeRichEditWindow(TRichEdit* RichEdit);

}  // namespace vclqt
