// Our stand-in for the direct display and button interface: display memory
// of a chosen kind that the program writes a frame into between GXBeginDraw
// and GXEndDraw, and the hand-over of the buttons.
#pragma once

#include <cstddef>
#include <cstdint>

#include "system/screen.h"
#include "system/system.h"

// The kinds of display memory the stand-in can emulate.
enum DisplayKind : int {
  DisplayColor = 0,      // 16-bit portrait, pitches 2 / 480
  DisplayColor512,       // 16-bit, pitches 2 / 512
  DisplayLandscape,      // 16-bit landscape-ordered, pitches -640 / 2
  DisplayGray4,          // 4-bit grey, lines of columns
  DisplayGray2,          // 2-bit grey, portrait rows of 60 bytes
  DisplayMono8,          // an 8-bit depth the game does not support
  DisplayKindCount,
};

// Name as the --display option takes it ("color", "gray4", ...).
const char* DisplayKindName(DisplayKind kind);
// Returns -1 for an unknown name.
int DisplayKindFromName(const char* name);

// Chooses the kind that the next GXOpenDisplay emulates.
void SelectDisplayKind(DisplayKind kind);

struct GXDisplayProperties {
  DWORD cxWidth;
  DWORD cyHeight;
  int32_t cbxPitch;
  int32_t cbyPitch;
  int32_t cBPP;
  DWORD ffFormat;
};

constexpr DWORD GX_FULLSCREEN = 1;

// Clears the display memory. Returns 0 when the host has nothing to show
// the display on (then the display stays closed).
int GXOpenDisplay(HWND window, DWORD flags);
int GXOpenInput();
GXDisplayProperties GXGetDisplayProperties();
void* GXBeginDraw();
int GXEndDraw();
int GXCloseInput();
int GXCloseDisplay();

// Whether the display and the buttons are open now (for tests).
int GXIsDisplayOpen();
int GXIsInputOpen();

// What a host needs to show the display memory.
// Room for every kind's display memory: none has rows longer than the
// landscape one.
constexpr size_t LargestDisplayMemory = 2 * ScreenHeight * ScreenHeight;

struct DisplayMemoryView {
  DisplayKind kind;
  const uint8_t* memory;  // the whole emulated memory
  size_t size;
  const uint8_t* base;    // where GXBeginDraw points: pixel (0, 0)
  GXDisplayProperties properties;
};

// The current display memory (memory is null while the display is closed).
DisplayMemoryView CurrentDisplayMemory();

// Turns display memory into the 240 x 320 picture a person sees, as
// 0x00RRGGBB pixels; grey level L of n bits becomes L / (2^n - 1) of white.
void DecodeDisplay(const DisplayMemoryView& display, uint32_t* picture);
