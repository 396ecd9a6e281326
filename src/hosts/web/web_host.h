// The web page's host: the display memory drawn on the page's canvas, the
// browser's clock, and the page's input and sound (web_input.h,
// web_audio.h). The page paces the frames itself from its animation
// frames, so nothing here ever waits.
#pragma once

#include "input/host_input.h"

// Installs the host and its input, with the keys' setup and the codes of
// the settings record's buttons; the canvas belongs to the page, and so
// do the controls card and the volume note, shown by the page's script.
void StartWebHost(const InputSetup& input, InputButtonCodeQuery buttonCode);
void StopWebHost();

// While a replay is wound on to a frame, its pictures are not shown (false);
// the page shows the next one again (true).
void ShowWebPictures(bool shown);
