// The RTF reader on any bytes. Besides never crashing, every document must be
// sound: at least one paragraph, runs that are neither empty nor equal to
// their neighbour, valid UTF-8, sizes in range, and no more text than the
// input can give (three bytes of output per byte of input at most).
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "Check.h"
#include "RichText.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size) {
  const TRichDocument d = ReadRichText(std::string_view(reinterpret_cast<const char*>(Data), Size));
  FUZZ_CHECK(!d.Paragraphs.empty());
  FUZZ_CHECK(d.Paragraphs.size() <= Size / 2 + 1);
  size_t text = 0;
  for (const TRichParagraph& p : d.Paragraphs) {
    for (size_t i = 0; i < p.Runs.size(); ++i) {
      const TRichRun& r = p.Runs[i];
      FUZZ_CHECK(!r.Text.empty());
      FUZZ_CHECK(IsUtf8(r.Text));
      FUZZ_CHECK(r.Text.find('\0') == std::string::npos);
      FUZZ_CHECK(IsUtf8(r.FontName));
      FUZZ_CHECK(r.FontName.size() <= 127);
      FUZZ_CHECK(r.Size >= 2 && r.Size <= 3276);
      if (i > 0) FUZZ_CHECK(!(static_cast<const TRichFormat&>(p.Runs[i - 1]) == static_cast<const TRichFormat&>(r)));
      text += r.Text.size();
    }
  }
  FUZZ_CHECK(text <= 3 * Size);
  return 0;
}
