// The folder of the player's own files: the settings' folder.
#include <string>

#include "app/player_files.h"
#include "system/system.h"

std::string PlayerDataFolder() {
  char folder[4096];
  return GetDataFolder(folder, sizeof folder) ? std::string(folder) : std::string();
}
