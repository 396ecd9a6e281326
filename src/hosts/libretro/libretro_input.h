// The libretro host's input: the RetroPad, the pointer (touch) and the
// mouse, read once a run and handed to the system as the handheld's keys
// and stylus.
//
// Keys: Left and Right of the D-pad or the left stick are the arrows; B, A,
// Y, X are the action buttons A to D. The codes they send are the settings
// record's, so a settings file with other codes still works.
//
// Stylus: the pointer and the mouse (its left button, its cursor moved by
// its motion) touch the 240 x 320 picture, their positions mapped onto it
// and clamped into it. Start taps the menu icon. Pen changes reach the
// window as stylus messages at the next message drain; a touch that begins
// and ends between two drains is still delivered, down at one drain and up
// at the next, so a quick tap is never lost.
#pragma once

#include <libretro.h>

#include <cstdint>

// The virtual-key codes the pad sends, from the settings record.
struct PadKeyCodes {
  uint32_t left;
  uint32_t right;
  uint32_t a;
  uint32_t b;
  uint32_t c;
  uint32_t d;
};

// Nothing held, nothing delivered, the mouse cursor in the middle.
void ResetLibretroInput();

// Reads the frontend's input for this run (after its input_poll): key
// changes go to the system's key state at once, the stylus waits for the
// next drain.
void ReadLibretroInput(retro_input_state_t inputState, const PadKeyCodes& codes);

// At the message drain: posts the stylus messages that bring the window's
// pen to the state of the latest runs.
void DeliverLibretroPen();

// After the game's state was replaced (a save state loaded): takes the key
// state and the pen as they now are for what has been delivered, so that
// the next run sends only real changes.
void ResyncLibretroInput();

// Where Start touches: the middle of the menu icon.
constexpr int32_t MenuIconTouchX = 232;
constexpr int32_t MenuIconTouchY = 312;

// Maps a pointer coordinate (-0x7FFF..0x7FFF across the picture) onto
// 0..size-1, clamped.
int32_t MapPointer(int16_t coordinate, int32_t size);

// Every control, named for the frontend's input settings.
extern const retro_input_descriptor LibretroInputDescriptors[];
