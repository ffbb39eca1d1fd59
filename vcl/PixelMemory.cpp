// Memory for pixel buffers. Small ones come from the heap.
//
// A bitmap's pixels are all written as soon as it is made, and the first write
// to each 4 KB page of new memory is a fault of its own. On many systems, and
// on virtual machines above all, those faults cost far more than the drawing:
// the board's picture and its backing alone came to a few milliseconds of
// start-up. So large buffers are carved out of 2 MB blocks that the kernel may
// back with one huge page each (one fault for the whole block), and whatever
// it backs with small pages is mapped in with one call. Where the kernel offers
// no huge pages, each buffer is a mapping of its own, mapped in at once.
#include "PixelMemory.h"

#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <fstream>
#include <mutex>
#include <new>
#include <string>
#include <vector>

namespace {

// Below this a buffer is a heap block: a few pages, not worth a mapping.
constexpr size_t kMappedPixelBytes = size_t{256} * 1024;
constexpr size_t kHugePage = size_t{2} << 20;

size_t PageSize() {
  static const auto page = static_cast<size_t>(sysconf(_SC_PAGESIZE));
  return page;
}

size_t RoundUp(size_t Bytes, size_t To) { return (Bytes + To - 1) / To * To; }

// The kernel backs advised memory with huge pages when its setting reads
// "[always]" or "[madvise]"; "[never]", or no such setting, means small pages.
bool HugePagesOffered() {
  static const bool offered = [] {
    std::ifstream in("/sys/kernel/mm/transparent_hugepage/enabled");
    std::string setting;
    std::getline(in, setting);
    return setting.find("[always]") != std::string::npos || setting.find("[madvise]") != std::string::npos;
  }();
  return offered;
}

void MapIn(void* At, size_t Bytes) {
#ifdef MADV_POPULATE_WRITE
  // Advice only: pages it cannot map in now are faulted in when written.
  (void)madvise(At, Bytes, MADV_POPULATE_WRITE);
#else
  (void)At;
  (void)Bytes;
#endif
}

// Bytes of fresh memory starting on a huge-page boundary, advised to be backed
// with huge pages; nullptr when the system has no memory to give.
char* MapAligned(size_t Bytes) {
  const size_t span = Bytes + kHugePage;
  void* mapped = mmap(nullptr, span, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (mapped == MAP_FAILED) return nullptr;
  auto* raw = static_cast<char*>(mapped);
  const auto start = reinterpret_cast<uintptr_t>(raw);
  char* at = raw + (RoundUp(start, kHugePage) - start);
  if (at > raw) munmap(raw, static_cast<size_t>(at - raw));
  char *tail = at + Bytes, *end = raw + span;
  if (end > tail) munmap(tail, static_cast<size_t>(end - tail));
  (void)madvise(at, Bytes, MADV_HUGEPAGE);
  return at;
}

// A 2 MB block that buffers are cut from, one after the other. It is given
// back when its last buffer is freed, unless it is the block being cut from.
struct Block {
  char* Base = nullptr;
  size_t Used = 0;
  size_t Live = 0;
};

class Blocks {
 public:
  void* Allocate(size_t Bytes) {
    const size_t size = RoundUp(Bytes, PageSize());
    std::lock_guard<std::mutex> hold(FLock);
    if (FBlocks.empty() || FBlocks.back().Used + size > kHugePage) {
      char* base = MapAligned(kHugePage);
      if (!base) return nullptr;
      FBlocks.push_back({base, 0, 0});
    }
    Block& block = FBlocks.back();
    char* p = block.Base + block.Used;
    block.Used += size;
    ++block.Live;
    return p;
  }

  // The first block, mapped in at once, when there is none yet.
  void Prepare() {
    std::lock_guard<std::mutex> hold(FLock);
    if (!FBlocks.empty()) return;
    char* base = MapAligned(kHugePage);
    if (!base) return;
    MapIn(base, kHugePage);
    FBlocks.push_back({base, 0, 0});
  }

  void Free(void* P) {
    std::lock_guard<std::mutex> hold(FLock);
    auto* p = static_cast<char*>(P);
    auto it = std::find_if(FBlocks.begin(), FBlocks.end(),
                           [p](const Block& b) { return p >= b.Base && p < b.Base + kHugePage; });
    if (it == FBlocks.end() || --it->Live > 0) return;
    if (it + 1 == FBlocks.end()) {
      // The block being cut from starts over; its pages stay, present.
      it->Used = 0;
      return;
    }
    munmap(it->Base, kHugePage);
    FBlocks.erase(it);
  }

 private:
  std::mutex FLock;
  std::vector<Block> FBlocks;
};

Blocks& SharedBlocks() {
  static auto* blocks = new Blocks;  // outlives every static bitmap
  return *blocks;
}

// Whether large buffers are mapped: -1 until decided, at the first large
// buffer or by UseMappedPixelMemory, whichever comes first; fixed after.
std::atomic<int> gMapped{-1};

bool Mapped() {
  int expected = -1;
  gMapped.compare_exchange_strong(expected, 1);
  return gMapped.load() == 1;
}

}  // namespace

void UseMappedPixelMemory(bool On) {
  int expected = -1;
  gMapped.compare_exchange_strong(expected, On ? 1 : 0);
}

void* AllocatePixelMemory(size_t Bytes) {
  if (Bytes < kMappedPixelBytes || !Mapped()) return ::operator new(Bytes);
  if (!HugePagesOffered()) {
    void* p = mmap(nullptr, Bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_POPULATE, -1, 0);
    if (p == MAP_FAILED) throw std::bad_alloc();
    return p;
  }
  void* p = Bytes <= kHugePage ? SharedBlocks().Allocate(Bytes) : MapAligned(RoundUp(Bytes, PageSize()));
  if (!p) throw std::bad_alloc();
  MapIn(p, Bytes);
  return p;
}

void PreparePixelMemory() {
  // Without huge pages each buffer is a mapping of its own: nothing to prepare.
  if (Mapped() && HugePagesOffered()) SharedBlocks().Prepare();
}

void FreePixelMemory(void* P, size_t Bytes) {
  if (Bytes < kMappedPixelBytes || !Mapped())
    ::operator delete(P);
  else if (HugePagesOffered() && Bytes <= kHugePage)
    SharedBlocks().Free(P);
  else
    munmap(P, RoundUp(Bytes, PageSize()));
}
