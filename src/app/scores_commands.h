// The scores server from the command line: `tavoni --submit RUN.tvr
// --server URL` sends a recorded ranked run and prints the verdict;
// `tavoni --scores URL` prints the top 20 of the all-time table.
#pragma once

#include <cstdio>

#include "app/launch_options.h"

// The player's name for the server comes from the configuration's
// player-name (name, "" for the login name). Returns the exit status: 0
// for a counted run, 1 for one refused or not verified, 2 for a file that
// is no ranked run.
int SubmitFromCommandLine(const LaunchOptions& options, const char* name, FILE* out);
// 0 with the table printed, 1 when the server gave none.
int PrintScores(const LaunchOptions& options, FILE* out);
