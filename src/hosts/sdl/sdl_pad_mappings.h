// The player's own gamepad mappings, in the format of SDL's controller
// database (gamecontrollerdb.txt): one "GUID,name,a:b0,b:b1,...,platform:
// Linux," line per pad; a line that starts with # is a comment, and a line
// for another system is passed over as SDL passes it over.
#pragma once

#include <string>

// The file the window reads its mappings from ("": none), from the host's
// start on.
void StartSdlPadMappings(const std::string& path);

// Adds the file's mappings to SDL's (its game-controller support started,
// as each time the window opens). A missing file changes nothing; one that
// is not a regular file, cannot be read or is larger than 4 MiB, and each
// line SDL refuses, is reported (the rest applies), the first time only.
// Returns how many mappings were added.
int ReadSdlPadMappings();
