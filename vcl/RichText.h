// Rich text: an RTF reader that turns a document into paragraphs of runs of
// equally formatted text. It knows the part of RTF that formatted help texts
// use (fonts, sizes, bold, italic, underline, colours, paragraphs, special
// characters, Unicode) and skips everything else without showing it.
//
// Any input gives a document: it never throws on bad RTF, and its cost is
// linear in the input's length.
//   - A "}" without its "{" is ignored, and reading goes on after it, so text
//     that follows the document's last brace is still shown; groups still
//     open at the end are closed there.
//   - A backslash or "\'h" cut off by the end, and "\'" without two hex
//     digits, are dropped.
//   - Numeric parameters of any length are read and clamped to what each
//     control word can use.
//   - Groups nested deeper than 1024 levels keep the formatting of the
//     1024th level: what they change stays in force until that level's group
//     closes. Their text is still shown.
//   - Bytes of 128 and above in the text are read as UTF-8 where they form a
//     valid UTF-8 character (the layer's own strings, pasted in unescaped),
//     otherwise in the code page of the font or the document. "\'hh" is
//     always taken in the code page. Code page 1252 (the default) and 28591
//     are known; in any other code page such a byte shows as U+FFFD.
//   - NUL and the other control characters except tab are dropped.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "Graphics.h"

// Sizes are in half-points, as RTF's \fs gives them: 24 is 12 pt.
struct TRichFormat {
  std::string FontName;  // empty: the box's own font
  int Size = 24;
  bool Bold = false;
  bool Italic = false;
  bool Underline = false;
  TColor Color = clWindowText;  // also for the colour table's "auto" entry
  bool operator==(const TRichFormat&) const = default;
};

struct TRichRun : TRichFormat {
  std::string Text;  // UTF-8; "\t" for a tab and U+2028 for a line break
};

struct TRichParagraph {
  std::vector<TRichRun> Runs;  // never empty runs; neighbours differ in format
  // The formatting at the paragraph's end; it gives an empty paragraph its height.
  TRichFormat Mark;
  std::string Text() const;
};

struct TRichDocument {
  // At least one; every \par starts a new one, so a document that ends with
  // \par ends with an empty paragraph.
  std::vector<TRichParagraph> Paragraphs;
  // The paragraphs' texts joined with "\n".
  std::string Text() const;
};

// The line break that \line gives inside a paragraph.
inline constexpr std::string_view RichLineBreak = "\xE2\x80\xA8";

TRichDocument ReadRichText(std::string_view Rtf);
