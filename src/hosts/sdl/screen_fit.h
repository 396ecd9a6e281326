// Where the 240 x 320 picture sits in a desktop window, and the way back
// from a pointer position in the window to a BackBuffer pixel. Pure
// arithmetic, shared by the desktop host and its tests.
#pragma once

#include <cstdint>

struct PictureRect {
  int32_t x;  // left edge in the area, in its pixels
  int32_t y;  // top edge
  int32_t width;
  int32_t height;
};

// The picture in an area of width x height pixels: the largest whole multiple
// of 240 x 320 that fits, centred (the rest is black bars). An area smaller
// than the picture gets it shrunk to fit, keeping its shape.
PictureRect FitPicture(int32_t areaWidth, int32_t areaHeight);

// How the picture fills the window: whole multiples only (sharp, with bars),
// or as large as fits, sharp but for a one-pixel blend where two pixels of
// the game meet (scaled up to the next whole multiple, then smoothly down).
enum PictureScaling : uint8_t {
  ScalingWhole,
  ScalingFill,
};

// The picture in the area under that scaling: FitPicture's for whole, and
// for fill the largest 3 : 4 rectangle that fits, centred.
PictureRect PlacePicture(int32_t areaWidth, int32_t areaHeight, PictureScaling scaling);

// The largest whole factor at which the window, with room for the frame the
// desktop adds around it, fits a screen area of usable pixels; at least 1.
int32_t LargestWindowScale(int32_t usableWidth, int32_t usableHeight);

// The BackBuffer pixel under window pixel (x, y): the one that the centre of
// the window pixel falls on, so that a centre exactly on the border between
// two BackBuffer pixels goes to the right or lower one. Outside the picture
// the answer is false, unless clamp is set: then the nearest pixel on the
// picture's edge is given (a drag that leaves the picture).
bool WindowToBackBuffer(const PictureRect& picture, int32_t x, int32_t y, bool clamp, int32_t* backX, int32_t* backY);
