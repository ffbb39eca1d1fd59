// Input that must fail cleanly: each case is refused with one exception whose
// message names the fault, and leaves nothing half made.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "ExtCtrls.h"
#include "Forms.h"
#include "LayoutReader.h"
#include "Menus.h"
#include "RichText.h"

namespace {

// A BMP file with a 40-byte info header and PixelBytes bytes of pixel data.
std::vector<uint8_t> Bmp(int32_t Width, int32_t Height, uint16_t Bits, size_t PixelBytes) {
  std::vector<uint8_t> b(54 + PixelBytes, 0);
  auto put = [&](size_t At, uint32_t V, int N) {
    for (int i = 0; i < N; ++i) b[At + i] = static_cast<uint8_t>(V >> (8 * i));
  };
  b[0] = 'B';
  b[1] = 'M';
  put(2, static_cast<uint32_t>(b.size()), 4);
  put(10, 54, 4);
  put(14, 40, 4);
  put(18, static_cast<uint32_t>(Width), 4);
  put(22, static_cast<uint32_t>(Height), 4);
  put(26, 1, 2);
  put(28, Bits, 2);
  return b;
}

void ReadForm(const std::string& Text) {
  auto form = std::make_unique<TForm>(nullptr);
  ReadLayout(form.get(), Text, "t.layout");
}

// Nesting is the only way a layout gives an object its parent, so parents
// form a tree by construction; references are single links, resolved once
// by name and never followed as chains. A loop can therefore only be written
// by naming an enclosing object again, or by a reference back to the object
// that holds it; both are refused. Code that builds a loop is refused by the
// layer itself.
std::string NestedPanels(int Levels) {
  std::string s = "object F: TForm\n";
  for (int i = 0; i < Levels; ++i) s += "object P" + std::to_string(i) + ": TPanel\n";
  for (int i = 0; i < Levels; ++i) s += "end\n";
  return s + "end\n";
}

struct TFailCase {
  const char* Name;
  std::function<void()> Run;
  std::string Message;
};

}  // namespace

TEST(CleanFailures, Table) {
  TPicture picture;
  picture.LoadFromBytes(Bmp(1, 1, 24, 4).data(), 58);
  auto loadPicture = [&](std::vector<uint8_t> B) {
    return [&picture, B] { picture.LoadFromBytes(B.data(), B.size()); };
  };
  auto loadBitmap = [](std::vector<uint8_t> B) {
    return [B] {
      TBitmap b;
      b.LoadFromBytes(B.data(), B.size());
    };
  };

  const std::vector<TFailCase> cases = {
      {"a panel inside a panel of its own name",
       [] { ReadForm("object F: TForm\n object P: TPanel\n  object P: TPanel\n  end\n end\nend\n"); },
       "t.layout line 3: cannot name TPanel 'P': A component named P already exists"},
      {"a menu item as its own sub-item",
       [] {
         ReadForm(
             "object F: TForm\n object M: TMainMenu\n  object I: TMenuItem\n   object I: TMenuItem\n   end\n  end\n"
             " end\nend\n");
       },
       "t.layout line 4: cannot name TMenuItem 'I': A component named I already exists"},
      {"a form as its own menu", [] { ReadForm("object F: TForm\n Menu = F\nend\n"); },
       "t.layout line 2: component 'F' referenced by F.Menu is a TForm, not a TMainMenu"},
      {"code placing a panel inside its own child",
       [] {
         TForm form(nullptr);
         auto* outer = new TPanel(&form);
         auto* inner = new TPanel(&form);
         outer->SetParent(&form);
         inner->SetParent(outer);
         outer->SetParent(inner);
       },
       "A control cannot be placed inside one of its own children"},
      {"code making a menu item its own sub-item",
       [] {
         TMainMenu menu(nullptr);
         auto* item = new TMenuItem(&menu);
         auto* sub = new TMenuItem(&menu);
         menu.Items()->Add(item);
         item->Add(sub);
         menu.Items()->Remove(item);
         sub->Add(item);
       },
       "A menu item cannot contain itself"},
      {"5000 nested objects", [] { ReadForm(NestedPanels(5000)); }, "t.layout line 102: objects nested too deeply"},
      {"a bitmap that holds fewer pixels than its header promises", loadBitmap(Bmp(100, 100, 24, 100 * 300 - 1)),
       "Bitmap image is not valid: pixel data truncated"},
      {"a picture that holds fewer pixels than its header promises", loadPicture(Bmp(4, 4, 32, 63)),
       "Bitmap image is not valid: pixel data truncated"},
      {"a picture of 0 x 0 pixels", loadPicture(Bmp(0, 0, 24, 0)), "Bitmap image is not valid: bad width 0"},
      {"a picture of 1 x 0 pixels", loadPicture(Bmp(1, 0, 24, 4)), "Bitmap image is not valid: bad height 0"},
      {"a picture of 100,000 x 100,000 pixels", loadPicture(Bmp(100000, 100000, 24, 16)),
       "Bitmap image is not valid: dimensions too large (100000 x 100000)"},
      {"a picture whose header claims 2^31 rows", loadPicture(Bmp(1, INT32_MIN, 24, 16)),
       "Bitmap image is not valid: bad height -2147483648"},
  };
  for (const TFailCase& c : cases) {
    SCOPED_TRACE(c.Name);
    try {
      c.Run();
      ADD_FAILURE() << "no error";
    } catch (const Exception& e) {
      EXPECT_EQ(e.Message(), c.Message);
    }
  }
  // A picture that refused new bytes keeps what it held.
  ASSERT_NE(picture.Graphic(), nullptr);
  EXPECT_EQ(picture.Width(), 1);
  EXPECT_EQ(picture.Height(), 1);
}

// RTF has no errors: a megabyte of open braces is an empty document. The
// reader keeps the formatting of the first 1024 levels and only counts the
// rest, and the groups still open at the end are closed there.
TEST(CleanFailures, MegabyteOfOpenBracesIsAnEmptyDocument) {
  const TRichDocument d = ReadRichText(std::string(1 << 20, '{'));
  ASSERT_EQ(d.Paragraphs.size(), 1u);
  EXPECT_TRUE(d.Paragraphs[0].Runs.empty());
  EXPECT_EQ(d.Paragraphs[0].Mark, TRichFormat{});
  // What follows the braces still shows.
  EXPECT_EQ(ReadRichText(std::string(1 << 20, '{') + "\\b text").Text(), "text");
}
