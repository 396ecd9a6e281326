// Text over the presented picture, never in the game's own frame: the card
// that tells a new player the controls, a note for a moment (the volume,
// the sound switched), a lasting line (the pause), the scores server's
// answers and the list of the player's best runs. Drawn in the game's sheet font by a painter the program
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

// Shows a note near the top for a second from now (milliseconds of the
// host's clock), wrapped on rows of 18 columns; a new note replaces it.
void ShowOverlayNote(const char* text, uint32_t now);
// The volume keys' note: "Volume N", or "Volume N (sound off)".
void ShowVolumeNote(uint32_t volume, bool soundOn, uint32_t now);
// The sound switch's note: "Sound on" or "Sound off".
void ShowSoundNote(bool soundOn, uint32_t now);
// A line that stays until it is changed ("": none), low over the picture.
void SetOverlayLine(const char* text);

// Shows up to MostNoteLines lines of text (18 characters each, longer ones
// cut) in the middle of the picture for forMs milliseconds of the host's
// clock from now: the scores server's answers. A new note replaces the one
// shown.
constexpr int MostNoteLines = 3;
void ShowNote(const char* const* lines, int count, uint32_t now, uint32_t forMs);
bool IsNoteShown();

// A list of up to MostListLines lines where the card shows (the first and
// the last centred), until HideList: the player's best runs.
constexpr int MostListLines = 12;
void ShowList(const char lines[][19], int count);
void HideList();
bool IsListShown();

// The lines of the card, with the keys as they are bound; the last names
// the first key of the buttons A to D, which starts a run from the title.
int ControlsCardLines(char lines[][19], int most);

// Ends what has had its time; returns whether the overlay changed since the
// last call (the window is to be drawn again).
bool UpdateOverlay(uint32_t now);

// The overlay's pixels (with header), 0 where the picture shows through.
const uint16_t* OverlayImage();

// Whether anything of the overlay shows now, and a number that changes
// whenever the overlay's pixels may have.
bool IsOverlayShown();
uint32_t OverlayGeneration();

// Draws the overlay over the picture where it is placed.
void DrawOverlay(SDL_Renderer* renderer, const SDL_Rect& target);
// Lets go of the overlay's texture (the renderer goes).
void CloseOverlay();
