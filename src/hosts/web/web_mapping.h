// How the page's keys and pointer positions become the handheld's: pure
// functions, without the browser, so that the tests run them natively.
#pragma once

#include <cstdint>

// The Windows virtual-key codes a key reports of itself while it is down,
// as on the desktop: its own code by its place on a US keyboard, and the
// left or right modifier beside the generic one. Returns how many (0 to
// 2). The buttons the key presses add the settings record's codes.
int VirtualKeysOfWebKey(const char* code, uint32_t codes[2]);

// The BackBuffer pixel under a point of the canvas, given in CSS pixels
// from its top-left corner with the canvas's size: the pixel whose area
// holds the point. A point outside the picture touches nothing (false)
// unless clamp is set, when it gives the nearest edge pixel (a drag that
// left the picture).
bool CanvasToBackBuffer(double x, double y, double width, double height, bool clamp, int32_t* bx, int32_t* by);
