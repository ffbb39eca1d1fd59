#include "CardCount.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace bdxwdm {
namespace {

// Base addresses a card may be set to: multiples of 8 from $100 to $3F0.
constexpr uint32_t MinCardBase = 0x100;
constexpr uint32_t MaxCardBase = 0x3F0;
// A card is four UARTs, 8 bytes of I/O space apart.
constexpr uint32_t UartSpan = 8;
constexpr uint32_t UartsPerCard = 4;

// Attribute files hold one short line; anything longer is not one of them.
constexpr size_t MaxAttributeSize = 64;

// Reads a small regular file. Only regular files are opened, so a fake or
// odd tree with a FIFO or a device node where an attribute should be can
// neither block the caller nor open a port.
std::optional<std::string> ReadAttribute(const std::string& Path) {
  struct stat St {};
  if (stat(Path.c_str(), &St) != 0 || !S_ISREG(St.st_mode)) return std::nullopt;
  int Fd = open(Path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (Fd < 0) return std::nullopt;
  std::string Text;
  char Buf[MaxAttributeSize + 1];
  bool Ok = fstat(Fd, &St) == 0 && S_ISREG(St.st_mode);
  while (Ok) {
    ssize_t N = read(Fd, Buf, sizeof Buf);
    if (N < 0 && errno == EINTR) continue;
    if (N < 0) Ok = false;
    if (N <= 0) break;
    Text.append(Buf, static_cast<size_t>(N));
    if (Text.size() > MaxAttributeSize) Ok = false;
  }
  close(Fd);
  if (!Ok) return std::nullopt;
  return Text;
}

std::string_view Trim(std::string_view S) {
  constexpr std::string_view Space = " \t\r\n";
  size_t First = S.find_first_not_of(Space);
  if (First == std::string_view::npos) return {};
  return S.substr(First, S.find_last_not_of(Space) - First + 1);
}

// The kernel writes the port as "0x2A8"; the prefix is optional here.
std::optional<uint32_t> ParseHex(std::string_view S) {
  S = Trim(S);
  if (S.size() >= 2 && S[0] == '0' && (S[1] == 'x' || S[1] == 'X')) S.remove_prefix(2);
  if (S.empty()) return std::nullopt;
  uint64_t Value = 0;
  for (char C : S) {
    int Digit;
    if (C >= '0' && C <= '9')
      Digit = C - '0';
    else if (C >= 'a' && C <= 'f')
      Digit = C - 'a' + 10;
    else if (C >= 'A' && C <= 'F')
      Digit = C - 'A' + 10;
    else
      return std::nullopt;
    Value = Value * 16 + static_cast<uint64_t>(Digit);
    // Checked per digit, so a long number is refused rather than wrapped.
    if (Value > UINT32_MAX) return std::nullopt;
  }
  return static_cast<uint32_t>(Value);
}

std::optional<uint32_t> ParseDecimal(std::string_view S) {
  S = Trim(S);
  if (S.empty()) return std::nullopt;
  uint64_t Value = 0;
  for (char C : S) {
    if (C < '0' || C > '9') return std::nullopt;
    Value = Value * 10 + static_cast<uint64_t>(C - '0');
    if (Value > UINT32_MAX) return std::nullopt;
  }
  return static_cast<uint32_t>(Value);
}

// The I/O port of a tty that is a UART the kernel found (type not 0,
// "unknown"); nothing for other ttys and for attributes that do not read.
std::optional<uint32_t> WorkingUartPort(const std::string& Dir) {
  std::optional<std::string> Type = ReadAttribute(Dir + "/type");
  if (!Type) return std::nullopt;
  std::optional<uint32_t> TypeValue = ParseDecimal(*Type);
  if (!TypeValue || *TypeValue == 0) return std::nullopt;
  std::optional<std::string> Port = ReadAttribute(Dir + "/port");
  if (!Port) return std::nullopt;
  return ParseHex(*Port);
}

bool IsCardBase(uint32_t Port) { return Port >= MinCardBase && Port <= MaxCardBase && Port % UartSpan == 0; }

// Cards made of the given UART I/O addresses (order and repeats do not
// matter); no UART belongs to two cards.
int32_t CountCards(std::vector<uint32_t> UartPorts) {
  // The same UART may be listed twice (an alias); it is still one UART.
  std::sort(UartPorts.begin(), UartPorts.end());
  UartPorts.erase(std::unique(UartPorts.begin(), UartPorts.end()), UartPorts.end());
  std::vector<bool> Used(UartPorts.size(), false);
  auto IndexOf = [&](uint32_t Port) -> std::optional<size_t> {
    auto It = std::lower_bound(UartPorts.begin(), UartPorts.end(), Port);
    if (It == UartPorts.end() || *It != Port) return std::nullopt;
    size_t I = static_cast<size_t>(It - UartPorts.begin());
    if (Used[I]) return std::nullopt;
    return I;
  };
  // Lowest base first: with groups of equal length this takes as many
  // non-overlapping cards as the ports allow.
  int32_t Cards = 0;
  for (size_t I = 0; I < UartPorts.size(); ++I) {
    if (Used[I] || !IsCardBase(UartPorts[I])) continue;
    size_t Members[UartsPerCard];
    bool Complete = true;
    for (uint32_t K = 0; K < UartsPerCard && Complete; ++K) {
      std::optional<size_t> M = IndexOf(UartPorts[I] + K * UartSpan);
      if (M)
        Members[K] = *M;
      else
        Complete = false;
    }
    if (!Complete) continue;
    for (size_t M : Members) Used[M] = true;
    ++Cards;
  }
  return Cards;
}

}  // namespace

int32_t CountCardsIn(const char* SysfsRoot) noexcept {
  if (SysfsRoot == nullptr || *SysfsRoot == '\0') return 0;
  try {
    std::unique_ptr<DIR, int (*)(DIR*)> Dir(opendir(SysfsRoot), closedir);
    if (!Dir) return 0;
    std::vector<uint32_t> Ports;
    std::string Root = SysfsRoot;
    // Entries are symbolic links to the device directories; following them
    // through the path is what the kernel intends.
    while (dirent* Entry = readdir(Dir.get())) {
      std::string_view Name = Entry->d_name;
      if (Name == "." || Name == "..") continue;
      if (std::optional<uint32_t> Port = WorkingUartPort(Root + "/" + std::string(Name))) Ports.push_back(*Port);
    }
    return CountCards(std::move(Ports));
  } catch (...) {
    // Out of memory while listing: report no card rather than fail the caller.
    return 0;
  }
}

}  // namespace bdxwdm
