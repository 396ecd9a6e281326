// Process entry once a host is chosen: one copy only, the BackBuffer, the
// display and buttons, the window, the game's main loop, and the way back.
#pragma once

#include "system/gx.h"
#include "system/system.h"

// WinMain is StartWinMain, the game's MainLoop and EndWinMain. A host that
// paces the frames itself calls the halves around StartMainLoop,
// MainLoopFrame and EndMainLoop.
int WinMain(HINSTANCE instance, HINSTANCE previous, char* commandLine, int showCommand);

// Everything before the main loop. Returns true when the loop is to run;
// false when the program ends here, with *status its exit status (a copy
// runs already: 0; no memory or no display: 1).
bool StartWinMain(HINSTANCE instance, int showCommand, int* status);

// Closes the display and opens it again as another kind, for the next
// present (a libretro frontend's option changed).
void ChangeDisplay(DisplayKind kind);

// Everything after the main loop: gives the screen back, closes the display
// and the buttons and frees the BackBuffer.
void EndWinMain();
