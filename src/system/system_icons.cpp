// The program's built-in icons (the pictures are made at build time from
// assets/icons).
#include "system/system.h"

extern const IconResource ProgramIcons[];
extern const int32_t ProgramIconCount;

HICON LoadIcon(HINSTANCE instance, int resourceId) {
  for (int32_t i = 0; i < ProgramIconCount; ++i) {
    if (ProgramIcons[i].id == resourceId) return &ProgramIcons[i];
  }
  return nullptr;
}
