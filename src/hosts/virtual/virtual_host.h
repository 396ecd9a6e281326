// The virtual host: a device that exists only in memory, for tests and
// headless runs. Its clock advances by 1 ms each time it is read (and by the
// requested time when asked to sleep), so a run goes as fast as the
// processor allows; input comes from a script run at every message drain;
// presented frames are kept for inspection.
#pragma once

#include <cstdint>

// Installs the virtual host and puts it back to its start: clock 0, no
// script, no frames.
void UseVirtualHost();

// Called at each message drain with the number of frames presented so far;
// what it does is seen by the frame that comes next. Frame n (counting the
// game's frames from 0) sees what the call with presents == n did.
using VirtualScript = void (*)(uint32_t presents, void* context);
void SetVirtualScript(VirtualScript script, void* context);

// Input, as the hardware would deliver it. Pen positions are BackBuffer
// pixels; they reach the window as stylus messages in client coordinates.
void VirtualKey(uint32_t vk, bool down);
void VirtualPenDown(int32_t x, int32_t y);
void VirtualPenMove(int32_t x, int32_t y);
void VirtualPenUp();
// Closes the window, as a person clicking its close button would.
void VirtualCloseWindow();

// Makes the next GXOpenDisplay find no display (as a desktop without one).
void VirtualFailDisplay(bool fails);
// How often the window was brought to the front for a later start.
uint32_t VirtualRaises();

uint32_t VirtualClock();
void SetVirtualClock(uint32_t ms);
// How often the program has slept so far.
uint32_t VirtualSleeps();

// Frames presented so far, and the clock at the end of each of the last two
// presents.
uint32_t VirtualPresents();
uint32_t VirtualLastPresentTick();
uint32_t VirtualPreviousPresentTick();

// The picture the display shows now, 240 x 320 pixels of 0x00RRGGBB.
void VirtualPicture(uint32_t* picture);
bool SaveVirtualPicturePng(const char* path);
