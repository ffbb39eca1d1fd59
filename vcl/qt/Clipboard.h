// The text on the clipboard, asked for without waiting. Qt's own answer on
// X11 waits, with the whole program stopped, until the program that owns the
// clipboard answers, up to five seconds per question; an owner that is
// stopped or hung so freezes a paste for 15 s.
#pragma once

#include <QClipboard>
#include <QObject>
#include <QString>
#include <functional>
#include <optional>

namespace vclqt {

// How long a paste waits for the owner's answer, in milliseconds. The
// program goes on meanwhile. A live owner answers within milliseconds; two
// seconds forgive a slow remote display, and a text that came later still
// would land long after the person gave up on it.
inline constexpr int kPasteWaitMs = 2000;

// Asks for the text on the clipboard, or on the primary selection. Done runs
// on the main thread with the text (empty when the owner has none, or there
// is no owner), or with nothing when no answer came within kPasteWaitMs;
// at once when the answer needs nobody else (the program owns it, or the
// window system keeps it), later otherwise, and never once Context is gone.
// A question about the selection that a question still waiting is about
// waits for the same answer; one about the other replaces it, and those
// waiting then get no answer.
void RequestClipboardText(QClipboard::Mode Mode, QObject* Context, std::function<void(std::optional<QString>)> Done);

}  // namespace vclqt
