// The window's gamepads as SDL opens them through its controller database:
// each one plugged in is opened, each one pulled out closed and let go of.
#pragma once

#include <SDL.h>

// A controller came (its device index) or went (its instance id).
void OpenSdlGamepad(int deviceIndex);
void CloseSdlGamepad(SDL_JoystickID id);
// Opens every game controller that is plugged in (its mapping may have come
// after SDL told of its arrival).
void OpenSdlGamepads();
// Closes the gamepads that are open.
void CloseSdlGamepads();
