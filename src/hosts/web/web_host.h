// The web page's host: the display memory drawn on the page's canvas, the
// browser's clock, and the page's input and sound (web_input.h,
// web_audio.h). The page paces the frames itself from its animation
// frames, so nothing here ever waits.
#pragma once

// Installs the host and its input; the canvas belongs to the page.
void StartWebHost();
void StopWebHost();
