// The libretro host's input: the RetroPad, the pointer (touch) and the
// mouse, polled once a run and fed to the input model, which makes them
// the handheld's keys and stylus.
//
// Keys: the D-pad or the left stick are the pad's Up, Right, Down and
// Left; B, A, Y, X (south, east, west, north) are the action buttons A to
// D. The codes they send are the settings record's. In the menu the D-pad
// puts the stylus on the entries and the face buttons lift it, as the
// window's keys do; Start taps the menu icon.
//
// Stylus: the pointer and the mouse (its left button, its cursor moved by
// its motion) touch the 240 x 320 picture, their positions mapped onto it
// and clamped into it. A touch that begins and ends between two drains is
// still delivered, down at one drain and up at the next.
#pragma once

#include <libretro.h>

#include <cstdint>

// Nothing held, nothing delivered, the mouse cursor in the middle.
void ResetLibretroInput();

// Reads the frontend's input for this run (after its input_poll).
void ReadLibretroInput(retro_input_state_t inputState);

// Maps a pointer coordinate (-0x7FFF..0x7FFF across the picture) onto
// 0..size-1, clamped.
int32_t MapPointer(int16_t coordinate, int32_t size);

// Every control, named for the frontend's input settings.
extern const retro_input_descriptor LibretroInputDescriptors[];
