// Text and fonts: which Qt font a TFont becomes, for the canvas and the native
// widgets, and the faces that measure and draw text onto bitmaps.
#pragma once

#include <QFont>
#include <QFontMetrics>
#include <QString>
#include <memory>
#include <string>

#include "WindowSystem.h"

class TFont;

namespace vclqt {

// Reads the font configuration and the families of the names that stand for
// none (before the application object exists) / fills in the toolkit's font
// database and the faces outside fontconfig's path (once it does). Either
// may run on a thread of its own; every use of fonts below waits for it.
void LoadFontConfiguration();
void LoadFontDatabase();

// The family that stands in for a face name.
QString MapFontFamily(const std::string& Name);

// Font as it is, or with the family that its name stands for where it names
// no installed family (an alias such as "Sans Serif"): Qt would find that one
// only through a search of every installed font, at the face's first use.
QFont WithInstalledFamily(QFont Font);

// The Qt font for a TFont (family, pixel size, style); no colour.
QFont ToQFont(const TFont& Font);

// Cached: repeated look-ups of an equal font return the same face. The cache
// lets its faces go before Qt ends.
std::shared_ptr<const TTextFace> TextFaceFor(const TFont& Font);

}  // namespace vclqt
