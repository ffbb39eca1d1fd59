/*
 * Takes pixel buffers from the global heap and returns them there.
 */
#include "PixelMemory.h"

#include <new>

void* AllocatePixelMemory(size_t Bytes) { return ::operator new(Bytes); }

void FreePixelMemory(void* P, size_t) { ::operator delete(P); }
