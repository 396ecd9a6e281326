/*
 * Builds a name pattern under the chosen base folder and lets mkdtemp fill in the X's and create
 * the folder.
 */
#include "app/temporary_folder.h"

#include <stdlib.h>

#include <cstdlib>
#include <vector>

std::string MakeTemporaryFolder(const char* name, const char* under) {
  const char* base = under && under[0] ? under : std::getenv("TMPDIR");
  const std::string pattern = std::string(base && base[0] ? base : "/tmp") + "/tavoni-" + name + "-XXXXXX";
  std::vector<char> buffer(pattern.begin(), pattern.end());
  // mkdtemp rewrites its argument in place and needs the ending null.
  buffer.push_back(0);
  const char* made = mkdtemp(buffer.data());
  return made ? std::string(made) : std::string();
}
