// Writing pictures as PNG files, for people to look at.
#pragma once

#include <cstdint>

// Writes a width x height picture of 0x00RRGGBB pixels. Returns false when
// the file cannot be written.
bool WritePng(const char* path, const uint32_t* pixels, int32_t width, int32_t height);
