// The state of a session at a frame, as headless runs report it: the values
// that tell one run from another, the slots in use in each table, and a hash
// of the picture.
#pragma once

#include <cstdint>
#include <cstdio>

// FNV-1a over the BackBuffer's 153,600 bytes (little-endian pixels).
uint64_t HashBackBuffer(const uint16_t* pixels);

struct TableUse {
  int32_t creatures;
  int32_t items;
  int32_t shots;
  int32_t debris;
  int32_t popups;
};

TableUse CountSlotsInUse();

// Writes the state after `frames` frames as one JSON object.
void WriteStateJson(FILE* out, uint32_t frames);
