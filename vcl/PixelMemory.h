// Memory for large pixel buffers, mapped in at once so that drawing into a new
// bitmap does not fault page by page.
#pragma once

#include <cstddef>

// Throws std::bad_alloc when the system has no memory to give.
void* AllocateLargePixels(size_t Bytes);
// Bytes as given when P was allocated.
void FreeLargePixels(void* P, size_t Bytes);
