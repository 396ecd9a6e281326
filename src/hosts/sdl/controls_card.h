// Text over the presented picture, never in the game's own frame: the card
// that tells a new player the controls, and the volume for a moment after
// it changes. Drawn in the game's sheet font by a painter the program
// gives, into an overlay of the picture's 240 x 320 pixels.
#pragma once

#include <SDL.h>

#include <cstdint>

// Draws text at (x, y) of image, a 240 x 320 RGB565 picture with its 4-byte
// header (u16 width, u16 height); pixels it leaves 0 stay see-through.
using SdlTextPainter = void (*)(uint16_t* image, int32_t x, int32_t y, const char* text);
void SetSdlTextPainter(SdlTextPainter painter);

// The card over the picture, as the input's keys ask for it.
void SetControlsCardShown(bool shown);

// Shows "Volume N" for a second from now (milliseconds of the host's clock).
void ShowVolumeNote(uint32_t volume, uint32_t now);

// The lines of the card, with the keys as they are bound.
int ControlsCardLines(char lines[][19], int most);

// Ends what has had its time; returns whether the overlay changed since the
// last call (the window is to be drawn again).
bool UpdateOverlay(uint32_t now);

// The overlay's pixels (with header), 0 where the picture shows through.
const uint16_t* OverlayImage();

// Draws the overlay over the picture where it is placed.
void DrawOverlay(SDL_Renderer* renderer, const SDL_Rect& target);
// Lets go of the overlay's texture (the renderer goes).
void CloseOverlay();
