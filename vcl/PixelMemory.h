// Memory for pixel buffers: small ones from the heap, large ones mapped in at
// once so that drawing into a new bitmap does not fault page by page.
#pragma once

#include <cstddef>

// Chooses whether large buffers are mapped as above or come from the heap
// like small ones; only before the first large buffer, ignored after it.
void UseMappedPixelMemory(bool On);
// Throws std::bad_alloc when the system has no memory to give.
void* AllocatePixelMemory(size_t Bytes);
// Bytes as given when P was allocated.
void FreePixelMemory(void* P, size_t Bytes);
// Makes memory for the first large buffers present now, on the calling
// thread, so that the ones made later (a picture read at start-up, its
// backing) find their pages there instead of faulting them in themselves.
// Safe from any thread; does nothing where it would not help.
void PreparePixelMemory();
