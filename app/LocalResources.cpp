/*
 * Turns the text of Linux's port and interrupt listings into tables of what this computer uses,
 * and does the reading on a thread of its own. Start launches one task that reads and parses both
 * files; Ready polls it and moves the answer into FResult once. Both parsers drop the whole
 * listing when a line they rely on does not fit, rather than return part of it. The helpers pass
 * views into the text being parsed, so that text must outlive them, while the results hold their
 * own copies of the names.
 */
#include "LocalResources.h"

#include <charconv>
#include <chrono>
#include <fstream>
#include <iterator>

namespace {

std::string_view Trim(std::string_view S) {
  while (!S.empty() && (S.front() == ' ' || S.front() == '\t')) S.remove_prefix(1);
  while (!S.empty() && (S.back() == ' ' || S.back() == '\t' || S.back() == '\r')) S.remove_suffix(1);
  return S;
}

// Blank lines stay in the list as empty views, but a final newline adds none: "a\nb\n" gives two
// lines.
std::vector<std::string_view> Lines(std::string_view Text) {
  std::vector<std::string_view> out;
  while (!Text.empty()) {
    const size_t nl = Text.find('\n');
    out.push_back(Text.substr(0, nl));
    if (nl == std::string_view::npos) break;
    Text.remove_prefix(nl + 1);
  }
  return out;
}

// Eight digits at most, so the value fits 32 bits. The end test makes the whole view count: "1f0"
// reads, "1f0 " and "0x1f0" do not.
bool ReadHex(std::string_view S, uint32_t& Value) {
  if (S.empty() || S.size() > 8) return false;
  const auto [end, ec] = std::from_chars(S.data(), S.data() + S.size(), Value, 16);
  return ec == std::errc() && end == S.data() + S.size();
}

// Fails on a value past 64 bits as well as on anything but digits, which is how ParseInterrupts
// tells "4" from "NMI".
bool ReadDecimal(std::string_view S, uint64_t& Value) {
  if (S.empty()) return false;
  const auto [end, ec] = std::from_chars(S.data(), S.data() + S.size(), Value, 10);
  return ec == std::errc() && end == S.data() + S.size();
}

// Fields separated by runs of blanks.
std::vector<std::string_view> Words(std::string_view S) {
  std::vector<std::string_view> out;
  size_t i = 0;
  while (i < S.size()) {
    while (i < S.size() && S[i] == ' ') ++i;
    const size_t start = i;
    while (i < S.size() && S[i] != ' ') ++i;
    // Blanks at the end leave i equal to start, and no empty word is added.
    if (i > start) out.push_back(S.substr(start, i - start));
  }
  return out;
}

}  // namespace

std::optional<std::vector<TIoPortUse>> ParseIoPorts(std::string_view Text) {
  std::vector<TIoPortUse> uses;
  std::vector<size_t> depths;
  bool anyAddress = false;
  for (std::string_view line : Lines(Text)) {
    if (Trim(line).empty()) continue;
    size_t indent = 0;
    while (indent < line.size() && line[indent] == ' ') ++indent;
    const std::string_view rest = line.substr(indent);
    const size_t dash = rest.find('-');
    const size_t colon = rest.find(" : ");
    // A dash after the colon belongs to the name, not to the range. In "0020-0021 : pic1" the dash
    // is at 4 and the colon's blank at 9.
    if (dash == std::string_view::npos || colon == std::string_view::npos || dash > colon) return std::nullopt;
    TIoPortUse use;
    if (!ReadHex(rest.substr(0, dash), use.First) ||
        !ReadHex(Trim(rest.substr(dash + 1, colon - dash - 1)), use.Last) || use.First > use.Last)
      return std::nullopt;
    use.Name = std::string(Trim(rest.substr(colon + 3)));
    if (use.Name.empty()) return std::nullopt;
    // One range with a real end is enough to show that the addresses are not hidden.
    anyAddress = anyAddress || use.Last != 0;
    // The line before, when less indented, holds this one.
    if (!uses.empty() && indent > depths.back()) uses.back().Container = true;
    // Comes after the nesting test, which needs back() to be the line before still. With indents
    // 0, 2, 2 only the first becomes a container. depths grows in step with uses.
    uses.push_back(std::move(use));
    depths.push_back(indent);
  }
  if (uses.empty() || !anyAddress) return std::nullopt;
  return uses;
}

