// The application's OnFirstPaint: raised once for each form, right after the
// paint that completes the form's first picture has gone to the screen.
#pragma once

#include <QWidget>
#include <QWindow>

namespace vclqt {

// Makes OnFirstPaint, when set, come right after that paint from Window, the
// form's window, not behind what else the window system sent meanwhile.
void WatchFirstPaint(QWindow* Window);

// A surface of top-level widget Top reached the screen for the first time:
// when every visible, unobscured surface in Top has, OnFirstPaint follows.
void SurfaceFirstShown(QWidget* Top);

}  // namespace vclqt
