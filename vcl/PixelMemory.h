// Memory for pixel buffers, from the heap: a bitmap writes all of its pixels
// as soon as it is made, so memory that comes zeroed would gain nothing.
#pragma once

#include <cstddef>

// Throws std::bad_alloc when the system has no memory to give.
void* AllocatePixelMemory(size_t Bytes);
// Bytes as given when P was allocated.
void FreePixelMemory(void* P, size_t Bytes);