std::optional<std::map<int, std::string>> ParseInterrupts(std::string_view Text) {
  const std::vector<std::string_view> lines = Lines(Text);
  size_t i = 0;
  while (i < lines.size() && Trim(lines[i]).empty()) ++i;
  if (i == lines.size()) return std::nullopt;
  const std::vector<std::string_view> header = Words(Trim(lines[i]));
  if (header.empty()) return std::nullopt;
  // The number of header words is the number of count columns to pass over in each line below, so
  // a header of any other kind must stop the parse.
  for (std::string_view cpu : header)
    if (cpu.substr(0, 3) != "CPU") return std::nullopt;
  const size_t cpus = header.size();
  std::map<int, std::string> irqs;
  for (++i; i < lines.size(); ++i) {
    const std::string_view line = Trim(lines[i]);
    if (line.empty()) continue;
    const size_t colon = line.find(':');
    if (colon == std::string_view::npos) return std::nullopt;
    uint64_t level = 0;
    if (!ReadDecimal(line.substr(0, colon), level)) continue;  // NMI, LOC, ERR...: not levels
    if (level > 255) return std::nullopt;
    std::string_view rest = line.substr(colon + 1);
    // A line with too few counts brings the chip's name here, which is no number, and the listing
    // is refused.
    for (size_t c = 0; c < cpus; ++c) {
      rest = Trim(rest);
      // find gives npos for the last word; min turns that into the end of the view.
      const size_t end = std::min(rest.find(' '), rest.size());
      uint64_t count = 0;
      if (!ReadDecimal(rest.substr(0, end), count)) return std::nullopt;
      rest.remove_prefix(end);
    }
    // The chip, then (on newer kernels) the hardware number and trigger as
    // one word, "4-edge", then the names; a level nobody asked for has none.
    rest = Trim(rest);
    auto skipWord = [&] {
      const size_t end = std::min(rest.find(' '), rest.size());
      const std::string_view word = rest.substr(0, end);
      rest = Trim(rest.substr(end));
      return word;
    };
    // With two CPUs, "4: 10 0 IO-APIC 4-edge ttyS0" has come down to "IO-APIC 4-edge ttyS0" here.
    // The chip is taken off, "4-edge" gives pin 4, and "ttyS0" is left as the name.
    const std::string_view chip = skipWord();
    // Only looked at, not taken: without a pin word this is already the first name, and it must
    // stay in rest.
    const std::string_view next = rest.substr(0, std::min(rest.find(' '), rest.size()));
    const size_t dash = next.find('-');
    uint64_t pin = 0;
    const bool hasPin =
        dash != std::string_view::npos && dash + 1 < next.size() && ReadDecimal(next.substr(0, dash), pin);
    if (hasPin) skipWord();
    // Linux numbers the ISA levels 0 to 15 as they are; a level it numbers
    // past them (as some machines do) still shows its ISA level as the pin
    // of the I/O APIC it comes in on.
    int isa = -1;
    if (level < 16)
      isa = static_cast<int>(level);
    else if (hasPin && pin < 16 && chip.substr(0, 7) == "IO-APIC")
      isa = static_cast<int>(pin);
    if (isa < 0) continue;
    // The entry is made even when no name follows, so a listed level without names differs from
    // one that is not listed. Two lines that come to the same ISA level share one entry, their
    // names joined.
    std::string& names = irqs[isa];
    if (!rest.empty()) names += (names.empty() ? "" : ", ") + std::string(rest);
  }
  return irqs;
}

std::string IoPortsUsed(const std::vector<TIoPortUse>& Uses, uint32_t First, uint32_t Last) {
  std::vector<std::string> names;
  for (const TIoPortUse& u : Uses) {
    // Both ranges include their ends, so they overlap unless one ends before the other begins.
    if (u.Container || u.Last < First || u.First > Last) continue;
    bool seen = false;
    for (const std::string& n : names) seen = seen || n == u.Name;
    if (!seen) names.push_back(u.Name);
  }
  std::string out;
  for (const std::string& n : names) out += (out.empty() ? "" : ", ") + n;
  return out;
}

std::optional<std::string> ReadSmallFile(const std::string& Path, size_t MaxBytes) {
  std::ifstream in(Path, std::ios::binary);
  if (!in) return std::nullopt;
  std::string text;
  char buffer[4096];
  // The last, short block makes read fail yet still leaves bytes in gcount; without the second
  // test the end of the file would be lost.
  while (in.read(buffer, sizeof buffer) || in.gcount() > 0) {
    text.append(buffer, static_cast<size_t>(in.gcount()));
    // Checked per block, so the text passes the limit by one buffer at most before reading stops.
    if (text.size() > MaxBytes) return std::nullopt;
  }
  if (in.bad()) return std::nullopt;
  return text;
}

TLocalResourceReader::TLocalResourceReader(std::string IoPortsPath, std::string InterruptsPath)
    : FIoPortsPath(std::move(IoPortsPath)), FInterruptsPath(std::move(InterruptsPath)) {}

void TLocalResourceReader::Start() {
  // Ready's get leaves FPending invalid, so FResult must be tested too, or the files would be read
  // again.
  if (FPending.valid() || FResult) return;
  // The paths are copied into the task, which touches no member and so needs no lock. The async
  // policy is needed: a deferred task would never report ready to the poll in Ready.
  FPending = std::async(std::launch::async, [io = FIoPortsPath, irq = FInterruptsPath] {
    TLocalResources r;
    // Each file stands alone: when one fails, the other's result is kept.
    if (auto text = ReadSmallFile(io)) r.IoPorts = ParseIoPorts(*text);
    if (auto text = ReadSmallFile(irq)) r.Irqs = ParseInterrupts(*text);
    return r;
  });
}

// A future from std::async waits for its thread here; reading two proc files
// ends within milliseconds.
TLocalResourceReader::~TLocalResourceReader() = default;

// The wait of zero seconds only polls. Once FResult is set it is not replaced, so the pointer
// stays good as long as the reader lives. Nothing locks the members, so Start and Ready belong on
// one thread.
const TLocalResources* TLocalResourceReader::Ready() {
  Start();
  if (!FResult && FPending.valid() && FPending.wait_for(std::chrono::seconds(0)) == std::future_status::ready)
    FResult = FPending.get();
  return FResult ? &*FResult : nullptr;
}
