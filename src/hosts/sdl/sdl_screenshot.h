// F12's screenshots: the picture the window presents, at the game's 240 x
// 320 pixels and at the window's whole scale, written as PNG files into
// the player's pictures folder (GetPicturesFolder), named by the local date
// and time and never over a file that is there.
#pragma once

#include <SDL.h>

#include <cstdint>
#include <ctime>
#include <string>

// Writes a width x height picture of 0x00RRGGBB pixels to path, whole or
// not at all; false when it could not.
using SdlPictureWriter = bool (*)(const char* path, const uint32_t* pixels, int32_t width, int32_t height);

bool IsScreenshotKey(const SDL_KeyboardEvent& key);

// Writes the presented picture into folder (made when missing) and says
// "Saved tavoni-....png" over the picture, or that it was not saved.
// Nothing is written before the first picture or without a writer.
void SaveSdlScreenshot(const char* folder, SdlPictureWriter writer);

// The picture of width x height pixels made scale times as large, each
// pixel a sharp square: out holds width * scale x height * scale pixels.
void ScalePicture(const uint32_t* picture, int32_t width, int32_t height, int32_t scale, uint32_t* out);

// "tavoni-2027-01-02-081500.png"; with a scale above 1 "-x3" before
// ".png", and with a number above 1 "-2" before that: the names of the
// second pair of pictures within a second.
std::string ScreenshotName(const std::tm& when, int32_t scale, int32_t number);
