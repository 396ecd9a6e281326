// A message box for what a player who started the game from the desktop's
// menu would otherwise never see: why it could not start.
#pragma once

// Shows text in a box titled tavoni and waits until it is closed. Only
// where there is a display to show it on (on Linux DISPLAY or
// WAYLAND_DISPLAY); false when none was shown.
bool ShowSdlMessageBox(const char* text);
