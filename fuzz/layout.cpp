// The stored-layout reader on any text, into a form of the layer's standard
// classes. The only way to fail is a read error that names its line, and
// after it nothing may stay marked as loading.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <string_view>

#include "Check.h"
#include "Forms.h"
#include "LayoutReader.h"
#include "qt/QtWindowSystem.h"
#include "qt/StartupMeasures.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  setenv("QT_QPA_PLATFORM", "offscreen", 1);
  StartApplication(CreateQtWindowSystem());
  // libFuzzer ends with exit(), too late to take the toolkit down (its
  // per-thread data is gone by then), but the start-up threads must be joined.
  std::atexit(vclqt::EndStartupMeasures);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size) {
  const std::string_view text(reinterpret_cast<const char*>(Data), Size);
  auto form = std::make_unique<TForm>(nullptr);
  try {
    ReadLayout(form.get(), text, "fuzz");
  } catch (const EReadError& e) {
    FUZZ_CHECK(std::string_view(e.what()).starts_with("fuzz line "));
  }
  FUZZ_CHECK(!form->IsLoading());
  for (int i = 0; i < form->ComponentCount(); ++i) FUZZ_CHECK(!form->Components(i)->IsLoading());
  form.reset();
  // Whatever the forms left for the event loop goes now, not at the end of the run.
  Application->ProcessMessages();
  return 0;
}
