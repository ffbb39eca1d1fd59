// Writes a bitmap as a PNG file, for developer tools and test output.
#pragma once

#include <string>

#include "Graphics.h"

// True when the file was written. The pixels' spare byte is not stored.
bool SaveBitmapPng(const TBitmap& Bitmap, const std::string& Path);
