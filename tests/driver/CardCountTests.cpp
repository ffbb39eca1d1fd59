// Card counting on small trees laid out like /sys: device directories with
// "port" and "type" attributes, reached through symbolic links in class/tty.
#include <dlfcn.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <future>
#include <stdexcept>
#include <string>
#include <vector>

#include "CardCount.h"

namespace fs = std::filesystem;
using bdxwdm::CountCardsIn;

namespace {

struct Uart {
  std::string Port;  // contents of the "port" attribute
  std::string Type;  // contents of the "type" attribute
};

Uart Working(uint32_t Port) {
  char Text[16];
  snprintf(Text, sizeof Text, "0x%X\n", Port);
  return {Text, "4\n"};  // 4: a 16550A, what a working port reports
}

std::vector<Uart> InARow(uint32_t Base, int Count) {
  std::vector<Uart> Uarts;
  for (int I = 0; I < Count; ++I) Uarts.push_back(Working(Base + 8 * static_cast<uint32_t>(I)));
  return Uarts;
}

std::vector<Uart> operator+(std::vector<Uart> A, const std::vector<Uart>& B) {
  A.insert(A.end(), B.begin(), B.end());
  return A;
}

// A temporary tree with class/tty linking into devices/, as /sys has it.
class FakeSysfs {
 public:
  FakeSysfs() {
    char Template[] = "/tmp/bdxwdm-XXXXXX";
    if (mkdtemp(Template) == nullptr) throw std::runtime_error("mkdtemp failed");
    Top = Template;
    fs::create_directories(Top / "class/tty");
    fs::create_directories(Top / "devices");
    // Ttys that are no UART are listed too and have neither attribute.
    AddDevice("tty0");
    AddDevice("console");
  }
  ~FakeSysfs() {
    std::error_code Ec;
    fs::remove_all(Top, Ec);
  }

  fs::path AddDevice(const std::string& Name) {
    fs::path Dir = Top / "devices" / Name;
    fs::create_directories(Dir);
    fs::create_symlink(fs::path("../../devices") / Name, Top / "class/tty" / Name);
    return Dir;
  }
  static void Write(const fs::path& File, const std::string& Text) { std::ofstream(File) << Text; }
  void AddUarts(const std::vector<Uart>& Uarts) {
    for (const Uart& U : Uarts) {
      fs::path Dir = AddDevice("ttyS" + std::to_string(Next++));
      Write(Dir / "port", U.Port);
      Write(Dir / "type", U.Type);
    }
  }
  int32_t Count() const { return CountCardsIn((Top / "class/tty").c_str()); }

  fs::path Top;

