/*
 * Holds the program's one window system, which callers reach through the accessors, and supplies
 * the fallback PNG writer.
 */
#include "WindowSystem.h"

#include "Classes.h"
#include "PngWriter.h"

namespace {
// Built on first use, so static initialisers elsewhere can call it.
std::unique_ptr<TWindowSystem>& Chosen() {
  static std::unique_ptr<TWindowSystem> system;
  return system;
}
}  // namespace

// Destroys any system chosen earlier, leaving references to it dangling.
void SetWindowSystem(std::unique_ptr<TWindowSystem> System) { Chosen() = std::move(System); }

TWindowSystem* CurrentWindowSystem() { return Chosen().get(); }

TWindowSystem& WindowSystem() {
  if (!Chosen()) throw EInvalidOperation("No window system has been chosen");
  return *Chosen();
}

// Error is left untouched on success.
bool TWindowSystem::WritePng(const TBitmap& Bitmap, const std::string& Path, std::string& Error) {
  if (SaveBitmapPng(Bitmap, Path)) return true;
  Error = "The file " + Path + " cannot be written.";
  return false;
}
