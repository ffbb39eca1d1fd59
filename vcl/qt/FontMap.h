// Maps the layer's fonts onto the faces installed here. The one place that
// decides which Qt font a TFont becomes, for the canvas and the native widgets.
#pragma once

#include <QFont>
#include <QFontMetrics>
#include <QString>
#include <memory>
#include <string>

class TFont;

// The family that stands in for a face name.
// Loads the font configuration on a second thread / waits for it; every use
// of fonts waits first, so the toolkit never reads it twice at once.
void StartFontWarmUp();
void ContinueFontWarmUp();  // once the application object exists
void FinishFontWarmUp();

QString MapFontFamily(const std::string& Name);

// The Qt font for a TFont (family, pixel size, style); no colour.
QFont ToQFont(const TFont& Font);

// A resolved font with its metrics, shared by everyone drawing with it.
struct TQtFontEntry {
  QFont Font;
  QFontMetrics Metrics;
  int Ascent = 0;
  int Height = 0;  // ascent + descent: the text cell height
};

// Cached: repeated look-ups of an equal font return the same entry.
std::shared_ptr<const TQtFontEntry> FontEntryFor(const TFont& Font);
