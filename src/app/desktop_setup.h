// The window's host as the command line and the player's configuration
// ask for it: the configuration read (and where the window is written
// back), the host's own keys told what the game shows, the buttons' codes
// from the settings record and the sheet font for the text over the
// picture.
#pragma once

#include "app/launch_options.h"
#include "hosts/sdl/sdl_host.h"

SdlHostOptions DesktopHostOptions(const LaunchOptions& options);
