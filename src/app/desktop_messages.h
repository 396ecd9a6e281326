// What the window's program does with its messages beyond the terminal:
// keeps them in the player's message log, and shows why it could not start
// in a message box.
#pragma once

// Starts the log in the state folder ($XDG_STATE_HOME/tavoni).
void StartDesktopMessages();
// The start failed with status: the last report (or why, when given) is
// shown in a message box where there is a display. Returns status.
int TellStartFailure(int status, const char* why = nullptr);