 private:
  int Next = 0;
};

struct CountCase {
  const char* Name;
  std::vector<Uart> Uarts;
  int32_t Cards;
};

TEST(CountCardsIn, CountsFourWorkingUartsAtOneCardsAddresses) {
  Uart Unknown = Working(0x2B0);
  Unknown.Type = "0\n";
  const CountCase Cases[] = {
      {"no ports", {}, 0},
      {"only the board's own port", {Working(0x3F8)}, 0},
      {"one card", InARow(0x2A8, 4), 1},
      {"two cards, listed out of order", InARow(0x300, 4) + InARow(0x100, 2) + InARow(0x110, 2), 2},
      {"three UARTs", InARow(0x2A8, 3), 0},
      {"a gap", InARow(0x300, 2) + InARow(0x318, 2), 0},
      {"one UART of unknown type", {Working(0x2A8), Unknown, Working(0x2B8), Working(0x2C0)}, 0},
      {"misaligned base", InARow(0x2A9, 4), 0},
      {"base below the range", InARow(0xF8, 4), 0},
      {"base above the range", InARow(0x3F8, 4), 0},
      {"lowest and highest base", InARow(0x100, 4) + InARow(0x3F0, 4), 2},
      {"five in a row", InARow(0x200, 5), 1},
      {"seven in a row", InARow(0x200, 7), 1},
      {"eight in a row", InARow(0x200, 8), 2},
      {"a card that starts below the range", InARow(0xF8, 5), 1},
      {"every UART listed twice", InARow(0x2A8, 4) + InARow(0x2A8, 4), 1},
  };
  for (const CountCase& C : Cases) {
    SCOPED_TRACE(C.Name);
    FakeSysfs Tree;
    Tree.AddUarts(C.Uarts);
    EXPECT_EQ(Tree.Count(), C.Cards);
  }
}

// One card whose third UART has the given attributes.
TEST(CountCardsIn, ReadsAttributesStrictly) {
  const CountCase Cases[] = {
      {"lower case, no prefix", {{"2b8", "4"}}, 1},
      {"upper-case prefix, no newline", {{"0X2B8", "16"}}, 1},
      {"empty port", {{"", "4\n"}}, 0},
      {"prefix alone", {{"0x\n", "4\n"}}, 0},
      {"trailing text", {{"0x2B8 x\n", "4\n"}}, 0},
      {"not hexadecimal", {{"0x2G8\n", "4\n"}}, 0},
      {"negative port", {{"-0x2B8\n", "4\n"}}, 0},
      {"port that wraps to 2B8 in 32 bits", {{"0x1000002B8\n", "4\n"}}, 0},
      {"port of many digits", {{"0x" + std::string(200, 'F') + "\n", "4\n"}}, 0},
      {"empty type", {{"0x2B8\n", ""}}, 0},
      {"type not a number", {{"0x2B8\n", "16550A\n"}}, 0},
      {"negative type", {{"0x2B8\n", "-4\n"}}, 0},
      {"type that wraps to 4 in 32 bits", {{"0x2B8\n", "4294967300\n"}}, 0},
      {"binary bytes", {{std::string("\x00\xff\x2b\x08", 4), "4\n"}}, 0},
  };
  for (const CountCase& C : Cases) {
    SCOPED_TRACE(C.Name);
    FakeSysfs Tree;
    Tree.AddUarts(InARow(0x2A8, 2) + C.Uarts + InARow(0x2C0, 1));
    EXPECT_EQ(Tree.Count(), C.Cards);
  }
}

TEST(CountCardsIn, OddFilesCountNoneAndNeverBlock) {
  FakeSysfs Tree;
  Tree.AddUarts(InARow(0x2A8, 3));
  fs::path Fourth = Tree.AddDevice("ttyS3");
  FakeSysfs::Write(Fourth / "type", "4\n");

  // A FIFO where the port should be: opening it for reading would wait for
  // a writer that never comes.
  ASSERT_EQ(mkfifo((Fourth / "port").c_str(), 0644), 0);
  auto Counted = std::async(std::launch::async, [&Tree] { return Tree.Count(); });
  ASSERT_EQ(Counted.wait_for(std::chrono::seconds(10)), std::future_status::ready);
  EXPECT_EQ(Counted.get(), 0);

  fs::remove(Fourth / "port");
  fs::create_directory(Fourth / "port");
  EXPECT_EQ(Tree.Count(), 0);

  fs::remove(Fourth / "port");
  FakeSysfs::Write(Fourth / "port", "0x2C0\n");
  // Dangling and looping links beside the card are skipped.
  fs::create_symlink("../../devices/gone", Tree.Top / "class/tty/ttyS8");
  fs::create_symlink("ttyS9", Tree.Top / "class/tty/ttyS9");
  EXPECT_EQ(Tree.Count(), 1);

  if (geteuid() != 0) {  // root reads whatever the mode says
    fs::permissions(Fourth / "port", fs::perms::none);
    EXPECT_EQ(Tree.Count(), 0);
  }
}

TEST(CountCardsIn, MissingOrUnusableRootCountsNone) {
  EXPECT_EQ(CountCardsIn(nullptr), 0);
  EXPECT_EQ(CountCardsIn(""), 0);
  EXPECT_EQ(CountCardsIn("/nonexistent/class/tty"), 0);
  EXPECT_EQ(CountCardsIn("/dev/null"), 0);
}

// The program binds GetNumCards by name from the shared library.
TEST(GetNumCards, IsExportedByTheLibraryAndReadsThisMachine) {
  void* Lib = dlopen(BDXWDM_LIBRARY, RTLD_NOW | RTLD_LOCAL);
  ASSERT_NE(Lib, nullptr) << dlerror();
  auto GetNumCards = reinterpret_cast<int32_t (*)()>(dlsym(Lib, "GetNumCards"));
  ASSERT_NE(GetNumCards, nullptr);
  EXPECT_EQ(GetNumCards(), CountCardsIn("/sys/class/tty"));
  dlclose(Lib);
}

}  // namespace
