/*
 * Keeps the one chosen window system and lends it out; ownership stays here.
 */
#include "WindowSystem.h"

#include "Classes.h"

namespace {
// Built on first use, so static initialisation order does not matter.
std::unique_ptr<TWindowSystem>& Chosen() {
  static std::unique_ptr<TWindowSystem> system;
  return system;
}
}  // namespace

void SetWindowSystem(std::unique_ptr<TWindowSystem> System) { Chosen() = std::move(System); }

TWindowSystem* CurrentWindowSystem() { return Chosen().get(); }

TWindowSystem& WindowSystem() {
  if (!Chosen()) throw EInvalidOperation("No window system has been chosen");
  return *Chosen();
}
