// What this computer says it uses, from Linux's /proc/ioports and
// /proc/interrupts. A file that cannot be read, or reads as something else
// than expected, says nothing: a hint is advice and never guesses.
#pragma once

#include <cstdint>
#include <future>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

struct TIoPortUse {
  uint32_t First = 0, Last = 0;  // inclusive
  std::string Name;
  // A range that holds others is a bus window or a bridge, not a device.
  bool Container = false;
};

struct TLocalResources {
  std::optional<std::vector<TIoPortUse>> IoPorts;
  // ISA interrupt level -> the names of what is on it ("i8042", "ttyS0, ttyS2").
  std::optional<std::map<int, std::string>> Irqs;
};

// /proc/ioports: one range per line, "FIRST-LAST : NAME", indented by two
// blanks per level of nesting. Nothing when a line is malformed, or when
// every range reads 0-0 (the kernel hides the addresses from other users
// than root).
std::optional<std::vector<TIoPortUse>> ParseIoPorts(std::string_view Text);
// /proc/interrupts: a header of CPU columns, then "LEVEL: COUNTS... CHIP
// [PIN-TRIGGER]  NAMES", read as ISA levels 0 to 15. Nothing when the
// header or a numbered line is malformed.
std::optional<std::map<int, std::string>> ParseInterrupts(std::string_view Text);

// The devices (not containers) that use any address of First..Last, each
// name once, in the file's order, joined by ", ".
std::string IoPortsUsed(const std::vector<TIoPortUse>& Uses, uint32_t First, uint32_t Last);

// Reads a file of at most MaxBytes; nothing when it cannot be opened or is
// longer. Files in /proc are made as they are read and never wait.
std::optional<std::string> ReadSmallFile(const std::string& Path, size_t MaxBytes = 1 << 20);

// Reads both files once, on a thread of its own, started by Start (the
// program starts it once its window is up, so that the start-up does not
// share the processor with it) or by the first ask; the interface only ever
// asks whether the answer is there yet.
class TLocalResourceReader {
 public:
  explicit TLocalResourceReader(std::string IoPortsPath = "/proc/ioports",
                                std::string InterruptsPath = "/proc/interrupts");
  ~TLocalResourceReader();
  TLocalResourceReader(const TLocalResourceReader&) = delete;
  TLocalResourceReader& operator=(const TLocalResourceReader&) = delete;
  // Starts the reading; nothing once it has started.
  void Start();
  // What was read, or null while the reading goes on (or has only now
  // been started). Never waits.
  const TLocalResources* Ready();

 private:
  std::string FIoPortsPath, FInterruptsPath;
  std::future<TLocalResources> FPending;
  std::optional<TLocalResources> FResult;
};
